/*
 * Starts a strike: resets the position and noise filter, and sets the length in samples from the
 * kind.
 */
#include "Hammer.h"

#include <algorithm>

namespace sm
{

void Hammer::start (int kind, float amount, float holdTime, float strikeVelocity, float rate)
{
    type = kind;
    velocity = strikeVelocity;
    hold = holdTime;
    sampleRate = rate;
    pos = 0;
    filter = 0.0f;
    const float a = amount;
    switch (kind)
    {
        // A higher amount shortens the knock. At 48 kHz, amount 1 gives 19 samples and amount 0
        // gives 48, never under 8.
        case Ham::hard: len = std::max (8, (int) (((1.0f - a) * 0.0006f + 0.0004f) * sampleRate)); break;
        case Ham::mjuk: len = std::max (16, (int) (((1.0f - a) * 0.004f + 0.004f) * sampleRate)); break;
        case Ham::gnista: len = (int) ((a * 0.03f + 0.02f) * sampleRate); break;
        default: len = (int) (hold * sampleRate) + (int) (0.15f * sampleRate); break;
    }
}

} // namespace sm
