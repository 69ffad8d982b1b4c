#pragma once

#include "Lanes.h"

// The output stage: the smoothed volume, then a soft limiter, untouched up
// to 0.9 and a tanh knee above that never reaches beyond 1.0.

namespace sm
{

class Limiter
{
public:
    void prepare() {}
    void reset() {}

    // outL, outR = limit (L volume), limit (R volume) for samples [0, n).
    template <class L>
    void process (const float* left, const float* right, const float* volume, float* outL, float* outR, int n) const;

    // One sample.
    static float limit (float x);

    template <class L>
    static typename L::V limit (typename L::V x)
    {
        typedef typename L::V V;
        const V a = L::abs (x);
        const auto over = a > 0.9f;
        if (! L::any (over))
            return x;
        const V y = 0.9f + 0.1f * L::tanh (4.0f * (a - 0.9f));
        return L::select (over, L::select (x < 0.0f, -y, y), x);
    }
};

template <class L>
void Limiter::process (const float* left, const float* right, const float* volume, float* outL, float* outR, int n) const
{
    for (int j = 0; j < n; j += L::width)
    {
        const typename L::V v = L::load (volume + j);
        L::storeSome (outL + j, limit<L> (L::load (left + j) * v), n - j);
        L::storeSome (outR + j, limit<L> (L::load (right + j) * v), n - j);
    }
}

} // namespace sm
