#pragma once

#include <cmath>

// A voice taken over while it rings would stop dead: its last output is
// carried on here as an offset that dies away within about a millisecond,
// added to the voices' mix.

namespace sm
{

class Declick
{
public:
    void prepare (double sampleRate) { fall = (float) std::exp (-1.0 / (0.001 * sampleRate)); }
    void reset() { offsetL = offsetR = 0.0f; }

    // A voice cut while its last samples were left and right.
    void add (float left, float right)
    {
        offsetL += left;
        offsetR += right;
    }

    // Adds the offsets to samples [0, n) of the mix.
    void process (float* left, float* right, int n)
    {
        for (int j = 0; j < n && (offsetL != 0.0f || offsetR != 0.0f); ++j)
        {
            left[j] += offsetL;
            right[j] += offsetR;
            offsetL *= fall;
            offsetR *= fall;
            if (std::fabs (offsetL) < 1e-6f && std::fabs (offsetR) < 1e-6f)
                offsetL = offsetR = 0.0f;
        }
    }

    float left() const { return offsetL; }
    float right() const { return offsetR; }
    float factor() const { return fall; }

private:
    float fall = 0.979f;   // per sample
    float offsetL = 0.0f, offsetR = 0.0f;
};

} // namespace sm
