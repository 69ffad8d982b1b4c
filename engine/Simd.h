#pragma once

#include <cstdint>
#include <cstring>

// Four floats as one value, for the resonator banks that update four modes
// per vector operation (GCC and clang vector extension, SSE on x86-64).
// Loads and stores go through memcpy so that plain float arrays can be read
// without aliasing trouble; the compiler turns them into single moves.

namespace sm
{

typedef float f4 __attribute__ ((vector_size (16)));
typedef std::uint32_t u4 __attribute__ ((vector_size (16)));

inline f4 load4 (const float* p)
{
    f4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store4 (float* p, f4 v) { std::memcpy (p, &v, sizeof v); }

inline f4 splat4 (float x) { return f4 { x, x, x, x }; }

inline f4 abs4 (f4 v)
{
    u4 bits;
    std::memcpy (&bits, &v, sizeof v);
    bits &= 0x7fffffffu;
    std::memcpy (&v, &bits, sizeof v);
    return v;
}

// Lanes summed pairwise: (0 + 1) + (2 + 3).
inline float hsum4 (f4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }

} // namespace sm
