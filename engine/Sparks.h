#pragma once

#include "Lanes.h"
#include "Mix.h"
#include "Xorshift.h"

#include <cstdint>

// Metal sparks sprayed in stereo by a strike: short pings of 2.8 to 8.8 kHz
// mixed with noise, scattered over up to 0.16 s after the blow.
//
// Every sounding spark takes one draw of the shared generator per sample,
// in slot order within the sample. The sparks are rendered spark by spark
// over the stretch each sounds in, width positions at a time, with the
// draws handed to each by index: on sample i a spark takes the draw after
// first (i), the draws the run's sparks take before sample i, and those the
// lower slots take on it, where
//   first (i) = sum over the sounding spans j of clamp (i, from_j, to_j) - from_j.

namespace sm
{

struct SparkPing
{
    int delay = 0;       // samples still to wait
    int length = 0;      // samples
    int pos = 0;         // samples played
    float pan = 0.0f;    // -1..1
    float omega = 0.0f;  // radians per sample
    float amp = 0.0f;
    bool active = false;
};

class Sparks
{
public:
    static constexpr int capacity = maxSparks;

    void prepare (float newSampleRate) { sampleRate = newSampleRate; }

    // All silent (the generator moves on).
    void reset();

    // Sparks of one strike; hammerIndex is the smith's hammer, pan its
    // position, key the strike's place in the song, from which its sparks
    // are drawn and the shared noise goes on. Returns how many sparks the
    // strike asked for (slots that were not free lose theirs).
    int spawn (float velocity, float hammare, int hammerIndex, float gnistor, float pan, std::uint32_t key = 0);

    // Readies the next run of n samples, before the voices: lists the sparks
    // that sound within it and counts down the delays of those that only
    // wait through it, and hands mix the generator and the draws the run
    // takes, to be made ahead by the mode loops if aheadInModeLoop.
    void plan (int n, VoiceMix& mix, bool aheadInModeLoop);

    // Adds the next n samples of the planned run (one stretch of it after
    // another) to left and right. The draws come from mix, where the mode
    // loops may have made some ahead (see VoiceMix); the rest are made here.
    template <class L>
    void process (VoiceMix& mix, float* left, float* right, int n);

    int activeCount() const { return sounding; }
    const SparkPing& ping (int slot) const { return pings[slot]; }
    std::uint32_t generator() const { return rng.state; }

private:
    // A spark's sine, cosine and envelope at the positions of one group of
    // lanes, which the wide paths keep per slot from one run to the next
    // (see Wave); step turns them into the next group's.
    struct Octet
    {
        alignas (32) float sine[maxLanes];
        alignas (32) float cosine[maxLanes];
        alignas (32) float env[maxLanes];
        float stepSine = 0.0f, stepCosine = 0.0f, stepEnv = 0.0f;
        float omega = 0.0f;   // the spark they belong to
        int length = -1;      // (none yet)
        int group = 0;
    };

    template <class L>
    struct Wave;

    static constexpr int pad = maxLanes;   // cells either side of a stretch (and one more group)

    Xorshift rng;   // shared by all sparks, kept by reset
    float sampleRate = 48000.0f;
    SparkPing pings[capacity];
    int sounding = 0;                 // active sparks: a quiet pool costs one test
    std::uint64_t activeSlots = 0;    // bit k set while pings[k] is active

    // The planned run: the sparks that sound in it, in slot order, and the
    // samples of the run on which each sounds.
    struct Span
    {
        int slot;
        int from, to;
    };
    Span spans[capacity];
    int spanCount = 0;
    int runDraws = 0;   // the draws the run takes
    int runDone = 0;    // samples of the run already rendered

    Octet octets[capacity];

