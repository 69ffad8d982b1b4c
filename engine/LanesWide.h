#pragma once

// The wide lane type (see Lanes.h): eight lanes, multiply-adds, and exp,
// sin, cos and tanh as polynomials. The float functions are within about two
// units in the last place of the C library's (the classic Cephes reductions
// and polynomials); the double sine and exponential are within one unit of a
// double, so their float rounding almost always equals the library's. Only
// for files compiled for one vector path: everything here has internal
// linkage, so each path keeps its own copy, and every unit instantiated for
// Wide has internal linkage too.

#include "Lanes.h"

#include <immintrin.h>

#include <cstdint>

namespace sm
{
namespace
{
typedef float v8 __attribute__ ((vector_size (32)));
typedef std::int32_t i8 __attribute__ ((vector_size (32)));
typedef std::uint32_t u8 __attribute__ ((vector_size (32)));
typedef float v4 __attribute__ ((vector_size (16)));
typedef double d4 __attribute__ ((vector_size (32)));
typedef std::int64_t l4 __attribute__ ((vector_size (32)));

inline v8 load8 (const float* p)
{
    v8 v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

inline void store8 (float* p, v8 v) { __builtin_memcpy (p, &v, sizeof v); }

// x in every lane (v8 {} + x would add zero first: 0 + x is not x for x = -0,
// so the compiler has to keep the add)
inline v8 splat8 (float x) { return v8 { x, x, x, x, x, x, x, x }; }

inline v8 abs8 (v8 v) { return (v8) ((u8) v & 0x7fffffffu); }

inline v8 select8 (i8 mask, v8 a, v8 b) { return (v8) ((mask & (i8) a) | (~mask & (i8) b)); }

inline v8 min8 (v8 a, v8 b) { return a < b ? a : b; }

inline v8 max8 (v8 a, v8 b) { return a > b ? a : b; }

inline bool any8 (i8 mask) { return _mm256_movemask_ps ((__m256) mask) != 0; }

// Lanes summed as ((0 + 1) + (2 + 3)) + ((4 + 5) + (6 + 7)).
inline float hsum8 (v8 v)
{
    return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
}

// The lane sums of eight consecutive eight-lane values at p, in the order of
// hsum8, as one vector.
inline v8 hsum8x8 (const float* p)
{
    const __m256 s01 = _mm256_hadd_ps (_mm256_loadu_ps (p), _mm256_loadu_ps (p + 8));
    const __m256 s23 = _mm256_hadd_ps (_mm256_loadu_ps (p + 16), _mm256_loadu_ps (p + 24));
    const __m256 s45 = _mm256_hadd_ps (_mm256_loadu_ps (p + 32), _mm256_loadu_ps (p + 40));
    const __m256 s67 = _mm256_hadd_ps (_mm256_loadu_ps (p + 48), _mm256_loadu_ps (p + 56));
    const __m256 q0 = _mm256_hadd_ps (s01, s23);
    const __m256 q1 = _mm256_hadd_ps (s45, s67);
    return (v8) _mm256_add_ps (_mm256_permute2f128_ps (q0, q1, 0x20), _mm256_permute2f128_ps (q0, q1, 0x31));
}

// Nearest integer, ties to even (|x| < 2^22).
inline v8 round8 (v8 x)
{
    const v8 magic = splat8 (12582912.0f);   // 1.5 * 2^23
    return (x + magic) - magic;
}

inline v8 exp8 (v8 x)
{
    x = min8 (max8 (x, splat8 (-87.3f)), splat8 (88.7f));
    const v8 n = round8 (x * 1.44269504088896341f);
    const v8 r = (x - n * 0.693359375f) - n * -2.12194440e-4f;
    v8 p = splat8 (1.9875691500e-4f);
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * (r * r) + r + 1.0f;
    const i8 e = (__builtin_convertvector (n, i8) + 127) << 23;
    return p * (v8) e;
}

// Natural logarithm of positive normal numbers: x = m 2^e with m in
// [sqrt(1/2), sqrt(2)), log x = log m + e log 2 (log 2 in two parts).
inline v8 log8 (v8 x)
{
    const i8 bits = (i8) x;
    i8 e = ((bits >> 23) & 0xff) - 126;
    v8 m = (v8) ((bits & 0x807fffff) | 0x3f000000);   // in [0.5, 1)
    const i8 low = m < 0.707106781186547524f;
    e = e + low;   // a true lane is -1
    m = select8 (low, m + m, m) - 1.0f;
    const v8 z = m * m;
    v8 y = splat8 (7.0376836292e-2f);
    y = y * m - 1.1514610310e-1f;
    y = y * m + 1.1676998740e-1f;
    y = y * m - 1.2420140846e-1f;
    y = y * m + 1.4249322787e-1f;
    y = y * m - 1.6668057665e-1f;
    y = y * m + 2.0000714765e-1f;
    y = y * m - 2.4999993993e-1f;
    y = y * m + 3.3333331174e-1f;
    const v8 fe = __builtin_convertvector (e, v8);
    y = y * m * z + fe * -2.12194440e-4f - 0.5f * z;
    return m + y + fe * 0.693359375f;
}

// sin and cos together for |x| < 8192: reduced by pi/4 in three parts.
inline void sincos8 (v8 x, v8& sine, v8& cosine)
{
    const v8 a = abs8 (x);
    i8 j = __builtin_convertvector (a * 1.27323954473516f, i8);
    j = (j + 1) & ~1;
    const v8 y = __builtin_convertvector (j, v8);
    const v8 r = ((a - y * 0.78515625f) - y * 2.4187564849853515625e-4f) - y * 3.77489497744594108e-8f;
    const v8 z = r * r;

    v8 c = splat8 (2.443315711809948e-5f);
    c = c * z - 1.388731625493765e-3f;
    c = c * z + 4.166664568298827e-2f;
    c = c * (z * z) - z * 0.5f + 1.0f;
    v8 s = splat8 (-1.9515295891e-4f);
    s = s * z + 8.3321608736e-3f;
    s = s * z - 1.6666654611e-1f;
    s = s * (z * r) + r;

    const i8 swap = (j & 2) != 0;
    const v8 sinPart = select8 (swap, c, s);
    const v8 cosPart = select8 (swap, s, c);
    const i8 sinSign = ((j & 4) << 29) ^ ((i8) x & (i8 {} + (std::int32_t) 0x80000000u));
    const i8 cosSign = ((j + 2) & 4) << 29;
    sine = (v8) ((i8) sinPart ^ sinSign);
    cosine = (v8) ((i8) cosPart ^ cosSign);
}

inline v8 sin8 (v8 x)
{
    v8 s, c;
    sincos8 (x, s, c);
    return s;
}

inline v8 cos8 (v8 x)
{
    v8 s, c;
    sincos8 (x, s, c);
    return c;
}

inline v8 tanh8 (v8 x)
{
    const v8 a = abs8 (x);
    const v8 z = x * x;
    v8 p = splat8 (-5.70498872745e-3f);
    p = p * z + 2.06390887954e-2f;
    p = p * z - 5.37397155531e-2f;
    p = p * z + 1.33314422036e-1f;
    p = p * z - 3.33332819422e-1f;
    const v8 small = p * z * x + x;
    const v8 big = 1.0f - 2.0f / (exp8 (a + a) + 1.0f);
    const v8 signedBig = (v8) ((i8) big | ((i8) x & (i8 {} + (std::int32_t) 0x80000000u)));
    return select8 (a < 0.625f, small, signedBig);
}

// sin and cos of x in [-2 pi, 2 pi] in double precision, from one
// reduction by pi / 2 (in two parts).
inline void sincos4d (d4 x, d4& sine, d4& cosine)
{
    const d4 n = __builtin_convertvector (__builtin_convertvector (x * 0.636619772367581382 + (x < 0.0 ? -0.5 : 0.5), l4), d4);
    const d4 r = (x - n * 1.57079632673412561417e+00) - n * 6.07710050650619224932e-11;
    const d4 z = r * r;
    d4 s = d4 {} + 1.58969099521155010221e-10;
    s = s * z - 2.50507602534068634195e-08;
    s = s * z + 2.75573137070700676789e-06;
    s = s * z - 1.98412698298579493134e-04;
    s = s * z + 8.33333333332248946124e-03;
    s = s * z - 1.66666666666666324348e-01;
    s = s * (z * r) + r;
    d4 c = d4 {} - 1.13596475577881948265e-11;
    c = c * z + 2.08757232129817482790e-09;
    c = c * z - 2.75573143513906633035e-07;
    c = c * z + 2.48015872894767294178e-05;
    c = c * z - 1.38888888888741095749e-03;
    c = c * z + 4.16666666666666019037e-02;
    c = c * (z * z) - z * 0.5 + 1.0;
    // Quadrant q: sin x = (s, c, -s, -c)[q], cos x = (c, -s, -c, s)[q].
    const l4 q = __builtin_convertvector (n, l4);
    const l4 odd = (q & 1) != 0;
    const d4 sinPart = (d4) ((odd & (l4) c) | (~odd & (l4) s));
    const d4 cosPart = (d4) ((odd & (l4) s) | (~odd & (l4) c));
    sine = (d4) ((l4) sinPart ^ ((q & 2) << 62));
    cosine = (d4) ((l4) cosPart ^ (((q + 1) & 2) << 62));
}

inline d4 sin4d (d4 x)
{
    d4 s, c;
    sincos4d (x, s, c);
    return s;
}

// e^x in double precision for |x| < 700: x = n log 2 + r with |r| <= log 2 / 2
// (log 2 in two parts), e^r by its series to the 12th power.
inline d4 exp4d (d4 x)
{
    const d4 n = __builtin_convertvector (__builtin_convertvector (x * 1.44269504088896340736 + (x < 0.0 ? -0.5 : 0.5), l4), d4);
    const d4 r = (x - n * 6.93145751953125e-1) - n * 1.42860682030941723212e-6;
    d4 p = d4 {} + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * (r * r) + r + 1.0;
    const l4 e = (__builtin_convertvector (n, l4) + 1023) << 52;
    return p * (d4) e;
}

#if defined(__AVX512F__)
typedef float v16 __attribute__ ((vector_size (64)));
typedef std::uint32_t u16 __attribute__ ((vector_size (64)));

// Two of Wide's groups of modes in one vector, for the mode loop of a path
// with 512-bit operations: a voice's recursions take half the instructions.
// Its sums go back to eight lanes every sample (lanes i and i + 8 added).
struct WidePairs
{
    static constexpr int width = 16;
    typedef v16 V;

    static V load (const float* p)
    {
        V v;
        __builtin_memcpy (&v, p, sizeof v);
        return v;
    }
    static void store (float* p, V v) { __builtin_memcpy (p, &v, sizeof v); }
    static V splat (float x) { return V { x, x, x, x, x, x, x, x, x, x, x, x, x, x, x, x }; }
    static V abs (V v) { return (V) ((u16) v & 0x7fffffffu); }
    static V widen (v8 v) { return __builtin_shufflevector (v, v8 {}, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
    static v8 fold (V v)
    {
        return __builtin_shufflevector (v, v, 0, 1, 2, 3, 4, 5, 6, 7) + __builtin_shufflevector (v, v, 8, 9, 10, 11, 12, 13, 14, 15);
    }
};
#endif

struct Wide
{
#if defined(__AVX512F__)
    typedef WidePairs Groups;   // the mode loop's vectors
    static constexpr int voicesAtOnce = 2;
#else
    static constexpr int voicesAtOnce = 1;
#endif
    static constexpr int width = 8;
    static constexpr bool perSampleOrder = false;
    static constexpr bool drawsInModeLoop = true;

    typedef v8 V;
    typedef i8 I;

    static V load (const float* p) { return load8 (p); }
    static I loadInt (const std::int32_t* p)
    {
        I v;
        __builtin_memcpy (&v, p, sizeof v);
        return v;
    }
    static void store (float* p, V v) { store8 (p, v); }
    static void storeInt (std::int32_t* p, I v) { __builtin_memcpy (p, &v, sizeof v); }
    static void storeSome (float* p, V v, int count)
    {
        if (count >= width)
            store8 (p, v);
        else
            _mm256_maskstore_ps (p, (__m256i) (index() < count), (__m256) v);
    }
    static V splat (float x) { return splat8 (x); }
    static I splatInt (std::int32_t x) { return I { x, x, x, x, x, x, x, x }; }
    static I index() { return I { 0, 1, 2, 3, 4, 5, 6, 7 }; }
    static V abs (V v) { return abs8 (v); }
    static V min (V a, V b) { return min8 (a, b); }
    static V max (V a, V b) { return max8 (a, b); }
    static V select (I mask, V a, V b) { return select8 (mask, a, b); }
    static bool any (I mask) { return any8 (mask); }
    static V toFloat (I v) { return __builtin_convertvector (v, V); }
    static float hsum (V v) { return hsum8 (v); }
    static V laneSums (const float* p) { return hsum8x8 (p); }

    // y (1 - k) + x k, with x k made ahead: one multiply-add deep.
    template <class T>
    static T onePoleIn (T x, float k) { return x * k; }
    template <class T>
    static T onePole (T y, T in, float k) { return y * (1.0f - k) + in; }

    static void interleave (V a, V b, float* p)
    {
        store8 (p, __builtin_shufflevector (a, b, 0, 8, 1, 9, 2, 10, 3, 11));
        store8 (p + 8, __builtin_shufflevector (a, b, 4, 12, 5, 13, 6, 14, 7, 15));
    }
    static void deinterleave (const float* p, V& even, V& odd)
    {
        const __m256 a = _mm256_loadu_ps (p), b = _mm256_loadu_ps (p + 8);
        // Within each half: [a0 a2 b0 b2 | a4 a6 b4 b6], then the quarters in order.
        const __m256 e = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
        const __m256 o = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
        even = (v8) _mm256_permute4x64_pd ((__m256d) e, _MM_SHUFFLE (3, 1, 2, 0));
        odd = (v8) _mm256_permute4x64_pd ((__m256d) o, _MM_SHUFFLE (3, 1, 2, 0));
    }

    static V sqrt (V x) { return (V) _mm256_sqrt_ps ((__m256) x); }
    static V exp (V x) { return exp8 (x); }
    static V tanh (V x) { return tanh8 (x); }
    static V sin (V x) { return sin8 (x); }
    static V cos (V x) { return cos8 (x); }
    static V pow (V x, float y) { return exp8 (y * log8 (x)); }
    static void sincos (V x, V& s, V& c) { sincos8 (x, s, c); }

    // In double precision, rounded to float.
    static V expExact (V x)
    {
        const v4 low = __builtin_convertvector (exp4d (__builtin_convertvector (__builtin_shufflevector (x, x, 0, 1, 2, 3), d4)), v4);
        const v4 high = __builtin_convertvector (exp4d (__builtin_convertvector (__builtin_shufflevector (x, x, 4, 5, 6, 7), d4)), v4);
        return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    static void sincosExact (V x, V& s, V& c)
    {
        d4 sl, cl, sh, ch;
        sincos4d (__builtin_convertvector (__builtin_shufflevector (x, x, 0, 1, 2, 3), d4), sl, cl);
        sincos4d (__builtin_convertvector (__builtin_shufflevector (x, x, 4, 5, 6, 7), d4), sh, ch);
        const v4 s0 = __builtin_convertvector (sl, v4), s1 = __builtin_convertvector (sh, v4);
        const v4 c0 = __builtin_convertvector (cl, v4), c1 = __builtin_convertvector (ch, v4);
        s = __builtin_shufflevector (s0, s1, 0, 1, 2, 3, 4, 5, 6, 7);
        c = __builtin_shufflevector (c0, c1, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    static V sinOfTurns (const double* phase)
    {
        d4 lo, hi;
        __builtin_memcpy (&lo, phase, sizeof lo);
        __builtin_memcpy (&hi, phase + 4, sizeof hi);
        const v4 sl = __builtin_convertvector (sin4d (6.283185307179586 * lo), v4);
        const v4 sh = __builtin_convertvector (sin4d (6.283185307179586 * hi), v4);
        return __builtin_shufflevector (sl, sh, 0, 1, 2, 3, 4, 5, 6, 7);
    }

    static I gather (const std::int32_t* base, I index, I mask)
    {
        return (I) _mm256_mask_i32gather_epi32 (_mm256_setzero_si256(), (const int*) base, (__m256i) index, (__m256i) mask, 4);
    }
};

} // namespace
} // namespace sm
