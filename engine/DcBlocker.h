#pragma once

#include <cmath>

// A one-pole high-pass at 5 Hz on both channels, before the limiter: the
// soft hammer's bump and the saturating stages leave a small positive
// offset that would otherwise eat headroom and thump on every start.

namespace sm
{

class DcBlocker
{
public:
    void prepare (double sampleRate) { pole = (float) std::exp (-2.0 * 3.141592653589793 * 5.0 / sampleRate); }
    void reset() { inL = inR = outL = outR = 0.0f; }

    // Samples [0, n) in place. y = x - x1 + pole y1, rounded as the
    // reference on every path (no multiply-add): its state runs for ever.
    // Both channels in one loop, so their two recursions overlap.
    void process (float* left, float* right, int n)
    {
        float xl = inL, xr = inR, yl = outL, yr = outR;   // kept in registers, not read back from stores
        for (int j = 0; j < n; ++j)
        {
            left[j] = step (left[j], xl, yl);
            right[j] = step (right[j], xr, yr);
        }
        inL = xl, inR = xr, outL = yl, outR = yr;
    }

    float factor() const { return pole; }
    float input (int channel) const { return channel == 0 ? inL : inR; }
    float output (int channel) const { return channel == 0 ? outL : outR; }

private:
    float step (float x, float& in, float& out) const
    {
        float kept = pole * out;
        __asm__ ("" : "+x" (kept));
        out = (x - in) + kept;
        in = x;
        return out;
    }

    float pole = 0.99935f;
    float inL = 0.0f, inR = 0.0f, outL = 0.0f, outR = 0.0f;
};

} // namespace sm
