#include "Sparks.h"

#include "Hash.h"

#include <algorithm>
#include <cmath>

namespace sm
{

float Sparks::uniform()
{
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return (float) (rng & 0xffffffu) * (1.0f / 16777216.0f);
}

void Sparks::reset()
{
    for (auto& p : pings)
        p = SparkPing {};
    activeCount = 0;
    activeSlots = 0;
    rng = rngStart;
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
    rng = lowbias32 (key ^ 0x5bd1e995u) | 1u;
    // Each spark takes the first inactive slot; once none is left, the rest
    // are lost.
    for (int n = 0; n < count && activeSlots != ~std::uint64_t {}; ++n)
    {
        const int k = __builtin_ctzll (~activeSlots);
        activeSlots |= std::uint64_t { 1 } << k;
        SparkPing* slot = &pings[k];
        const float u1 = uniform(), u2 = uniform(), u3 = uniform(), u4 = uniform(), u5 = uniform();
        slot->pos = 0;
        slot->delay = (int) ((0.12f * A + 0.04f) * (u1 * u1) * sampleRate);
        slot->length = (int) ((0.004f * u2 + 0.001f) * sampleRate);
        slot->pan = std::clamp ((2.0f * u3 - 1.0f) * 0.9f + pan, -1.0f, 1.0f);
        slot->omega = (6000.0f * u4 + 2800.0f) * 6.28318530717959f / sampleRate;
        slot->amp = (0.12f * u5 + 0.06f) * a * (1.0f - 0.6f * u1);   // early sparks are louder
        slot->active = true;
        ++activeCount;
    }
    return count;
}

void Sparks::process (float& L, float& R)
{
    if (activeCount == 0)
        return;
    for (auto& p : pings)
    {
        if (! p.active)
            continue;
        if (p.delay > 0)
        {
            --p.delay;
            continue;
        }
        const float env = std::exp (-5.0f * (float) p.pos / (float) p.length);
        const float osc = std::sin ((float) p.pos * p.omega);
        const float w = 2.0f * uniform() - 1.0f;
        const float s = (0.3f * w + 0.7f * osc) * env * p.amp;
        L += (1.0f - p.pan) * s * 0.6f;
        R += (1.0f + p.pan) * s * 0.6f;
        if (++p.pos >= p.length)
        {
            p.active = false;
            --activeCount;
            activeSlots &= ~(std::uint64_t { 1 } << (&p - pings));
        }
    }
}

int Sparks::planRun (int n, SparkRun& run)
{
    run.count = run.draws = run.done = 0;
    if (activeCount == 0)
        return 0;
    // Only the active slots; whether one waits through the run or sounds in
    // it is decided without a branch (it differs from run to run, so a
    // branch would be guessed wrong).
    std::uint64_t sounding = 0;
    for (std::uint64_t left = activeSlots; left != 0; left &= left - 1)
    {
        const int k = __builtin_ctzll (left);
        SparkPing& p = pings[k];
        const int delay = p.delay;
        p.delay = delay >= n ? delay - n : delay;
        sounding |= (std::uint64_t) (delay < n) << k;
    }
    int count = 0, draws = 0;
    for (; sounding != 0; sounding &= sounding - 1)
    {
        const int k = __builtin_ctzll (sounding);
        const SparkPing& p = pings[k];
        const int from = p.delay;
        const int to = std::min (n, from + std::max (1, p.length - p.pos));   // a spark of length 0 sounds once
        run.spans[count++] = { k, from, to };
        draws += to - from;
    }
    run.count = count;
    run.draws = draws;
    return draws;
}

} // namespace sm
