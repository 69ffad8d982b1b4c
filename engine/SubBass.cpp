/*
 * Sets the sub's millisecond ramp and starts each note. The pitch is halved to at most 70 Hz, and
 * it jumps there only when the sub is nearly silent; otherwise it glides.
 */
#include "SubBass.h"

#include <cmath>

namespace sm
{

void SubBass::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    ramp = (float) (1.0 - std::exp (-1.0 / (0.001 * sampleRate)));
}

void SubBass::reset()
{
    turns = 0.0;
    envelope = level = 0.0f;
    frequency = goal = 55.0f;
}

void SubBass::retrigger (float note, float velocity, float klang)
{
    float f = 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
    // Note 45 (110 Hz) halves once to 55 Hz; the cap of 64 bounds the loop.
    for (int i = 0; i < 64 && f > 70.0f; ++i)
        f *= 0.5f;
    goal = f;
    if (envelope < 0.01f)
        frequency = f;
    envelope = velocity;
    factor = std::exp (-1.0f / ((0.7f * klang + 0.12f) * (float) sampleRate));
}

} // namespace sm
