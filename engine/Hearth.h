#pragma once

#include <algorithm>
#include <cmath>

// The hearth: a glow-driven tanh saturation on both channels. Below glow
// 0.25 it is bypassed; at full glow small signals gain about 1.5 times and
// peaks are rounded off.

namespace sm
{

class Hearth
{
public:
    void reset() { setGlow (0.5f); }

    // Called every sample with the smoothed glow; once the smoother has
    // settled the glow repeats exactly and nothing is recomputed.
    void setGlow (float g)
    {
        if (g == glow)
            return;
        glow = g;
        drive = 1.0f + 5.0f * (g * g);
        wet = std::clamp ((g - 0.25f) * 1.3f, 0.0f, 1.0f);
        if (wet > 0.0f)
            norm = std::tanh (0.5f * drive);
    }

    float process (float x) const
    {
        if (wet <= 0.0f)
            return x;   // x + (sat(x) - x) * 0 is x itself
        const float sat = 0.5f * std::tanh (0.5f * drive * x) / norm;
        return x + (sat - x) * wet;
    }

private:
    float glow = -1.0f;
    float drive = 1.0f;
    float wet = 0.0f;
    float norm = 1.0f;   // tanh (drive / 2), so that sat (1) = 0.5
};

} // namespace sm
