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
// Sparks spark by spark over samples [0, n) of a stretch of the run. Each
// sounding spark takes one draw per sample, in slot order within the
// sample; the draws (most of them made ahead, see VoiceMix) are handed back
// to each spark from the per-sample counts of sounding sparks.
//
// A spark's sine and envelope at position pos = 8 q + r come from the
// values at the octet's start 8 q and at the offset r:
//   sin (8 q w + r w) = sin (8 q w) cos (r w) + cos (8 q w) sin (r w)
//   exp (-5 (8 q + r) / len) = exp (-5 (8 q) / len) exp (-5 r / len)
// with the octet starts computed eight at a time. Every value depends on
// its position alone, so the sound does not depend on where a run starts.
void sparks (Sparks& sp, VoiceMix& mix, float* L, float* R, int n)
{
    if (sp.activeCount == 0)
        return;
    const v8 lane = { 0, 1, 2, 3, 4, 5, 6, 7 };
    struct Span { int slot, from, to; };
    Span spans[Sparks::capacity];
    int spanCount = 0;
    int count[maxRun];
    __builtin_memset (count, 0, sizeof (int) * (size_t) n);
    for (int k = 0; k < Sparks::capacity; ++k)
    {
        SparkPing& p = sp.pings[k];
        if (! p.active)
            continue;
        if (p.delay >= n)
        {
            p.delay -= n;
            continue;
        }
        const int left = p.length > p.pos ? p.length - p.pos : 1;
        const Span span { k, p.delay, imin (n, p.delay + left) };
        for (int i = span.from; i < span.to; ++i)
            ++count[i];
        spans[spanCount++] = span;
    }
    if (spanCount == 0)
        return;

    alignas (32) int first[maxRun + 8], taken[maxRun + 8];
    int total = mix.sparkDrawsUsed;
    for (int i = 0; i < n; ++i)
    {
        first[i] = total;
        taken[i] = 0;
        total += count[i];
    }
    for (int i = n; i < n + 8; ++i)
        first[i] = taken[i] = 0;
    float* draws = mix.sparkDraws;
    for (; mix.sparkDrawsMade < total; ++mix.sparkDrawsMade)
        draws[mix.sparkDrawsMade] = xorshiftUniform (mix.sparkRng);
    mix.sparkDrawsUsed = total;
    if (mix.sparkDrawsMade == total)
        sp.rng = mix.sparkRng;

    for (int q = 0; q < spanCount; ++q)
    {
        const Span span = spans[q];
        SparkPing& p = sp.pings[span.slot];
        const int m = span.to - span.from;
        const int lead = p.pos & 7;   // positions of the first octet before the span
        const int octets = (lead + m + 7) >> 3;
        // The noise in octet layout: w[lead + j] for sample span.from + j.
        alignas (32) float w[maxRun + 16];
        store8 (w, v8 {});
        store8 (w + 8 * (octets - 1), v8 {});
        for (int i = span.from; i < span.to; i += 8)
        {
            // This spark's draw on each sample is the next one not yet taken.
            const i8 valid = (i8 {} + i) + __builtin_convertvector (lane, i8) < span.to;
            i8 at, had;
            __builtin_memcpy (&at, first + i, sizeof at);
            __builtin_memcpy (&had, taken + i, sizeof had);
            const v8 u = (v8) _mm256_mask_i32gather_ps (_mm256_setzero_ps(), draws, (__m256i) (at + had),
                                                         (__m256) valid, 4);
            had -= valid;   // valid lanes are -1
            __builtin_memcpy (taken + i, &had, sizeof had);
            store8 (w + lead + (i - span.from), select8 (valid, 2.0f * u - 1.0f, v8 {}));
        }

        const float length = (float) p.length;
        v8 sinOffset, cosOffset;
        sincos8 (lane * p.omega, sinOffset, cosOffset);
        const v8 envOffset = exp8 (-5.0f * lane / length);
        const float gainL = (1.0f - p.pan) * 0.6f * p.amp;
        const float gainR = (1.0f + p.pan) * 0.6f * p.amp;
        const int firstOctet = p.pos >> 3;
        for (int o0 = 0; o0 < octets; o0 += 8)
        {
            const v8 start = 8.0f * __builtin_convertvector ((i8 {} + (firstOctet + o0)) + __builtin_convertvector (lane, i8), v8);
            v8 sinStart, cosStart;
            sincos8 (start * p.omega, sinStart, cosStart);
            const v8 envStart = exp8 (-5.0f * start / length);
            for (int k = 0; k < 8 && o0 + k < octets; ++k)
            {
                const int o = o0 + k;
                const v8 osc = sinStart[k] * cosOffset + cosStart[k] * sinOffset;
                const v8 s = (0.3f * load8 (w + 8 * o) + 0.7f * osc) * (envStart[k] * envOffset);
                const int at = span.from - lead + 8 * o;   // sample of the octet's first position
                if (at >= span.from && at + 8 <= span.to)
                {
                    store8 (L + at, load8 (L + at) + gainL * s);
                    store8 (R + at, load8 (R + at) + gainR * s);
                }
                else
                    for (int r = imax (0, span.from - at); r < 8 && at + r < span.to; ++r)
                    {
                        L[at + r] += gainL * s[r];
                        R[at + r] += gainR * s[r];
                    }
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
}

} // namespace
} // namespace sm