    // Per sample of a stretch and pad either side, at index pad + i: the
    // next draw of the sample, and the sparks' sum.
    alignas (32) std::int32_t next[maxRun + 3 * pad];
    alignas (32) float sumL[maxRun + 3 * pad];
    alignas (32) float sumR[maxRun + 3 * pad];
};

// A spark's sine, cosine and envelope at the width positions of group q
// (positions q width .. q width + width - 1). The baseline works each out
// from its position with the C library, as the per-sample reference does.
// The wide paths work out group 0 and turn each group into the next by the
// step of width positions:
//   sin (x + W w) = sin x cos Ww + cos x sin Ww
//   cos (x + W w) = cos x cos Ww - sin x sin Ww
//   exp (-5 (p + W) / len) = exp (-5 p / len) exp (-5 W / len)
// so the values at a position are always the same operations on the same
// numbers, whichever runs the spark's life is cut into: the slot keeps the
// group it reached (octets), and a slot that lost it (another spark came,
// or another path rendered) steps again from group 0. Each step errs by
// about a unit in the last place; a spark lives at most 0.005 s (30 groups
// of eight at 48 kHz).
template <class L>
struct Sparks::Wave
{
    typedef typename L::V V;
    V sine, cosine, env;
    float stepSine = 0.0f, stepCosine = 0.0f, stepEnv = 0.0f;
    float omega, length;
    int group;

    __attribute__ ((always_inline)) void direct (int q)
    {
        const V at = L::toFloat (L::splatInt (q * L::width) + L::index());
        if constexpr (L::perSampleOrder)
            sine = L::sin (at * omega);
        else
            L::sincos (at * omega, sine, cosine);
        env = L::exp (-5.0f * at / length);
        group = q;
    }

    // Slot c ready at spark p's group.
    __attribute__ ((always_inline)) Wave (Octet& c, const SparkPing& p) : omega (p.omega), length ((float) p.length)
    {
        const int q = p.pos / L::width;
        if constexpr (L::perSampleOrder)
            direct (q);
        else if (c.omega == p.omega && c.length == p.length && c.group == q)
        {
            sine = L::load (c.sine);
            cosine = L::load (c.cosine);
            env = L::load (c.env);
            stepSine = c.stepSine;
            stepCosine = c.stepCosine;
            stepEnv = c.stepEnv;
            group = q;
        }
        else
        {
            direct (0);
            V s, co;
            L::sincos (L::splat ((float) L::width * omega), s, co);
            stepSine = s[0];
            stepCosine = co[0];
            stepEnv = L::exp (L::splat (-5.0f * (float) L::width / length))[0];
            for (int at = 0; at < q; ++at)
                step();
        }
    }

    __attribute__ ((always_inline)) void step()
    {
        if constexpr (L::perSampleOrder)
            direct (group + 1);
        else
        {
            const V s = sine * stepCosine + cosine * stepSine;
            cosine = cosine * stepCosine - sine * stepSine;
            sine = s;
            env = env * stepEnv;
            ++group;
        }
    }

