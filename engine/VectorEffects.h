#pragma once

// The vector paths' effect chain over one run, compiled once per path like
// VectorVoice.h (internal linkage only). The stages keep their per-sample
// order within each stage and run one after the other over the run, as the
// per-sample chain does for each sample: strings, sub, sparks, hearth, echo,
// room, volume and limiter. What only depends on the past (the strings'
// resonators, the echo's feedback filters on their taps, the room's damping
// on its taps) runs in one loop, so that their chains of dependent
// operations overlap; the rest goes eight samples at a time.

#include "DubEcho.h"
#include "Kernels.h"
#include "Room.h"
#include "SubBass.h"
#include "Sympathy.h"
#include "VectorMath.h"
#include "VectorSparks.h"

namespace sm
{
namespace
{
// The first min (count, 8) lanes of v to p.
inline void storeSome (float* p, v8 v, int count)
{
    if (count >= 8)
        store8 (p, v);
    else
        for (int i = 0; i < count; ++i)
            p[i] = v[i];
}

// Eight even and eight odd lanes of sixteen interleaved values.
inline void deinterleave8 (const float* p, v8& even, v8& odd)
{
    const __m256 a = _mm256_loadu_ps (p), b = _mm256_loadu_ps (p + 8);
    // Within each half: [a0 a2 b0 b2 | a4 a6 b4 b6], then the quarters in order.
    const __m256 e = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
    const __m256 o = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
    even = (v8) _mm256_permute4x64_pd ((__m256d) e, _MM_SHUFFLE (3, 1, 2, 0));
    odd = (v8) _mm256_permute4x64_pd ((__m256d) o, _MM_SHUFFLE (3, 1, 2, 0));
}

// count values of a ring buffer of length size from index at: in place
// unless they wrap, else copied to spare.
inline float* ringSpan (float* ring, int size, int at, int count, float* spare)
{
    if (at + count <= size)
        return ring + at;
    const int first = size - at;
    __builtin_memcpy (spare, ring + at, sizeof (float) * (size_t) first);
    __builtin_memcpy (spare + first, ring, sizeof (float) * (size_t) (count - first));
    return spare;
}

// Writes back what went to spare instead of the ring (see ringSpan).
inline void ringStore (float* ring, int size, int at, int count, const float* written)
{
    if (at + count <= size)
        return;
    const int first = size - at;
    __builtin_memcpy (ring + at, written, sizeof (float) * (size_t) first);
    __builtin_memcpy (ring, written + first, sizeof (float) * (size_t) (count - first));
}

// The sub's phase and envelope for one sample, as SubBass::process: the
// glide exactly as the baseline's (no multiply-add), since where it comes
// to rest sets the sub's pitch for as long as it sounds; the phase steps by
// the glided frequency times the sample period (in double precision, a
// division's rounding apart, and no division in the loop).
struct SubSteps
{
    SubBass& sub;
    bool on, gliding;
    double phase, step, period;
    float env, freq;
    int count = 0;   // samples that sound, from the first

    SubSteps (SubBass& b, float level)
        : sub (b), on (level > 0.001f), phase (b.phase), period (1.0 / b.sampleRate), env (b.env), freq (b.freq)
    {
        float rest = (b.target - freq) * 0.002f;
        __asm__ ("" : "+x" (rest));
        gliding = freq + rest != freq;
        step = freq * period;
    }

    __attribute__ ((always_inline)) inline void next (double* phases, float* envs)
    {
        if (! (on && env > 1e-5f))
            return;
        if (gliding)
        {
            float glide = (sub.target - freq) * 0.002f;
            __asm__ ("" : "+x" (glide));
            freq += glide;
            step = freq * period;
        }
        phase += step;
        if (phase >= 1.0)
            phase -= 1.0;
        phases[count] = phase;
        envs[count] = env;
        env *= sub.decay;
        ++count;
    }

    void store() const
    {
        sub.phase = phase;
        sub.env = env;
        sub.freq = freq;
    }
};

// The sine of the sub's sounding samples, four at a time in double precision.
void subSines (double* phase, float* env, int m, float level, float* L, float* R)
{
    for (int j = m; j < roundUp8 (m); ++j)
        phase[j] = env[j] = 0.0f;
    const float gain = level * 0.5f;
    for (int j = 0; j < m; j += 8)
    {
        d4 lo, hi;
        __builtin_memcpy (&lo, phase + j, sizeof lo);
        __builtin_memcpy (&hi, phase + j + 4, sizeof hi);
        const __m128 sl = _mm256_cvtpd_ps ((__m256d) sin4d (6.283185307179586 * lo));
        const __m128 sh = _mm256_cvtpd_ps ((__m256d) sin4d (6.283185307179586 * hi));
        const v8 out = (v8) _mm256_set_m128 (sh, sl) * load8 (env + j) * gain;
        storeSome (L + j, load8 (L + j) + out, m - j);
        storeSome (R + j, load8 (R + j) + out, m - j);
    }
}

// The hearth's curve at glow g, as Hearth computes it: x + (sat (x) - x) wet
// with sat (x) = 0.5 tanh (drive x / 2) / tanh (drive / 2), the division
// turned into a product with 0.5 / tanh (drive / 2) once per curve.
struct HearthCurve
{
    v8 halfDrive, halfPerNorm, wet;

