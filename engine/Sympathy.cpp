#include "Sympathy.h"

#include "Simd.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sm
{

void Sympathy::reset()
{
    std::fill (std::begin (cosR), std::end (cosR), 0.0f);
    std::fill (std::begin (sinR), std::end (sinR), 0.0f);
    std::fill (std::begin (re), std::end (re), 0.0f);
    std::fill (std::begin (im), std::end (im), 0.0f);
    std::fill (std::begin (inGain), std::end (inGain), 0.0f);
}

void Sympathy::retune (int group, float note, float klang)
{
    if (group < 0 || group >= groups)
        return;
    static constexpr float multiplier[] = { 1.0f, 2.0f, 3.0f, 6.0f };
    const float f0 = 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
    const float t = 3.5f * klang + 1.5f;
    for (int k = 0; k < 4; ++k)
    {
        const float f = std::min (f0 * multiplier[k], 0.45f * sampleRate);
        const float tk = t / (1.0f + 0.4f * (float) k);
        const float r = std::exp (-6.9078f / (tk * sampleRate));
        const float w = 6.28318530717959f * f / sampleRate;
        const int i = 4 * group + k;
        cosR[i] = r * std::cos (w);
        sinR[i] = r * std::sin (w);
        inGain[i] = (1.0f - r) * 14.0f / (float) (k + 1);
    }
}

float Sympathy::process (float in)
{
    const f4 x = splat4 (in);
    f4 sum {};
    for (int i = 0; i < 16; i += 4)
    {
        const f4 c = load4 (cosR + i);
        const f4 s = load4 (sinR + i);
        const f4 r = load4 (re + i);
        const f4 m = load4 (im + i);
        const f4 y = c * m + s * r;
        store4 (re + i, c * r - s * m + load4 (inGain + i) * x);
        store4 (im + i, y);
        sum += y;
    }
    return 0.8f * hsum4 (sum);
}

} // namespace sm
