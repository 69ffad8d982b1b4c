#pragma once

#include <cmath>

// The soft limiter at the output: untouched up to 0.9, then a tanh knee that
// never reaches beyond 1.0.

namespace sm
{

inline float limit (float x)
{
    const float a = std::fabs (x);
    if (! (a > 0.9f))
        return x;
    const float y = 0.9f + 0.1f * std::tanh (4.0f * (a - 0.9f));
    return x < 0.0f ? -y : y;
}

} // namespace sm
