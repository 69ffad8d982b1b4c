#pragma once

#include <cmath>
#include <cstdint>

// The engine's units are written once over a lane type L, which says how
// wide a vector is and how it does its arithmetic; each CPU path is one
// instance. Two lane types exist:
//
//   Narrow (here): four lanes of SSE2, no multiply-add contraction, and the
//   C library's exp, sin, cos, tanh and pow lane by lane, so that the
//   baseline path computes exactly what the per-sample reference does.
//   Wide (LanesWide.h): eight lanes, compiled once per vector path, with
//   multiply-adds and polynomial exp, sin, cos and tanh.
//
// Besides the vector type V of width lanes (and its integer twin I), a lane
// type gives:
//   perSampleOrder  true when every sum must be added in the per-sample
//                   reference's order (the baseline); the wide paths may
//                   keep sums in lanes and associate for shorter chains
//   drawsInModeLoop the mode loop draws the hammer's noise and the sparks'
//                   draws itself (VoiceMix), which keeps the integer units
//                   busy while the floating-point units run the modes
//   voicesAtOnce    how many voices ringing on their own the mode loop takes
//                   together (2 where the registers hold two voices: one
//                   voice's chains of dependent operations leave the
//                   floating-point units waiting)
//   onePoleIn, onePole  one step of a one-pole low-pass y += (x - y) k in
//                   two parts: what the input brings, which can be made
//                   ahead width samples at a time, then the step (the wide
//                   paths' step is one multiply-add deep)
//   interleave, deinterleave  two vectors to and from pairs of floats
//   laneSums        the lane sums of width consecutive vectors, as one vector
//   exp, tanh, pow, sincos; expExact, sincosExact: as close to correctly
//                   rounded as the path can (the radii and rotations of a
//                   mode set its decay and pitch for its whole ring)
//   sinOfTurns      sin (2 pi phase) of width phases in double precision

namespace sm
{

constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 6.28318530717959f;

// Small helpers for the code instantiated per path: internal linkage, so
// that no path's copy can stand in for another's (a weak function compiled
// for AVX would be picked by the linker for every caller).
static inline int imin (int a, int b) { return a < b ? a : b; }
static inline int imax (int a, int b) { return a > b ? a : b; }
// (as std::min, std::max and std::clamp, signed zeros included)
static inline float fminOf (float a, float b) { return b < a ? b : a; }
static inline float fmaxOf (float a, float b) { return a < b ? b : a; }
static inline float fclamp (float x, float lo, float hi) { return x < lo ? lo : hi < x ? hi : x; }

struct Narrow
{
    static constexpr int width = 4;
    static constexpr bool perSampleOrder = true;
    static constexpr bool drawsInModeLoop = false;
    static constexpr int voicesAtOnce = 1;

    typedef float V __attribute__ ((vector_size (16)));
    typedef std::int32_t I __attribute__ ((vector_size (16)));
    typedef std::uint32_t U __attribute__ ((vector_size (16)));

    static V load (const float* p)
    {
        V v;
        __builtin_memcpy (&v, p, sizeof v);
        return v;
    }
    static I loadInt (const std::int32_t* p)
    {
        I v;
        __builtin_memcpy (&v, p, sizeof v);
        return v;
    }
    static void store (float* p, V v) { __builtin_memcpy (p, &v, sizeof v); }
    static void storeInt (std::int32_t* p, I v) { __builtin_memcpy (p, &v, sizeof v); }
    static void storeSome (float* p, V v, int count)
    {
        if (count >= width)
            store (p, v);
        else
            for (int i = 0; i < count; ++i)
                p[i] = v[i];
    }
    static V splat (float x) { return V { x, x, x, x }; }
    static I splatInt (std::int32_t x) { return I { x, x, x, x }; }
    static I index() { return I { 0, 1, 2, 3 }; }
    static V abs (V v) { return (V) ((U) v & 0x7fffffffu); }
    static V min (V a, V b) { return a < b ? a : b; }
    static V max (V a, V b) { return a > b ? a : b; }
    static V select (I mask, V a, V b) { return (V) ((mask & (I) a) | (~mask & (I) b)); }
    static bool any (I mask) { return __builtin_ia32_movmskps ((V) mask) != 0; }
    static V toFloat (I v) { return __builtin_convertvector (v, V); }

    // Lanes summed pairwise: (0 + 1) + (2 + 3).
    static float hsum (V v) { return (v[0] + v[1]) + (v[2] + v[3]); }
    static V laneSums (const float* p)
    {
        return V { hsum (load (p)), hsum (load (p + 4)), hsum (load (p + 8)), hsum (load (p + 12)) };
    }

    template <class T>
    static T onePoleIn (T x, float) { return x; }
    template <class T>
    static T onePole (T y, T in, float k) { return y + (in - y) * k; }

    static void interleave (V a, V b, float* p)
    {
        for (int i = 0; i < width; ++i)
        {
            p[2 * i] = a[i];
            p[2 * i + 1] = b[i];
        }
    }
    static void deinterleave (const float* p, V& even, V& odd)
    {
        even = V { p[0], p[2], p[4], p[6] };
        odd = V { p[1], p[3], p[5], p[7] };
    }

    // Lane by lane, the C library's functions.
    template <typename F>
    static V each (V x, F f)
    {
        return V { f (x[0]), f (x[1]), f (x[2]), f (x[3]) };
    }
    static V sqrt (V x) { return each (x, [] (float a) { return std::sqrt (a); }); }
    static V exp (V x) { return each (x, [] (float a) { return std::exp (a); }); }
    static V tanh (V x) { return each (x, [] (float a) { return std::tanh (a); }); }
    static V sin (V x) { return each (x, [] (float a) { return std::sin (a); }); }
    static V cos (V x) { return each (x, [] (float a) { return std::cos (a); }); }
    static V pow (V x, float y)
    {
        return V { std::pow (x[0], y), std::pow (x[1], y), std::pow (x[2], y), std::pow (x[3], y) };
    }
    static void sincos (V x, V& s, V& c)
    {
        s = sin (x);
        c = cos (x);
    }
    static V expExact (V x) { return exp (x); }
    static void sincosExact (V x, V& s, V& c) { sincos (x, s, c); }
    static V sinOfTurns (const double* phase)
    {
        auto one = [] (double p) { return (float) std::sin (6.283185307179586 * p); };
        return V { one (phase[0]), one (phase[1]), one (phase[2]), one (phase[3]) };
    }

    // v[i] = base[index[i]] where mask[i], else 0.
    static I gather (const std::int32_t* base, I index, I mask)
    {
        I v {};
        for (int i = 0; i < width; ++i)
            if (mask[i] != 0)
                v[i] = base[index[i]];
        return v;
    }
};

} // namespace sm