    // Slot c keeps this group, or the one before it (earlier).
    __attribute__ ((always_inline)) void keep (Octet& c, const SparkPing& p, bool before, V earlierSine,
                                               V earlierCosine, V earlierEnv) const
    {
        const auto mask = L::splatInt (before ? -1 : 0);
        L::store (c.sine, L::select (mask, earlierSine, sine));
        L::store (c.cosine, L::select (mask, earlierCosine, cosine));
        L::store (c.env, L::select (mask, earlierEnv, env));
        c.stepSine = stepSine;
        c.stepCosine = stepCosine;
        c.stepEnv = stepEnv;
        c.omega = p.omega;
        c.length = p.length;
        c.group = before ? group - 1 : group;
    }
};

template <class L>
void Sparks::process (VoiceMix& mix, float* left, float* right, int n)
{
    typedef typename L::V V;
    typedef typename L::I I;
    constexpr int W = L::width;
    const int c0 = runDone;   // the stretch's first sample in the run
    const int end = c0 + n;
    runDone = end;
    if (spanCount == 0)
        return;

    // first (i) over the stretch and at its end (the cells either side are
    // read only for lanes that take no draw): a span that sounds all over
    // the stretch adds i - from, one that ended before it its length, one
    // that starts after it nothing; only the rest need clamping.
    const I lane = L::index();
    const int cells = (n + 2 * pad + W - 1) / W * W;
    int constant = 0, slope = 0, clamped = 0;
    int clampFrom[capacity], clampTo[capacity];
    for (int k = 0; k < spanCount; ++k)
    {
        const Span& span = spans[k];
        const bool over = span.to <= c0, ahead = span.from >= end;
        const bool all = span.from <= c0 && span.to >= end;
        constant += over ? span.to - span.from : ahead ? 0 : -span.from;
        slope += all;
        clampFrom[clamped] = span.from;
        clampTo[clamped] = span.to;
        clamped += ! (over || ahead || all);
    }
    I linear = constant + slope * ((c0 - pad) + lane);
    for (int j = 0; j < cells; j += W)
    {
        L::storeInt (next + j, linear);
        linear += W * slope;
        if constexpr (! L::perSampleOrder)
        {
            L::store (sumL + j, V {});
            L::store (sumR + j, V {});
        }
    }
    for (int k = 0; k < clamped; ++k)
        for (int j = 0; j < cells; j += W)
        {
            const I at = (c0 - pad + j) + lane;
            const I below = at < clampTo[k] ? at : L::splatInt (clampTo[k]);
            L::storeInt (next + j, L::loadInt (next + j) + (below > clampFrom[k] ? below : L::splatInt (clampFrom[k])));
        }

    // The draws the stretch takes that the mode loops did not make.
    std::int32_t* draws = mix.sparkDraws;
    const int needed = next[pad + n];
    for (; mix.sparkDrawsMade < needed; ++mix.sparkDrawsMade)
        draws[mix.sparkDrawsMade] = mix.sparkRng.bits24();
    if (mix.sparkDrawsMade == runDraws)
        rng = mix.sparkRng;

    for (int q = 0; q < spanCount; ++q)
    {
        const Span span = spans[q];
        const int from = imax (span.from, c0), to = imin (span.to, end);
        if (from >= to)
            continue;
        SparkPing& p = pings[span.slot];
        const int m = to - from;
        const int lead = p.pos % W;   // positions of the first group before the span
        const int groups = (lead + m + W - 1) / W;
        const int base = from - c0 + pad - lead;   // cell of the first group's first position
        const I lo = L::splatInt (from - c0 + pad), hi = L::splatInt (to - c0 + pad);
        Octet& kept = octets[span.slot];
        Wave<L> wave (kept, p);
        V lastSine = wave.sine, lastCosine = wave.cosine, lastEnv = wave.env;
        // The same operations on every group (the lanes before or after the
        // span masked), so that nothing but the loop's end is left to guess.
        for (int o = 0; o < groups; ++o)
        {
            const int at = base + W * o;
            const I cell = at + lane;
            const I valid = (cell >= lo) & (cell < hi);
            I index = L::loadInt (next + at);
            const I r = L::gather (draws, index, valid);
            L::storeInt (next + at, index - valid);   // valid lanes are -1
            // 2u - 1 with u = r / 2^24: r / 2^23 - 1, exactly
            const V w = L::toFloat (r) * 0x1p-23f - 1.0f;
            const V s = L::select (valid, (0.3f * w + 0.7f * wave.sine) * wave.env * p.amp, V {});
            const V sl = (1.0f - p.pan) * s * 0.6f;
            const V sr = (1.0f + p.pan) * s * 0.6f;
            if constexpr (L::perSampleOrder)
            {
                // Straight into the output, so that each sample adds its
                // sparks in slot order.
                for (int i = 0; i < W; ++i)
                    if (valid[i] != 0)
                    {
                        left[at + i - pad] += sl[i];
                        right[at + i - pad] += sr[i];
                    }
            }
            else
            {
                L::store (sumL + at, L::load (sumL + at) + sl);
                L::store (sumR + at, L::load (sumR + at) + sr);
            }
            if constexpr (! L::perSampleOrder)
            {
                lastSine = wave.sine;
                lastCosine = wave.cosine;
                lastEnv = wave.env;
                wave.step();
            }
            else if (o + 1 < groups)
                wave.step();
        }

        // The slot keeps the group the spark's next position lies in: the
        // last one, or the one after it when the span ended on its end.
        p.delay = 0;
        p.pos += m;
        if constexpr (! L::perSampleOrder)
            wave.keep (kept, p, p.pos % W != 0, lastSine, lastCosine, lastEnv);
        const bool done = p.pos >= p.length;
        p.active = ! done;
        sounding -= done;
        activeSlots &= ~((std::uint64_t) done << span.slot);
    }

    if constexpr (! L::perSampleOrder)
        for (int j = 0; j < n; j += W)
        {
            L::storeSome (left + j, L::load (left + j) + L::load (sumL + pad + j), n - j);
            L::storeSome (right + j, L::load (right + j) + L::load (sumR + pad + j), n - j);
        }
}

} // namespace sm
