#pragma once

#include <cstdint>

// The 32-bit xorshift generator of the voices and the sparks (x ^= x << 13;
// x ^= x >> 17; x ^= x << 5). Its draws are its low 24 bits r: the uniform
// value r / 2^24 in [0, 1), or the noise 2u - 1 = (r - 2^23) / 2^23, made
// exactly from the integer r - 2^23 scaled by a power of two.

namespace sm
{

struct Xorshift
{
    std::uint32_t state = 0x12345678u;

    __attribute__ ((always_inline)) std::int32_t bits24()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (std::int32_t) (state & 0xffffffu);
    }

    __attribute__ ((always_inline)) float uniform() { return (float) bits24() * (1.0f / 16777216.0f); }

    // 2^23 (2u - 1): the integer r - 2^23, made without a floating-point
    // multiply.
    __attribute__ ((always_inline)) float noise23() { return (float) (bits24() - (1 << 23)); }

    // 2u - 1.
    __attribute__ ((always_inline)) float noise() { return noise23() * 0x1p-23f; }
};

} // namespace sm
