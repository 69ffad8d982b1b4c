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

template <int W, bool input, bool damped, bool first>
void voiceRun (RefVoice& v, const float* x, int n, RefOut& out)
{
    typedef typename Lanes<W>::type V;
    constexpr int G = 32 / W;
    V c[G], s[G], g[G], gl[G], gr[G], re[G], im[G];
    for (int k = 0; k < G; ++k)
    {
        c[k] = ld<W> (v.cosR + W * k);
        s[k] = ld<W> (v.sinR + W * k);
        g[k] = ld<W> (v.inGain + W * k);
        gl[k] = ld<W> (v.gainL + W * k);
        gr[k] = ld<W> (v.gainR + W * k);
        re[k] = ld<W> (v.re + W * k);
        im[k] = ld<W> (v.im + W * k);
    }
    const V d = V {} + v.damp;
    for (int j = 0; j < n; ++j)
    {
        V sl = first ? V {} : ld<W> (out.lanesL + W * j);
        V sr = first ? V {} : ld<W> (out.lanesR + W * j);
        V se {};
        const V xv = V {} + (input ? x[j] : 0.0f);
#pragma GCC unroll 8
        for (int k = 0; k < G; ++k)
        {
            const V y = c[k] * im[k] + s[k] * re[k];
            V r = c[k] * re[k] - s[k] * im[k];
            if (input)
                r = r + g[k] * xv;
            re[k] = damped ? r * d : r;
            im[k] = damped ? y * d : y;
            sl = sl + gl[k] * y;
            sr = sr + gr[k] * y;
            se = se + (V) ((typename Lanes<W>::bits) y & 0x7fffffffu);
        }
        st<W> (out.lanesL + W * j, sl);
        st<W> (out.lanesR + W * j, sr);
        st<W> (out.energy + W * j, se);
    }
    for (int k = 0; k < G; ++k)
    {
        st<W> (v.re + W * k, re[k]);
        st<W> (v.im + W * k, im[k]);
    }
}

template <int W, bool first>
void voiceFor (RefVoice& v, const float* x, int n, RefOut& out)
{
    const bool damped = v.damp != 1.0f;
    if (x != nullptr)
        damped ? voiceRun<W, true, true, first> (v, x, n, out) : voiceRun<W, true, false, first> (v, x, n, out);
    else
        damped ? voiceRun<W, false, true, first> (v, x, n, out) : voiceRun<W, false, false, first> (v, x, n, out);
}

// The first voice writes the lane sums, the others add to them.
template <int W>
void bankRun (RefVoice* voices, int count, const float* x, int n, RefOut& out)
{
    for (int i = 0; i < count; ++i)
        i == 0 ? voiceFor<W, true> (voices[i], x, n, out) : voiceFor<W, false> (voices[i], x, n, out);
}
} // namespace
} // namespace sm::bench
