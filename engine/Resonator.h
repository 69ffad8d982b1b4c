#pragma once

// One step of a decaying complex resonator, the building block of the
// voices' modes and the sympathetic strings: z <- R e^{iw} z + g x, with
// c = R cos w and s = R sin w, read out on its imaginary part:
//   y = c im + s re;   re = (c re - s im + g x) d;   im = y d
// (d the damping of a dipped voice; 1, and left out, otherwise).
//
// The baseline adds the input last, as the per-sample reference does; the
// wide paths add it first, so that each of the state's products is one
// multiply-add deep (g x does not depend on the state).

namespace sm
{

template <class L, bool input, bool damped, class V>
__attribute__ ((always_inline)) inline V resonate (V c, V s, V gx, V d, V& re, V& im)
{
    const V y = c * im + s * re;
    V t;
    if constexpr (L::perSampleOrder || ! input)
    {
        t = c * re - s * im;
        if constexpr (input)
            t = t + gx;
    }
    else
    {
        t = gx + c * re - s * im;
    }
    re = damped ? t * d : t;
    im = damped ? y * d : y;
    return y;
}

} // namespace sm
