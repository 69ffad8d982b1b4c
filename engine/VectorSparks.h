#pragma once

// The vector paths' sparks over a stretch of a run, compiled once per path
// like VectorEffects.h (internal linkage only).

#include "Kernels.h"
#include "Sparks.h"
#include "VectorMath.h"

namespace sm
{
namespace
{
// A spark's sine, cosine and envelope at positions 8 q + r (r = 0..7), kept
// in registers while its octets go by.
//
// Octet 0 is computed (sin (r w), cos (r w), exp (-5 r / len)); each later
// octet is the one before turned by the step of eight positions:
//   sin (x + 8 w) = sin x cos 8w + cos x sin 8w
//   cos (x + 8 w) = cos x cos 8w - sin x sin 8w
//   exp (-5 (p + 8) / len) = exp (-5 p / len) exp (-40 / len)
// So the values at a position are always the same operations on the same
// numbers, whichever runs the spark's life is cut into: the slot keeps the
// octet it reached (mix.sparkOctets), and a slot that lost it (another spark
// came, or another path rendered) steps again from octet 0; the values at
// an octet are those of its spark's omega and length alone. Each step errs
// by about a unit in the last place; a spark lives at most 0.005 s (30
// octets at 48 kHz).
struct SparkWave
{
    v8 sine, cosine, env;
    float stepSine, stepCosine, stepEnv;

    void step()
    {
        const v8 s = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = s;
        env = env * stepEnv;
    }

    explicit SparkWave (const SparkOctet& c)
        : sine (load8 (c.sine)), cosine (load8 (c.cosine)), env (load8 (c.env)),
          stepSine (c.stepSine), stepCosine (c.stepCosine), stepEnv (c.stepEnv) {}

    // Slot c holding spark p's octet at its position, if it did not already.
    static void ready (SparkOctet& c, const SparkPing& p)
    {
        const int q = p.pos >> 3;
        if (c.omega == p.omega && c.length == p.length && c.octet == q)
            return;
        // Positions 1..8, then moved up a lane with position 0 (sin 0 = 0,
        // cos 0 = 1, exp 0 = 1) below; position 8 is the step.
        const v8 next = v8 { 1, 2, 3, 4, 5, 6, 7, 8 };
        v8 s, co;
        sincos8 (next * p.omega, s, co);
        const v8 e = exp8 (-5.0f * next / (float) p.length);
        const __m256i up = _mm256_setr_epi32 (7, 0, 1, 2, 3, 4, 5, 6);
        const __m256 first = _mm256_setr_ps (1, 0, 0, 0, 0, 0, 0, 0);
        SparkWave w;
        w.sine = (v8) _mm256_blend_ps (_mm256_permutevar8x32_ps ((__m256) s, up), _mm256_setzero_ps(), 1);
        w.cosine = (v8) _mm256_blend_ps (_mm256_permutevar8x32_ps ((__m256) co, up), first, 1);
        w.env = (v8) _mm256_blend_ps (_mm256_permutevar8x32_ps ((__m256) e, up), first, 1);
        w.stepSine = s[7];
        w.stepCosine = co[7];
        w.stepEnv = e[7];
        for (int at = 0; at < q; ++at)
            w.step();
        w.keep (c, p, q);
    }

