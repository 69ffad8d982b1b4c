#pragma once

#include "Lanes.h"

// How a stage that keeps a tail (the strings, the echo) is switched off:
// from the first sample its switch is off, it hears nothing more and its
// output falls linearly to zero over a short fade, after which its state is
// cleared, so that switching it on again starts from silence and never
// brings an old tail back. A stage switched on again during its fade first
// finishes it.

namespace sm
{

class Fade
{
public:
    void prepare (double sampleRate) { length = imax (1, (int) (0.02 * sampleRate)); }
    void reset()
    {
        remaining = 0;
        live = false;
    }

    // At the start of a stretch, with the stage's switch.
    void settle (bool on)
    {
        if (live && ! on && remaining == 0)
            remaining = length;
    }

    bool fading() const { return remaining > 0; }
    // Samples left in the fade: a stretch may not run past its end.
    int left() const { return remaining; }
    int samples() const { return length; }
    bool sounded() const { return live; }

    // The output gains of samples j .. j + width - 1 of the stretch.
    template <class L>
    typename L::V gains (int j) const
    {
        return L::toFloat (L::splatInt (remaining - 1 - j) - L::index()) / (float) length;
    }

    // After a stretch of n samples in which the stage was on or fading:
    // true when the fade has ended and the stage must be cleared.
    bool passed (int n)
    {
        if (remaining == 0)
        {
            live = true;
            return false;
        }
        remaining -= n;
        if (remaining > 0)
            return false;
        live = false;
        return true;
    }

private:
    int length = 960;
    int remaining = 0;
    bool live = false;   // sounded since it was last cleared
};

} // namespace sm
