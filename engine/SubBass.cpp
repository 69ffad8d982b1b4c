#include "SubBass.h"

#include <cmath>

namespace sm
{

void SubBass::retrigger (float note, float velocity, float klang)
{
    float f = 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
    for (int i = 0; i < 64 && f > 70.0f; ++i)
        f *= 0.5f;
    target = f;
    if (env < 0.01f)
        freq = f;
    env = velocity;
    decay = std::exp (-1.0f / ((0.7f * klang + 0.12f) * (float) sampleRate));
}

void SubBass::process (float& L, float& R, float amount)
{
    if (! (amount > 0.001f && env > 1e-5f))
        return;
    freq += (target - freq) * 0.002f;
    phase += freq / sampleRate;
    if (phase >= 1.0)
        phase -= 1.0;
    const float s = (float) std::sin (6.283185307179586 * phase) * env * amount * 0.5f;
    L += s;
    R += s;
    env *= decay;
}

} // namespace sm
