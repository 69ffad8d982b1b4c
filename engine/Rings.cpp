/*
 * Works out the ring sequencer's choices as pure functions of the patch and the clock. info()
 * first gates a step through the Euclidean pattern after the hammer macro. It then counts the hits
 * before that step to pick a note-loop slot and a degree, shares turns among rings with the same
 * lag, and lets chaos drop hits, lift octaves and widen velocity. Each random value is rnd over
 * seed, smith, a counter and a salt, so the same inputs always give the same answer. clockAt and
 * clockEnd convert between beats and (step, period).
 */
#include "Rings.h"

#include "Hash.h"
#include "Tables.h"

#include <algorithm>
#include <cmath>

namespace sm::rings
{
namespace
{
// Remainder in [0, n) for negative a too: floorMod(-3, 5) is 2 where % gives -3; n must be
// positive.
int floorMod (long a, int n)
{
    const long m = a % n;
    return static_cast<int> (m < 0 ? m + n : m);
}

// Rounds toward minus infinity: floorDiv(-1, 7) = (-1 - 6) / 7 = -1.
int floorDiv (int a, int n)
{
    return (a - floorMod (a, n)) / n;
}

std::uint32_t u32 (long v) { return static_cast<std::uint32_t> (v); }

// Last position of the fifth (7 semitones) in the scale, or -1.
int fifthPosition (const std::vector<int>& s)
{
    for (int i = static_cast<int> (s.size()) - 1; i >= 0; --i)
        if (s[(size_t) i] == 7)
            return i;
    return -1;
}
} // namespace

float rnd (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    std::uint32_t h = lowbias32 (d + 0x27d4eb2fu);
    h = lowbias32 ((c * 0xc2b2ae35u) ^ h);
    h = lowbias32 ((b * 0x85ebca6bu) ^ h);
    h = lowbias32 ((a * 0x9e3779b9u) ^ h);
    // Only 24 bits are kept so the float holds them exactly and the result stays below 1.
    return static_cast<float> (h & 0xffffffu) * (1.0f / 16777216.0f);
}

int effectiveHits (int steps, int hits, float hammer)
{
    // With 16 steps, hammer 1 adds 0.5 * 6 * 16 / 16 = 3 hits, hammer 0 removes 3 and hammer 0.5
    // changes nothing.
    const float extra = ((hammer - 0.5f) * 6.0f) * static_cast<float> (steps) * 0.0625f;
    return hits + static_cast<int> (std::lround (extra));
}

int degreeOf (float r, int range, int scaleIndex)
{
    const int R = std::max (1, range);
    // Below 0.28 gives the root, below 0.42 the fifth when the scale has one inside the range, and
    // the rest spreads evenly over 0..R-1.
    if (r < 0.28f)
        return 0;
    const int f = fifthPosition (scale (scaleIndex));
    if (r < 0.42f && f > 0 && R > f)
        return f;
    // For example r 0.71 with R 4 gives e = 0.5 and degree 2.
    const float e = std::clamp ((r - 0.42f) / 0.58f, 0.0f, 0.9999f);
    return std::clamp (static_cast<int> (std::floor (e * static_cast<float> (R))), 0, R - 1);
}

int degree (int smith, int loopPos, long period, const SeqPatch& patch)
{
    const auto seed = u32 (patch.seed);
    const auto s = u32 (smith);
    const auto slot = u32 (loopPos);
    const auto per = u32 (period);
    float r = rnd (seed, s, slot, 1);
    // Unless harda is set, a dejavu draw decides whether the slot keeps its period-independent
    // value or takes a new one salted with the period.
    if (! patch.harda && ! (patch.dejavu > rnd (seed, s, slot, per * 31u + 7u)))
        r = rnd (seed, s, slot, per * 977u + 3u);
    return degreeOf (r, patch.rings[smith].omf, patch.skala);
}

StepInfo info (int smith, long step, long period, const SeqPatch& patch)
{
    StepInfo out;
    const RingPatch& ring = patch.rings[smith];
    const int n = ring.steg;
    if (n < 1)
        return out;
    int k = effectiveHits (n, ring.slag, patch.hammare);
    if (k <= 0)
        return out;
    k = std::min (k, n);

    const int pos = floorMod (step, n);
    const int rot = ring.vrid;
    if (! euclidHit (floorMod (pos - rot, n), k, n))
        return out;

    long w = 0;
    if (step > 0)
    {
        // w numbers this hit since step 0: k per completed turn of the ring plus the hits earlier
        // in this turn. Steps at or below 0 keep w 0.
        w = (step / n) * k;
        for (int q = 0; q < pos; ++q)
            if (euclidHit (floorMod (q - rot, n), k, n))
                ++w;
    }

    out.hit = true;
    out.loopPos = ring.toner > 1 ? static_cast<int> (w % ring.toner) : 0;
    out.degree = degree (smith, out.loopPos, period, patch);

    out.plays = true;
    if (ring.lag != 0)
    {
        // Rings that are on and share this nonzero lag take turns: q is this ring's rank among
        // them, m their number, and hit w goes to rank w % m.
        int m = 0, q = 0;
        for (int t = 0; t < 4; ++t)
        {
            if (! patch.rings[t].on || patch.rings[t].lag != ring.lag)
                continue;
            if (t < smith)
                ++q;
            ++m;
        }
        if (! ring.on)
            q = 0;
        if (m > 1)
            out.plays = q == static_cast<int> (w % m);
    }

    const auto seed = u32 (patch.seed);
    const auto s = u32 (smith);
    const auto hw = u32 (w);
    const auto per = u32 (period);
    if (! patch.harda)
    {
        // The rotated first place, always a hit, is never dropped by chaos.
        if (pos != floorMod (rot, n) && patch.kaos * 0.28f > rnd (seed ^ 0x51u, s, hw, per))
            out.plays = false;
        out.octaveUp = patch.kaos * 0.18f > rnd (seed ^ 0xA7u, s, hw, per);
    }

    // Step 0 centres on 1 and others on 0.82. Chaos widens the spread from 0.12 up to 0.42 before
    // the clamp.
    const float base = pos == 0 ? 1.0f : 0.82f;
    const float spread = patch.harda ? 0.12f : 0.12f + 0.3f * patch.kaos;
    out.velocity = std::clamp ((rnd (seed, s, hw, 99) - 0.5f) * spread + base, 0.45f, 1.0f);
    return out;
}

ClockPos clockAt (double beat, double beatsPerStep, int ettanBars)
{
    double local = beat;
    long period;
    if (ettanBars >= 1)
    {
        const double G = 4.0 * ettanBars;
        // With ettanBars 2, G is 8 beats, so beat 17 falls in period 2 at local beat 1.
        period = static_cast<long> (std::floor (beat / G + 1e-9));
        local = beat - static_cast<double> (period) * G;
    }
    else
    {
        // Without a bar count, steps run on from beat 0 and only the period turns every 16 beats.
        period = static_cast<long> (std::floor (beat * 0.0625 + 1e-9));
    }
    const double x = local / beatsPerStep;
    const long step = static_cast<long> (std::floor (x + 1e-6));
    return { step, period, x - static_cast<double> (step) };
}

std::pair<long, long> stepClock (double beat, double beatsPerStep, int ettanBars)
{
    const ClockPos c = clockAt (beat, beatsPerStep, ettanBars);
    return { c.step, c.period };
}

double clockEnd (long step, long period, double beatsPerStep, int ettanBars)
{
    const double G = ettanBars >= 1 ? 4.0 * ettanBars : 16.0;
    // Both ends sit inside the tolerances clockAt uses, so clockAt at the returned beat already
    // reports the next step or period.
    const double periodEnd = (static_cast<double> (period) + 1.0 - 1e-9) * G;
    const double stepEnd = (ettanBars >= 1 ? static_cast<double> (period) * G : 0.0)
                         + (static_cast<double> (step) + 1.0 - 1e-6) * beatsPerStep;
    return std::min (periodEnd, stepEnd);
}

int scaleNote (int degree, int scaleIndex)
{
    const auto& s = scale (scaleIndex);
    const int S = static_cast<int> (s.size());
    // For a seven-note scale, degree 9 gives 12 + s[2] and degree -1 gives -12 + s[6].
    return 12 * floorDiv (degree, S) + s[(size_t) floorMod (degree, S)];
}

int hitNote (int smith, const StepInfo& info, const SeqPatch& patch)
{
    return baseMidi (smith) + 12 * patch.rings[smith].okt + patch.grund
         + scaleNote (info.degree, patch.skala) + (info.octaveUp ? 12 : 0);
}

} // namespace sm::rings