    void keep (SparkOctet& c, const SparkPing& p, int q) const
    {
        store8 (c.sine, sine);
        store8 (c.cosine, cosine);
        store8 (c.env, env);
        c.stepSine = stepSine;
        c.stepCosine = stepCosine;
        c.stepEnv = stepEnv;
        c.omega = p.omega;
        c.length = p.length;
        c.octet = q;
    }

private:
    SparkWave() = default;
};

// Sparks spark by spark over samples [0, n) of a stretch of the run, from
// the list Sparks::planRun made for the run (mix.sparkRun). Each sounding
// spark takes one draw per sample, in slot order within the sample; the
// draws (most of them made ahead, see VoiceMix) are handed to each spark by
// index: on sample i the spark takes the draw after the first (i) that the
// run's sparks take before sample i and those the lower slots take on it:
//   first (i) = sum over spans j of clamp (i, from_j, to_j) - from_j.
void sparks (Sparks& sp, VoiceMix& mix, float* L, float* R, int n)
{
    SparkRun& run = mix.sparkRun;
    const int c0 = run.done;   // the stretch's first sample in the run
    const int end = c0 + n;
    run.done = end;
    if (run.count == 0)
        return;

    // Per sample of the stretch and eight either side (a spark's octets
    // overhang its samples), at index pad + i - c0: the next draw of the
    // sample, and the sparks' sum.
    constexpr int pad = ChainScratch::sparkPad;
    int* const next = mix.chain.sparkNext;
    float* const sumL = mix.chain.sparkSumL;
    float* const sumR = mix.chain.sparkSumR;
    const i8 lane = { 0, 1, 2, 3, 4, 5, 6, 7 };
    const int cells = roundUp8 (n + 2 * pad);

    // first (i) over the stretch and at its end (the cells either side are
    // read only for lanes that take no draw): a span that sounds all over
    // the stretch adds i - from, one that ended before it its length, one
    // that starts after it nothing; only the rest need clamping.
    int constant = 0, slope = 0, clamped = 0;
    int clampFrom[Sparks::capacity], clampTo[Sparks::capacity];
    for (int k = 0; k < run.count; ++k)
    {
        const SparkRun::Span& span = run.spans[k];
        const bool over = span.to <= c0, ahead = span.from >= end;
        const bool all = span.from <= c0 && span.to >= end;
        constant += over ? span.to - span.from : ahead ? 0 : -span.from;
        slope += all;
        clampFrom[clamped] = span.from;
        clampTo[clamped] = span.to;
        clamped += ! (over || ahead || all);
        // The sines and exponentials of the sparks that begin, while the
        // cells are made.
        if (! (over || ahead))
            SparkWave::ready (mix.sparkOctets[span.slot], sp.pings[span.slot]);
    }
    i8 linear = constant + slope * ((c0 - pad) + lane);
    for (int j = 0; j < cells; j += 8)
    {
        __builtin_memcpy (next + j, &linear, sizeof linear);
        linear += 8 * slope;
        store8 (sumL + j, v8 {});
        store8 (sumR + j, v8 {});
    }
    for (int k = 0; k < clamped; ++k)
    {
        const i8 from = i8 {} + clampFrom[k], to = i8 {} + clampTo[k];
        for (int j = 0; j < cells; j += 8)
        {
            const i8 at = (c0 - pad + j) + lane;
            const i8 below = at < to ? at : to;
            i8 sum;
            __builtin_memcpy (&sum, next + j, sizeof sum);
            sum += below > from ? below : from;
            __builtin_memcpy (next + j, &sum, sizeof sum);
        }
    }

    // The draws the stretch takes that the mode kernels did not make.
    std::int32_t* draws = mix.sparkDraws;
    const int needed = next[pad + n];
    for (; mix.sparkDrawsMade < needed; ++mix.sparkDrawsMade)
        draws[mix.sparkDrawsMade] = xorshift24 (mix.sparkRng);
    if (mix.sparkDrawsMade == run.draws)
        sp.rng = mix.sparkRng;

    for (int q = 0; q < run.count; ++q)
    {
        const SparkRun::Span span = run.spans[q];
        const int from = imax (span.from, c0), to = imin (span.to, end);
        if (from >= to)
            continue;
        SparkPing& p = sp.pings[span.slot];
        const int m = to - from;
        const int lead = p.pos & 7;   // positions of the first octet before the span
        const int octets = (lead + m + 7) >> 3;
        const int base = from - c0 + pad - lead;   // cell of the first octet's first position
        const i8 lo = i8 {} + (from - c0 + pad), hi = i8 {} + (to - c0 + pad);
        const float gainL = (1.0f - p.pan) * 0.6f * p.amp;
        const float gainR = (1.0f + p.pan) * 0.6f * p.amp;
        SparkOctet& kept = mix.sparkOctets[span.slot];
        SparkWave wave (kept), last = wave;
        // The same operations on every octet (the lanes before or after the
        // span masked), so that nothing but the loop's end is left to guess.
        for (int o = 0; o < octets; ++o)
        {
            const int at = base + 8 * o;
            const i8 cell = at + lane;
            const i8 valid = (cell >= lo) & (cell < hi);
            i8 index;
            __builtin_memcpy (&index, next + at, sizeof index);
            const i8 r = (i8) _mm256_mask_i32gather_epi32 (_mm256_setzero_si256(), (const int*) draws, (__m256i) index,
                                                          (__m256i) valid, 4);
            index -= valid;   // valid lanes are -1
            __builtin_memcpy (next + at, &index, sizeof index);
            // 2u - 1 with u = r / 2^24: r / 2^23 - 1, rounded once as before
            const v8 w = __builtin_convertvector (r, v8) * 0x1p-23f - 1.0f;
            const v8 s = select8 (valid, (0.3f * w + 0.7f * wave.sine) * wave.env, v8 {});
            store8 (sumL + at, load8 (sumL + at) + gainL * s);
            store8 (sumR + at, load8 (sumR + at) + gainR * s);
            last = wave;
            wave.step();
        }

        // The slot keeps the octet the spark's next position lies in: the
        // last one, or the one after it when the span ended on its end.
        p.delay = 0;
        p.pos += m;
        const i8 useNext = i8 {} - (int) ((p.pos & 7) == 0);
        store8 (kept.sine, select8 (useNext, wave.sine, last.sine));
        store8 (kept.cosine, select8 (useNext, wave.cosine, last.cosine));
        store8 (kept.env, select8 (useNext, wave.env, last.env));
        kept.octet = p.pos >> 3;
        const bool done = p.pos >= p.length;
        p.active = ! done;
        sp.activeCount -= done;
        sp.activeSlots &= ~((std::uint64_t) done << span.slot);
    }

    int j = 0;
    for (; j + 8 <= n; j += 8)
    {
        store8 (L + j, load8 (L + j) + load8 (sumL + pad + j));
        store8 (R + j, load8 (R + j) + load8 (sumR + pad + j));
    }
    if (j < n)
    {
        // The samples after the stretch stay untouched.
        const __m256i some = (__m256i) (lane < n - j);
        _mm256_maskstore_ps (L + j, some, (__m256) (load8 (L + j) + load8 (sumL + pad + j)));
        _mm256_maskstore_ps (R + j, some, (__m256) (load8 (R + j) + load8 (sumR + pad + j)));
    }
}

} // namespace
} // namespace sm
