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
// Sparks spark by spark over samples [0, n) of a stretch of the run, from
// the list Sparks::planRun made for the run (mix.sparkRun). Each sounding
// spark takes one draw per sample, in slot order within the sample; the
// draws (most of them made ahead, see VoiceMix) are handed to each spark by
// index: on sample i the spark takes the draw after the first (i) that the
// run's sparks take before sample i and the rank (i) that the lower slots
// sounding on sample i take:
//   first (i) = sum over spans j of clamp (i - from_j, 0, to_j - from_j).
//
// A spark's sine and envelope at position pos = 8 q + r come from the
// values at the octet's start 8 q and at the offset r:
//   sin (8 q w + r w) = sin (8 q w) cos (r w) + cos (8 q w) sin (r w)
//   exp (-5 (8 q + r) / len) = exp (-5 (8 q) / len) exp (-5 r / len)
// with the octet starts computed eight at a time. Every value depends on
// its position alone, so the sound does not depend on where a run starts.
void sparks (Sparks& sp, VoiceMix& mix, float* L, float* R, int n)
{
    SparkRun& run = mix.sparkRun;
    const int c0 = run.done;   // the stretch's first sample in the run
    const int end = c0 + n;
    run.done = end;
    if (run.count == 0)
        return;

    // Per sample of the stretch and eight either side (the octets of a
    // spark's positions overhang its samples), at index 8 + i - c0: the
    // draws before the sample, those the lower slots took on it, and the
    // sparks' sum.
    constexpr int pad = 8;
    alignas (32) int first[maxRun + 3 * pad], taken[maxRun + 3 * pad];
    alignas (32) float sumL[maxRun + 3 * pad], sumR[maxRun + 3 * pad];
    const i8 lane = { 0, 1, 2, 3, 4, 5, 6, 7 };
    const int cells = roundUp8 (n + 2 * pad);
    for (int j = 0; j < cells; j += 8)
    {
        const i8 at = (c0 - pad + j) + lane;
        i8 sum {};
        for (int k = 0; k < run.count; ++k)
        {
            const i8 played = at - run.spans[k].from;
            const int length = run.spans[k].to - run.spans[k].from;
            sum += played < 0 ? i8 {} : played > length ? i8 {} + length : played;
        }
        __builtin_memcpy (first + j, &sum, sizeof sum);
        __builtin_memset (taken + j, 0, sizeof sum);
        store8 (sumL + j, v8 {});
        store8 (sumR + j, v8 {});
    }

    // The draws the stretch takes that the mode kernels did not make.
    float* draws = mix.sparkDraws;
    const int needed = first[pad + n];
    for (; mix.sparkDrawsMade < needed; ++mix.sparkDrawsMade)
        draws[mix.sparkDrawsMade] = xorshiftUniform (mix.sparkRng);
    if (mix.sparkDrawsMade == run.draws)
        sp.rng = mix.sparkRng;

    const v8 laneF = __builtin_convertvector (lane, v8);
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

        const float length = (float) p.length;
        v8 sinOffset, cosOffset;
        sincos8 (laneF * p.omega, sinOffset, cosOffset);
        const v8 envOffset = exp8 (-5.0f * laneF / length);
        const float gainL = (1.0f - p.pan) * 0.6f * p.amp;
        const float gainR = (1.0f + p.pan) * 0.6f * p.amp;
        const int firstOctet = p.pos >> 3;
        for (int o0 = 0; o0 < octets; o0 += 8)
        {
            const v8 start = 8.0f * __builtin_convertvector ((i8 {} + (firstOctet + o0)) + lane, v8);
            v8 sinStart, cosStart;
            sincos8 (start * p.omega, sinStart, cosStart);
            const v8 envStart = exp8 (-5.0f * start / length);
            for (int k = 0; k < 8 && o0 + k < octets; ++k)
            {
                const int at = base + 8 * (o0 + k);
                const i8 cell = at + lane;
                const i8 valid = (cell >= lo) & (cell < hi);
                i8 index, had;
                __builtin_memcpy (&index, first + at, sizeof index);
                __builtin_memcpy (&had, taken + at, sizeof had);
                const v8 u = (v8) _mm256_mask_i32gather_ps (_mm256_setzero_ps(), draws, (__m256i) (index + had),
                                                             (__m256) valid, 4);
                had -= valid;   // valid lanes are -1
                __builtin_memcpy (taken + at, &had, sizeof had);
                const v8 w = 2.0f * u - 1.0f;
                const v8 osc = sinStart[k] * cosOffset + cosStart[k] * sinOffset;
                const v8 s = select8 (valid, (0.3f * w + 0.7f * osc) * (envStart[k] * envOffset), v8 {});
                store8 (sumL + at, load8 (sumL + at) + gainL * s);
                store8 (sumR + at, load8 (sumR + at) + gainR * s);
            }
        }
        p.delay = 0;
        p.pos += m;
        if (p.pos >= p.length)
        {
            p.active = false;
            --sp.activeCount;
        }
    }

    int j = 0;
    for (; j + 8 <= n; j += 8)
    {
        store8 (L + j, load8 (L + j) + load8 (sumL + pad + j));
        store8 (R + j, load8 (R + j) + load8 (sumR + pad + j));
    }
    for (; j < n; ++j)
    {
        L[j] += sumL[pad + j];
        R[j] += sumR[pad + j];
    }
}

} // namespace
} // namespace sm
