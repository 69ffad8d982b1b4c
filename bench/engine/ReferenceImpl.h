#pragma once

// The reference bank for W lanes (4, 8 or 16); internal linkage, one copy
// per instruction set.

#include "ReferenceBank.h"

namespace sm::bench
{
namespace
{
template <int W>
struct Lanes
{
    typedef float type __attribute__ ((vector_size (4 * W)));
    typedef unsigned bits __attribute__ ((vector_size (4 * W)));
};

template <int W>
inline typename Lanes<W>::type ld (const float* p)
{
    typename Lanes<W>::type v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

template <int W>
inline void st (float* p, typename Lanes<W>::type v) { __builtin_memcpy (p, &v, sizeof v); }

// P voices at a time (their chains of dependent operations overlap), W
// lanes, the modes of each voice in 32 / W groups. The first `held` of the
// P * 32 / W groups keep their coefficients in registers; the others read
// theirs from memory every sample (as operands of the multiplies), so that
// the states of all groups stay in registers without spilling.
template <int W, int P, int held, bool input, bool damped, bool first>
void voiceRun (RefVoice* const* vs, const float* x, int n, RefOut& out)
{
    typedef typename Lanes<W>::type V;
    constexpr int G = 32 / W, T = P * G;
    V c[T], s[T], g[T], gl[T], gr[T], re[T], im[T], d[P];
    const RefVoice* memory[P];
    for (int p = 0; p < P; ++p)
    {
        const RefVoice& v = *vs[p];
        memory[p] = &v;
        d[p] = V {} + v.damp;
        for (int k = 0; k < G; ++k)
        {
            const int t = p * G + k;
            if (t < held)
            {
                c[t] = ld<W> (v.cosR + W * k);
                s[t] = ld<W> (v.sinR + W * k);
                g[t] = ld<W> (v.inGain + W * k);
                gl[t] = ld<W> (v.gainL + W * k);
                gr[t] = ld<W> (v.gainR + W * k);
            }
            re[t] = ld<W> (v.re + W * k);
            im[t] = ld<W> (v.im + W * k);
        }
    }
    for (int j = 0; j < n; ++j)
    {
        // The compiler may not keep the coefficients read through these.
        if (held < T)
            for (int p = 0; p < P; ++p)
                asm ("" : "+r" (memory[p]));
        V sl = first ? V {} : ld<W> (out.lanesL + W * j);
        V sr = first ? V {} : ld<W> (out.lanesR + W * j);
        V se {};
        const V xv = V {} + (input ? x[j] : 0.0f);
#pragma GCC unroll 8
        for (int t = 0; t < T; ++t)
        {
            const int p = t / G, k = t % G;
            if (t >= held)
            {
                c[t] = ld<W> (memory[p]->cosR + W * k);
                s[t] = ld<W> (memory[p]->sinR + W * k);
                g[t] = ld<W> (memory[p]->inGain + W * k);
                gl[t] = ld<W> (memory[p]->gainL + W * k);
                gr[t] = ld<W> (memory[p]->gainR + W * k);
            }
            const V y = c[t] * im[t] + s[t] * re[t];
            V r = c[t] * re[t] - s[t] * im[t];
            if (input)
                r = r + g[t] * xv;
            re[t] = damped ? r * d[p] : r;
            im[t] = damped ? y * d[p] : y;
            sl = sl + gl[t] * y;
            sr = sr + gr[t] * y;
            se = se + (V) ((typename Lanes<W>::bits) y & 0x7fffffffu);
        }
        st<W> (out.lanesL + W * j, sl);
        st<W> (out.lanesR + W * j, sr);
        st<W> (out.energy + W * j, se);
    }
    for (int p = 0; p < P; ++p)
        for (int k = 0; k < G; ++k)
        {
            st<W> (vs[p]->re + W * k, re[p * G + k]);
            st<W> (vs[p]->im + W * k, im[p * G + k]);
        }
}

template <int W, int P, int held, bool first>
void voicesFor (RefVoice* const* vs, const float* x, int n, RefOut& out)
{
    bool damped = false;
    for (int p = 0; p < P; ++p)
        damped = damped || vs[p]->damp != 1.0f;
    if (x != nullptr)
        damped ? voiceRun<W, P, held, true, true, first> (vs, x, n, out) : voiceRun<W, P, held, true, false, first> (vs, x, n, out);
    else
        damped ? voiceRun<W, P, held, false, true, first> (vs, x, n, out) : voiceRun<W, P, held, false, false, first> (vs, x, n, out);
}

// The first voices write the lane sums, the others add to them.
template <int W, int P = 1, int held = P * 32 / W>
void bankRun (RefVoice* voices, int count, const float* x, int n, RefOut& out)
{
    for (int i = 0; i + P <= count; i += P)
    {
        RefVoice* vs[P];
        for (int p = 0; p < P; ++p)
            vs[p] = voices + i + p;
        i == 0 ? voicesFor<W, P, held, true> (vs, x, n, out) : voicesFor<W, P, held, false> (vs, x, n, out);
    }
}
} // namespace
} // namespace sm::bench
