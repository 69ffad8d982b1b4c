#pragma once

#include <cstdint>

namespace sm
{

// A 32-bit integer hash with low bias (two multiply-xorshift rounds): every
// input bit moves about half of the output bits.
inline std::uint32_t lowbias32 (std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

} // namespace sm