    explicit HearthCurve (v8 g)
    {
        const v8 drive = 1.0f + 5.0f * (g * g);
        halfDrive = 0.5f * drive;
        halfPerNorm = 0.5f / tanh8 (0.5f * drive);
        wet = min8 (max8 ((g - 0.25f) * 1.3f, v8 {}), splat8 (1.0f));
    }

    v8 operator() (v8 x) const
    {
        const v8 sat = tanh8 (halfDrive * x) * halfPerNorm;
        return select8 (wet > 0.0f, x + (sat - x) * wet, x);
    }
};

void hearth (const float* glow, float* L, float* R, int n)
{
    // The smoothed glow moves monotonically, so equal ends mean a still glow.
    if (glow[0] == glow[n - 1])
    {
        if (! ((glow[0] - 0.25f) * 1.3f > 0.0f))
            return;   // bypassed: x + (sat (x) - x) 0 is x
        const HearthCurve curve (splat8 (glow[0]));
        for (int j = 0; j < n; j += 8)
        {
            storeSome (L + j, curve (load8 (L + j)), n - j);
            storeSome (R + j, curve (load8 (R + j)), n - j);
        }
        return;
    }
    for (int j = 0; j < n; j += 8)
    {
        const HearthCurve curve (load8 (glow + j));
        storeSome (L + j, curve (load8 (L + j)), n - j);
        storeSome (R + j, curve (load8 (R + j)), n - j);
    }
}

inline v8 limit8 (v8 x)
{
    const v8 a = abs8 (x);
    const i8 over = a > 0.9f;
    if (! any8 (over))
        return x;
    const v8 y = 0.9f + 0.1f * tanh8 (4.0f * (a - 0.9f));
    return select8 (over, select8 (x < 0.0f, -y, y), x);
}

void output (const float* L, const float* R, const float* volume, float* outL, float* outR, int n)
{
    int j = 0;
    for (; j + 8 <= n; j += 8)
    {
        const v8 v = load8 (volume + j);
        store8 (outL + j, limit8 (load8 (L + j) * v));
        store8 (outR + j, limit8 (load8 (R + j) * v));
    }
    if (j < n)
    {
        const v8 v = load8 (volume + j);
        const v8 l = limit8 (load8 (L + j) * v);
        const v8 r = limit8 (load8 (R + j) * v);
        for (int i = 0; j + i < n; ++i)
        {
            outL[j + i] = l[i];
            outR[j + i] = r[i];
        }
    }
}

// Samples [0, n) of the chain, n no longer than the echo's delay (no tap
// reads a cell written in the same stretch) nor than a room line (no tap is
// read after its cell was rewritten).
void chainStretch (const EffectRun& fx, VoiceMix& mix, int c0, int n)
{
    float* L = mix.L + c0;
    float* R = mix.R + c0;
    DubEcho& e = fx.echo;
    Room& rm = fx.room;
    const bool strings = fx.sympati > 0.001f;
    const bool echoing = e.n > 0 && ! (fx.eko < 0.001f);
    const bool rooming = ! (fx.rum < 0.001f) && rm.line[0] != nullptr;

    ChainScratch& scratch = mix.chain;
    float* const sums = scratch.sums;
    float* const band = scratch.band;
    float* const spareL = scratch.spareL;
    float* const spareR = scratch.spareR;
    auto& spare = scratch.spare;
    float* const spareWriteL = scratch.spareWriteL;
    float* const spareWriteR = scratch.spareWriteR;
    auto& m = scratch.m;
    auto& d = scratch.d;
    float* const env = scratch.env;
    double* const phase = scratch.phase;
    const float* tapL = nullptr;
    const float* tapR = nullptr;
    const float* t[Room::lines] {};
    int echoRead = 0;
    if (echoing)
    {
        echoRead = (e.write - fx.echoDelay + e.n) % e.n;
        tapL = ringSpan (e.lineL, e.n, echoRead, n, spareL);
        tapR = ringSpan (e.lineR, e.n, echoRead, n, spareR);
    }
    if (rooming)
    {
        for (int k = 0; k < Room::lines; ++k)
            t[k] = ringSpan (rm.line[k], rm.len[k], rm.pos[k], n, spare[k]);
        for (int j = 0; j < n; j += 8)
        {
            const v8 t0 = load8 (t[0] + j), t1 = load8 (t[1] + j), t2 = load8 (t[2] + j), t3 = load8 (t[3] + j);
            store8 (m[0] + j, (t0 + t1 + t2 + t3) / 2.0f * 0.45f);
            store8 (m[1] + j, (t0 - t1 + t2 - t3) / 2.0f * 0.45f);
            store8 (m[2] + j, (t0 + t1 - t2 - t3) / 2.0f * 0.45f);
            store8 (m[3] + j, (t0 - t1 - t2 + t3) / 2.0f * 0.45f);
        }
    }

    // The resonators and filters that hear only what is already there.
    Sympathy& b = fx.sympathy;
    v8 c0v = load8 (b.cosR), c1v = load8 (b.cosR + 8), s0 = load8 (b.sinR), s1 = load8 (b.sinR + 8);
    v8 g0 = load8 (b.inGain), g1 = load8 (b.inGain + 8);
    v8 re0 = load8 (b.re), re1 = load8 (b.re + 8), im0 = load8 (b.im), im1 = load8 (b.im + 8);
    v4 low = { e.lowL, e.lowR, 0.0f, 0.0f }, slow = { e.slowL, e.slowR, 0.0f, 0.0f };
    float d0 = rm.damp[0], d1 = rm.damp[1], d2 = rm.damp[2], d3 = rm.damp[3];
    SubSteps sub (fx.sub, fx.subLevel);
    const float in = fx.sympati;
    float* const drive = scratch.drive;
    float* const taps = scratch.taps;
    if (echoing)
        for (int j = 0; j < n; j += 8)
        {
            const v8 l = load8 (tapL + j) * 0.28f, r = load8 (tapR + j) * 0.28f;
            store8 (taps + 2 * j, __builtin_shufflevector (l, r, 0, 8, 1, 9, 2, 10, 3, 11));
            store8 (taps + 2 * j + 8, __builtin_shufflevector (l, r, 4, 12, 5, 13, 6, 14, 7, 15));
        }
    if (strings)
        for (int j = 0; j < n; j += 8)
            store8 (drive + j, (load8 (L + j) + load8 (R + j)) * 0.5f * in * 0.6f);
    for (int j = 0; j < n; ++j)
    {
        sub.next (phase, env);
        if (strings)
        {
            const v8 x = splat8 (drive[j]);
            const v8 y0 = c0v * im0 + s0 * re0;
            const v8 y1 = c1v * im1 + s1 * re1;
            re0 = g0 * x + c0v * re0 - s0 * im0;   // two multiply-adds deep
            re1 = g1 * x + c1v * re1 - s1 * im1;
            im0 = y0;
            im1 = y1;
            store8 (sums + 8 * j, y0 + y1);
        }
        if (echoing)
        {
            // low + (tap - low) 0.28 and slow + (low - slow) 0.024, one multiply-add deep
            // tap 0.28, left and right (a load that may alias the floats)
            const __m128 tap = _mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) (taps + 2 * j)));
            low = (v4) _mm_fmadd_ps ((__m128) low, _mm_set1_ps (0.72f), tap);
            slow = (v4) _mm_fmadd_ps ((__m128) slow, _mm_set1_ps (0.976f), (__m128) (low * 0.024f));
            const v4 bp = 1.2f * (low - slow);
            band[2 * j] = bp[0];
            band[2 * j + 1] = bp[1];
        }
        if (rooming)
        {
            // d + (m - d) 0.45, one multiply-add deep (m holds m 0.45)
            d0 = __builtin_fmaf (d0, 0.55f, m[0][j]);
            d1 = __builtin_fmaf (d1, 0.55f, m[1][j]);
            d2 = __builtin_fmaf (d2, 0.55f, m[2][j]);
            d3 = __builtin_fmaf (d3, 0.55f, m[3][j]);
            d[0][j] = d0;
            d[1][j] = d1;
            d[2][j] = d2;
            d[3][j] = d3;
        }
    }

    if (strings)
    {
        store8 (b.re, re0);
        store8 (b.re + 8, re1);
        store8 (b.im, im0);
        store8 (b.im + 8, im1);
        __builtin_memset (sums + 8 * n, 0, sizeof (float) * 8 * (size_t) (roundUp8 (n) - n));
        for (int j = 0; j < n; j += 8)
        {
            const v8 answer = 0.8f * hsum8x8 (sums + 8 * j);
            storeSome (L + j, load8 (L + j) + answer, n - j);
            storeSome (R + j, load8 (R + j) + answer, n - j);
        }
    }
    sub.store();
    subSines (phase, env, sub.count, fx.subLevel, L, R);
    sparks (fx.sparks, mix, L, R, n);
    hearth (fx.glow + c0, L, R, n);

    if (echoing)
    {
        e.lowL = low[0];
        e.lowR = low[1];
        e.slowL = slow[0];
        e.slowR = slow[1];
        for (int j = 0; j < 2 * n; j += 8)
            store8 (band + j, tanh8 (load8 (band + j)));
        const float send = 0.6f * fx.eko;
        const float feedback = 0.3f + 0.45f * fx.eko;
        // Writing in place is safe: a cell written here was read as a tap
        // either already or in this same group of eight.
        float* toL = e.write + n <= e.n ? e.lineL + e.write : spareWriteL;
        float* toR = e.write + n <= e.n ? e.lineR + e.write : spareWriteR;
        for (int j = 0; j < n; j += 8)
        {
            v8 fbL, fbR;
            deinterleave8 (band + 2 * j, fbL, fbR);
            const v8 l = load8 (L + j), r = load8 (R + j);
            const v8 tl = load8 (tapL + j), tr = load8 (tapR + j);
            storeSome (toL + j, send * r + feedback * fbR, n - j);
            storeSome (toR + j, send * l + feedback * fbL, n - j);
            storeSome (L + j, l + 0.8f * tl, n - j);
            storeSome (R + j, r + 0.8f * tr, n - j);
        }
        ringStore (e.lineL, e.n, e.write, n, toL);
        ringStore (e.lineR, e.n, e.write, n, toR);
        e.write = (e.write + n) % e.n;
    }
    else if (e.n > 0)
    {
        // A switched-off echo clears the cells it passes.
        for (int j = 0; j < n;)
        {
            const int k = imin (n - j, e.n - e.write);
            __builtin_memset (e.lineL + e.write, 0, sizeof (float) * (size_t) k);
            __builtin_memset (e.lineR + e.write, 0, sizeof (float) * (size_t) k);
            e.write = e.write + k == e.n ? 0 : e.write + k;
            j += k;
        }
    }

    if (rooming)
    {
        rm.damp[0] = d0;
        rm.damp[1] = d1;
        rm.damp[2] = d2;
        rm.damp[3] = d3;
        const float g = 0.72f + 0.2f * fx.rum;
        float* to[Room::lines];
        for (int k = 0; k < Room::lines; ++k)
            to[k] = rm.pos[k] + n <= rm.len[k] ? rm.line[k] + rm.pos[k] : spare[k];
        for (int j = 0; j < n; j += 8)
        {
            const v8 l = load8 (L + j), r = load8 (R + j);
            const v8 mid = (l + r) * 0.5f;
            const v8 t0 = load8 (t[0] + j), t1 = load8 (t[1] + j), t2 = load8 (t[2] + j), t3 = load8 (t[3] + j);
            for (int k = 0; k < Room::lines; ++k)   // each cell after its own tap (to[k] may be t[k])
                storeSome (to[k] + j, load8 (d[k] + j) * g + mid, n - j);
            storeSome (L + j, l + (t0 + t2) * 0.45f * fx.rum, n - j);
            storeSome (R + j, r + (t1 + t3) * 0.45f * fx.rum, n - j);
        }
        for (int k = 0; k < Room::lines; ++k)
        {
            ringStore (rm.line[k], rm.len[k], rm.pos[k], n, to[k]);
            rm.pos[k] = (rm.pos[k] + n) % rm.len[k];
        }
    }
    output (L, R, fx.volume + c0, fx.outL + c0, fx.outR + c0, n);
}

void effects (const EffectRun& fx, VoiceMix& mix, int n)
{
    int most = maxRun;
    if (fx.echo.n > 0 && ! (fx.eko < 0.001f))
        most = imin (most, fx.echoDelay);
    if (! (fx.rum < 0.001f) && fx.room.line[0] != nullptr)
        for (int k = 0; k < Room::lines; ++k)
            most = imin (most, fx.room.len[k]);
    for (int c0 = 0; c0 < n; c0 += most)
        chainStretch (fx, mix, c0, imin (most, n - c0));
}

} // namespace
} // namespace sm
