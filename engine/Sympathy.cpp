/*
 * Holds the sympathetic strings' coefficients and states: reset silences them, passed zeroes the
 * states once the fade reports true, and retune rewrites one group's coefficients only.
 */
#include "Sympathy.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sm
{

void Sympathy::reset()
{
    for (float* a : { cosines, sines, reals, imags, inputs })
        std::fill (a, a + strings, 0.0f);
    fade.reset();
}

void Sympathy::passed (int n)
{
    if (fade.passed (n))
        for (float* a : { reals, imags })
            std::fill (a, a + strings, 0.0f);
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
        // r to the power tk times sampleRate is exp (-6.9078), about 0.001, so string k decays a
        // thousandfold in tk seconds: klang 0 and k 3 give 1.5 / 2.2, about 0.68 s.
        const float r = std::exp (-6.9078f / (tk * sampleRate));
        const float w = 6.28318530717959f * f / sampleRate;
        const int i = 4 * group + k;
        cosines[i] = r * std::cos (w);
        sines[i] = r * std::sin (w);
        inputs[i] = (1.0f - r) * 14.0f / (float) (k + 1);
    }
}

} // namespace sm
