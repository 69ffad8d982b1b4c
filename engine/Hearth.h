#pragma once

#include "Lanes.h"

// The hearth: a glow-driven tanh saturation on both channels. Below glow
// 0.25 it is bypassed; at full glow small signals gain about 1.5 times and
// peaks are rounded off.

namespace sm
{

class Hearth
{
public:
    void prepare() {}
    void reset() {}

    // Samples [0, n) of a run, at the smoothed glow of each sample.
    template <class L>
    void process (const float* glow, float* left, float* right, int n) const;

    // One sample at glow g.
    static float saturate (float x, float g);

private:
    // The curve at glow g: x + (sat (x) - x) wet, with sat (x) = 0.5 tanh
    // (drive x / 2) / tanh (drive / 2), so that sat (1) = 0.5.
    template <class L>
    struct Curve
    {
        typedef typename L::V V;
        V drive, wet, norm;

        explicit Curve (V g)
        {
            drive = 1.0f + 5.0f * (g * g);
            wet = L::min (L::max ((g - 0.25f) * 1.3f, V {}), L::splat (1.0f));
            norm = L::tanh (0.5f * drive);
        }

        V operator() (V x) const
        {
            const V sat = 0.5f * L::tanh (0.5f * drive * x) / norm;
            return L::select (wet > 0.0f, x + (sat - x) * wet, x);   // x + (sat - x) 0 is x
        }
    };
};

template <class L>
void Hearth::process (const float* glow, float* left, float* right, int n) const
{
    // The smoothed glow moves monotonically, so equal ends mean a still glow.
    if (glow[0] == glow[n - 1])
    {
        if (! ((glow[0] - 0.25f) * 1.3f > 0.0f))
            return;   // bypassed
        const Curve<L> curve (L::splat (glow[0]));
        for (int j = 0; j < n; j += L::width)
        {
            L::storeSome (left + j, curve (L::load (left + j)), n - j);
            L::storeSome (right + j, curve (L::load (right + j)), n - j);
        }
        return;
    }
    for (int j = 0; j < n; j += L::width)
    {
        const Curve<L> curve (L::load (glow + j));
        L::storeSome (left + j, curve (L::load (left + j)), n - j);
        L::storeSome (right + j, curve (L::load (right + j)), n - j);
    }
}

} // namespace sm
