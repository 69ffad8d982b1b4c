#include "Sparks.h"

#include "Hash.h"

#include <algorithm>
#include <cmath>

namespace sm
{

void Sparks::reset()
{
    for (auto& p : pings)
        p = SparkPing {};
    sounding = 0;
    activeSlots = 0;
    spanCount = runDraws = runDone = 0;
    rng = Xorshift {};
}

int Sparks::spawn (float velocity, float hammare, int hammerIndex, float gnistor, float pan, std::uint32_t key)
{
    static constexpr float byHammer[] = { 1.0f, 0.25f, 1.2f, 0.1f };   // HÅRD, MJUK, GNISTA, BÄLG
    const float h = byHammer[std::clamp (hammerIndex, 0, 3)];
    const float A = velocity * (1.2f * hammare + 0.4f) * h * gnistor;
    if (! (A >= 0.02f))
        return 0;
    const int count = std::min (12, (int) std::lround (10.0f * A));
    if (count < 1)
        return 0;
    const float a = std::min (A, 1.0f);
    // The strike restarts the generator: its sparks, and the noise from here
    // on, are the strike's own. (Sparks of earlier strikes that still sound
    // take their noise from the same generator, slot by slot.)
    rng.state = lowbias32 (key ^ 0x5bd1e995u) | 1u;
    // Each spark takes the first inactive slot; once none is left, the rest
    // are lost.
    for (int n = 0; n < count && activeSlots != ~std::uint64_t {}; ++n)
    {
        const int k = __builtin_ctzll (~activeSlots);
        activeSlots |= std::uint64_t { 1 } << k;
        SparkPing& slot = pings[k];
        const float u1 = rng.uniform(), u2 = rng.uniform(), u3 = rng.uniform(), u4 = rng.uniform(), u5 = rng.uniform();
        slot.pos = 0;
        slot.delay = (int) ((0.12f * A + 0.04f) * (u1 * u1) * sampleRate);
        slot.length = (int) ((0.004f * u2 + 0.001f) * sampleRate);
        slot.pan = std::clamp ((2.0f * u3 - 1.0f) * 0.9f + pan, -1.0f, 1.0f);
        slot.omega = (6000.0f * u4 + 2800.0f) * 6.28318530717959f / sampleRate;
        slot.amp = (0.12f * u5 + 0.06f) * a * (1.0f - 0.6f * u1);   // early sparks are louder
        slot.active = true;
        ++sounding;
    }
    return count;
}

void Sparks::plan (int n, VoiceMix& mix, bool aheadInModeLoop)
{
    spanCount = runDraws = runDone = 0;
    mix.sparkRng = rng;
    mix.sparkDrawsMade = mix.sparkDrawsWanted = 0;
    if (sounding == 0)
        return;
    // Only the active slots; whether one waits through the run or sounds in
    // it is decided without a branch (it differs from run to run, so a
    // branch would be guessed wrong).
    std::uint64_t heard = 0;
    for (std::uint64_t left = activeSlots; left != 0; left &= left - 1)
    {
        const int k = __builtin_ctzll (left);
        SparkPing& p = pings[k];
        const int delay = p.delay;
        p.delay = delay >= n ? delay - n : delay;
        heard |= (std::uint64_t) (delay < n) << k;
    }
    for (; heard != 0; heard &= heard - 1)
    {
        const int k = __builtin_ctzll (heard);
        const SparkPing& p = pings[k];
        const int from = p.delay;
        const int to = std::min (n, from + std::max (1, p.length - p.pos));   // a spark of length 0 sounds once
        spans[spanCount++] = { k, from, to };
        runDraws += to - from;
    }
    mix.sparkDrawsWanted = aheadInModeLoop ? runDraws : 0;
}

} // namespace sm
