#pragma once

// The vector paths' kernels, compiled once per path (KernelsAvx2.cpp,
// KernelsAvx512.cpp) with that path's instruction set; every function has
// internal linkage, and nothing here calls an inline function of the engine's
// headers, so no code compiled for one path can be shared with another.
//
// Voices: eight modes per lane group, the whole voice held in registers over
// a stretch, its output gain folded into the pan gains and its sums left in
// eight lanes per sample (the lanes of all voices are added up once at the
// end of the run). The level decays lane by lane; the quiet count only needs
// the trailing quiet samples of a stretch, read back from the stored energy.
//
// Effects: each runs over the whole run in the engine's order, with the
// same sequence of operations as its per-sample code, its transcendental
// functions computed eight samples at a time.

#include "DubEcho.h"
#include "Kernels.h"
#include "Materials.h"
#include "Room.h"
#include "Sparks.h"
#include "SubBass.h"
#include "Sympathy.h"
#include "VectorMath.h"
#include "Voice.h"

namespace sm
{
namespace
{
constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 6.28318530717959f;

inline int imin (int a, int b) { return a < b ? a : b; }

inline int roundUp8 (int n) { return (n + 7) & ~7; }

// Vector stores rather than a call to memset, which the compiler would
// otherwise make of this loop (and which costs more than it saves here).
__attribute__ ((optimize ("no-tree-loop-distribute-patterns"))) void clearMix (VoiceMix& mix, int n)
{
    for (int j = 0; j < 8 * n; j += 8)
    {
        store8 (mix.lanesL + j, v8 {});
        store8 (mix.lanesR + j, v8 {});
    }
}

void finishMix (VoiceMix& mix, int n)
{
    for (int j = 0; j < n; j += 8)
    {
        store8 (mix.L + j, hsum8x8 (mix.lanesL + 8 * j));
        store8 (mix.R + j, hsum8x8 (mix.lanesR + 8 * j));
    }
}

// The hammer's excitation over a stretch, eight samples at a time, split in
// a shape and a gain for the noise (velocity included). The scratch arrays
// are maxRun long, a multiple of eight, so the last group may run past n.
void excite (const Voice& v, const ExciteRun& e)
{
    const v8 lane = { 0, 1, 2, 3, 4, 5, 6, 7 };
    const float len = (float) v.excLen;
    const float vel = v.velocity;
    for (int j = 0; j < e.n; j += 8)
    {
        const i8 posI = (i8 {} + (e.pos + j)) + __builtin_convertvector (lane, i8);
        const v8 pos = __builtin_convertvector (posI, v8);
        const v8 ph = pos / len;
        v8 shape {}, gain {};
        switch (v.hammer)
        {
            case Ham::hard:
                shape = 40.0f * (1.0f - cos8 (twoPi * ph)) / len;
                gain = 0.25f * (1.0f - ph);
                break;
            case Ham::mjuk:
                shape = 40.0f * 1.5708f * sin8 (pi * ph) / len;
                break;
            case Ham::gnista:
                shape = select8 (posI <= 5, splat8 (0.8f), v8 {});
                gain = 0.9f * exp8 (-5.0f * ph);
                break;
            default:
            {
                const v8 t = pos / v.sampleRate;
                const v8 env = min8 (t / 0.04f, splat8 (1.0f))
                             * select8 (t > v.hold, exp8 (-(t - v.hold) / 0.05f), splat8 (1.0f));
                gain = 0.06f * env;
                break;
            }
        }
        shape = shape * vel;
        gain = gain * vel;
        store8 (e.shape + j, shape);
        store8 (e.noiseGain + j, gain);
        if (j < e.drawFrom)
            store8 (e.x + j, shape + load8 (e.noise + j) * gain);
    }
}

// The hammer's noise as the mode kernel draws it from the voice's generator:
// w = 2u - 1 for the hard hammer, w - f for the spark hammer and f for the
// bellows, where f follows w through a one-pole low-pass (k 0.15 and 0.2).
// The same values, bit for bit, as Voice::exciteNoise draws for the samples
// the kernel does not draw itself (so no multiply-add here).
template <int hammer>
struct HammerNoise
{
    std::uint32_t rng;
    float filter;

    explicit HammerNoise (const Voice& v)
        : rng (v.rng), filter (hammer == Ham::gnista ? v.noiseSpark : v.noiseBellows) {}

    __attribute__ ((always_inline)) inline float next()
    {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        const float w = 2.0f * ((float) (rng & 0xffffffu) * (1.0f / 16777216.0f)) - 1.0f;
        if (hammer == Ham::hard)
            return w;
        float step = (w - filter) * (hammer == Ham::gnista ? 0.15f : 0.2f);
        __asm__ ("" : "+x" (step));   // keeps the product apart from the sum
        filter += step;
        return hammer == Ham::gnista ? w - filter : filter;
    }

    void store (Voice& v) const
    {
        v.rng = rng;
        if (hammer == Ham::gnista)
            v.noiseSpark = filter;
        else if (hammer != Ham::hard)
            v.noiseBellows = filter;
    }
};

inline float sparkUniform (std::uint32_t& rng)
{
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return (float) (rng & 0xffffffu) * (1.0f / 16777216.0f);
}

// The sparks' draws made ahead (see VoiceMix), carried through a mode loop.
struct SparkDraws
{
    std::uint32_t rng;
    int made, wanted;
    float* out;

    explicit SparkDraws (const VoiceMix& mix)
        : rng (mix.sparkRng), made (mix.sparkDrawsMade), wanted (mix.sparkDrawsWanted),
          out (const_cast<float*> (mix.sparkDraws)) {}

    __attribute__ ((always_inline)) inline void step()
    {
        if (made < wanted)
            out[made++] = sparkUniform (rng);
    }

    void store (VoiceMix& mix) const
    {
        mix.sparkRng = rng;
        mix.sparkDrawsMade = made;
    }
};

// One voice's modes in registers, eight to a group. The level is kept in
// lanes scaled by 1000 (u = 0.999 u + E, level = u / 1000): one
// multiply-add per sample.
template <int G, bool damped>
struct ModeBank
{
    typedef v8 V;
    V c[G], s[G], g[G], gl[G], gr[G], re[G], im[G];
    V d, level;

    // Samples [from, to) added to the lanes: without excitation, with x
    // given, or with x = shape + noise gain and the noise drawn here.
    enum Input { silent, given, drawn };

    template <Input in, typename Noise>
    __attribute__ ((always_inline)) inline void run (int from, int to, const ModeRun& r, Noise& noise,
                                                    SparkDraws& draws, float* lanesL, float* lanesR, float* energy)
    {
        const float* const xs = r.x;
        const float* const shape = r.shape;
        const float* const noiseGain = r.noiseGain;
        for (int j = from; j < to; ++j)
        {
            draws.step();
            V sl = load8 (lanesL + 8 * j);
            V sr = load8 (lanesR + 8 * j);
            V se {};
            float x = 0.0f;
            if (in == given)
                x = xs[j];
            else if (in == drawn)
                x = shape[j] + noise.next() * noiseGain[j];
            const V xv = V {} + x;
#pragma GCC unroll 4
            for (int k = 0; k < G; ++k)
            {
                const V y = c[k] * im[k] + s[k] * re[k];
                V t = c[k] * re[k] - s[k] * im[k];
                if (in != silent)
                    t = t + g[k] * xv;
                re[k] = damped ? t * d : t;
                im[k] = damped ? y * d : y;
                sl = sl + gl[k] * y;
                sr = sr + gr[k] * y;
                se = k == 0 ? abs8 (y) : se + abs8 (y);
            }
            store8 (lanesL + 8 * j, sl);
            store8 (lanesR + 8 * j, sr);
            store8 (energy + 8 * j, se);
            level = level * 0.999f + se;
        }
    }
};

template <int G, bool damped>
void modeGroups (Voice& v, const ModeRun& run, VoiceMix& mix)
{
    typedef ModeBank<G, damped> Bank;
    Bank b;
    const float og = v.outGain;
    for (int k = 0; k < G; ++k)
    {
        b.c[k] = load8 (v.cosR + 8 * k);
        b.s[k] = load8 (v.sinR + 8 * k);
        b.g[k] = load8 (v.inGain + 8 * k);
        b.gl[k] = load8 (v.gainL + 8 * k) * og;
        b.gr[k] = load8 (v.gainR + 8 * k) * og;
        b.re[k] = load8 (v.re + 8 * k);
        b.im[k] = load8 (v.im + 8 * k);
    }
    b.d = splat8 (v.damp);
    b.level = load8 (v.levelLanes);
    float* lanesL = mix.lanesL + 8 * run.offset;
    float* lanesR = mix.lanesR + 8 * run.offset;
    float* energy = mix.energy;
    SparkDraws draws (mix);
    HammerNoise<Ham::hard> none (v);

    if (run.x == nullptr)
    {
        b.template run<Bank::silent> (0, run.n, run, none, draws, lanesL, lanesR, energy);
    }
    else
    {
        b.template run<Bank::given> (0, run.drawFrom, run, none, draws, lanesL, lanesR, energy);
        auto drawnFrom = [&] (auto noise)
        {
            b.template run<Bank::drawn> (run.drawFrom, run.n, run, noise, draws, lanesL, lanesR, energy);
            noise.store (v);
        };
        if (run.drawFrom < run.n)
            switch (v.hammer)
            {
                case Ham::hard: drawnFrom (HammerNoise<Ham::hard> (v)); break;
                case Ham::gnista: drawnFrom (HammerNoise<Ham::gnista> (v)); break;
                default: drawnFrom (HammerNoise<Ham::balg> (v)); break;
            }
    }
    draws.store (mix);
    if (run.hissL != nullptr)
        for (int j = 0; j < run.n; ++j)
        {
            lanesL[8 * j] += og * run.hissL[j];
            lanesR[8 * j] += og * run.hissR[j];
        }

    for (int k = 0; k < G; ++k)
    {
        store8 (v.re + 8 * k, b.re[k]);
        store8 (v.im + 8 * k, b.im[k]);
    }
    store8 (v.levelLanes, b.level);
    v.level = 0.001f * hsum8 (b.level);

    // Only the quiet samples at the end of the stretch carry the count on.
    int trailing = 0;
    for (int j = run.n - 1; j >= run.quietFrom && hsum8 (load8 (energy + 8 * j)) < 2e-5f; --j)
        ++trailing;
    v.silentRun = trailing == run.n ? v.silentRun + run.n : trailing;
}

template <bool damped>
void modesFor (Voice& v, const ModeRun& run, VoiceMix& mix)
{
    const int m = v.modeCount;
    switch ((m + 7) / 8)
    {
        case 0: modeGroups<0, damped> (v, run, mix); break;
        case 1: modeGroups<1, damped> (v, run, mix); break;
        case 2: modeGroups<2, damped> (v, run, mix); break;
        case 3: modeGroups<3, damped> (v, run, mix); break;
        default: modeGroups<4, damped> (v, run, mix); break;
    }
}

void modes (Voice& v, const ModeRun& run, VoiceMix& mix)
{
    v.damp != 1.0f ? modesFor<true> (v, run, mix) : modesFor<false> (v, run, mix);
}

void sympathy (Sympathy& b, float* L, float* R, int n, float amount)
{
    alignas (32) float sums[maxRun * 8];
    v8 c0 = load8 (b.cosR), c1 = load8 (b.cosR + 8);
    v8 s0 = load8 (b.sinR), s1 = load8 (b.sinR + 8);
    v8 g0 = load8 (b.inGain), g1 = load8 (b.inGain + 8);
    v8 re0 = load8 (b.re), re1 = load8 (b.re + 8);
    v8 im0 = load8 (b.im), im1 = load8 (b.im + 8);
    for (int j = 0; j < n; ++j)
    {
        const v8 x = splat8 ((L[j] + R[j]) * 0.5f * amount * 0.6f);
        const v8 y0 = c0 * im0 + s0 * re0;
        const v8 y1 = c1 * im1 + s1 * re1;
        re0 = c0 * re0 - s0 * im0 + g0 * x;
        re1 = c1 * re1 - s1 * im1 + g1 * x;
        im0 = y0;
        im1 = y1;
        store8 (sums + 8 * j, y0 + y1);
    }
    __builtin_memset (sums + 8 * n, 0, sizeof (float) * 8 * (size_t) (roundUp8 (n) - n));
    store8 (b.re, re0);
    store8 (b.re + 8, re1);
    store8 (b.im, im0);
    store8 (b.im + 8, im1);
    for (int j = 0; j < n; j += 8)
    {
        const v8 answer = 0.8f * hsum8x8 (sums + 8 * j);
        store8 (L + j, load8 (L + j) + answer);
        store8 (R + j, load8 (R + j) + answer);
    }
}

// The phase and envelope sample by sample (the glide only until it stands
// still), the sine four samples at a time in double precision.
void sub (SubBass& b, float* L, float* R, int n, float amount)
{
    if (! (amount > 0.001f))
        return;
    alignas (32) double phase[maxRun];
    alignas (32) float env[maxRun];
    int m = 0;
    float rest = (b.target - b.freq) * 0.002f;
    __asm__ ("" : "+x" (rest));
    if (b.freq + rest == b.freq)
    {
        const double step = b.freq / b.sampleRate;
        double ph = b.phase;
        float e = b.env;
        for (; m < n && e > 1e-5f; ++m)
        {
            ph += step;
            if (ph >= 1.0)
                ph -= 1.0;
            phase[m] = ph;
            env[m] = e;
            e *= b.decay;
        }
        b.phase = ph;
        b.env = e;
    }
    else
    {
        for (; m < n && b.env > 1e-5f; ++m)
        {
            // The glide exactly as the baseline's (no multiply-add): where it
            // comes to rest decides the sub's pitch for as long as it sounds.
            float step = (b.target - b.freq) * 0.002f;
            __asm__ ("" : "+x" (step));
            b.freq += step;
            b.phase += b.freq / b.sampleRate;
            if (b.phase >= 1.0)
                b.phase -= 1.0;
            phase[m] = b.phase;
            env[m] = b.env;
            b.env *= b.decay;
        }
    }
    for (int j = m; j < roundUp8 (m); ++j)
        phase[j] = env[j] = 0.0f;
    const float level = amount * 0.5f;
    for (int j = 0; j < m; j += 8)
    {
        d4 lo, hi;
        __builtin_memcpy (&lo, phase + j, sizeof lo);
        __builtin_memcpy (&hi, phase + j + 4, sizeof hi);
        const __m128 sl = _mm256_cvtpd_ps ((__m256d) sin4d (6.283185307179586 * lo));
        const __m128 sh = _mm256_cvtpd_ps ((__m256d) sin4d (6.283185307179586 * hi));
        const v8 out = (v8) _mm256_set_m128 (sh, sl) * load8 (env + j) * level;
        if (m - j >= 8)
        {
            store8 (L + j, load8 (L + j) + out);
            store8 (R + j, load8 (R + j) + out);
        }
        else
        {
            for (int i = 0; i < m - j; ++i)
            {
                L[j + i] += out[i];
                R[j + i] += out[i];
            }
        }
    }
}

// Sparks spark by spark over the run. Each sounding spark takes one draw
// per sample, in slot order within the sample; the draws (most of them made
// ahead, see VoiceMix) are handed back to each spark from the per-sample
// counts of sounding sparks.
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

    int first[maxRun], taken[maxRun];
    int total = 0;
    for (int i = 0; i < n; ++i)
    {
        first[i] = total;
        taken[i] = 0;
        total += count[i];
    }
    float* draws = mix.sparkDraws;
    std::uint32_t rng = mix.sparkRng;
    int made = mix.sparkDrawsMade;
    if (mix.sparkDrawsWanted != total)   // not planned for this run: all from here
    {
        rng = sp.rng;
        made = 0;
    }
    for (; made < total; ++made)
        draws[made] = sparkUniform (rng);
    sp.rng = rng;

    for (int q = 0; q < spanCount; ++q)
    {
        const Span span = spans[q];
        SparkPing& p = sp.pings[span.slot];
        const int m = span.to - span.from;
        alignas (32) float w[maxRun + 8];
        for (int i = span.from; i < span.to; ++i)
            w[i - span.from] = 2.0f * draws[first[i] + taken[i]++] - 1.0f;
        for (int j = m; j < roundUp8 (m); ++j)
            w[j] = 0.0f;
        const float length = (float) p.length;
        for (int j = 0; j < m; j += 8)
        {
            const v8 pos = __builtin_convertvector ((i8 {} + (p.pos + j)) + __builtin_convertvector (lane, i8), v8);
            const v8 env = exp8 (-5.0f * pos / length);
            const v8 osc = sin8 (pos * p.omega);
            const v8 s = (0.3f * load8 (w + j) + 0.7f * osc) * env * p.amp;
            const v8 toL = (1.0f - p.pan) * s * 0.6f;
            const v8 toR = (1.0f + p.pan) * s * 0.6f;
            float* l = L + span.from + j;
            float* r = R + span.from + j;
            if (m - j >= 8)
            {
                store8 (l, load8 (l) + toL);
                store8 (r, load8 (r) + toR);
                continue;
            }
            for (int i = 0; i < m - j; ++i)
            {
                l[i] += toL[i];
                r[i] += toR[i];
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

// The hearth's curve at glow g, as Hearth computes it: x + (sat (x) - x) wet
// with sat (x) = 0.5 tanh (drive x / 2) / tanh (drive / 2).
struct HearthCurve
{
    v8 halfDrive, norm, wet;

    explicit HearthCurve (v8 g)
    {
        const v8 drive = 1.0f + 5.0f * (g * g);
        halfDrive = 0.5f * drive;
        norm = tanh8 (0.5f * drive);
        wet = min8 (max8 ((g - 0.25f) * 1.3f, v8 {}), splat8 (1.0f));
    }

    v8 operator() (v8 x) const
    {
        const v8 sat = 0.5f * tanh8 (halfDrive * x) / norm;
        return select8 (wet > 0.0f, x + (sat - x) * wet, x);
    }
};

void hearth (Hearth&, const float* glow, float* L, float* R, int n)
{
    // The smoothed glow moves monotonically, so equal ends mean a still glow.
    if (glow[0] == glow[n - 1])
    {
        if (! ((glow[0] - 0.25f) * 1.3f > 0.0f))
            return;   // bypassed: x + (sat (x) - x) 0 is x
        const HearthCurve curve (splat8 (glow[0]));
        for (int j = 0; j < n; j += 8)
        {
            store8 (L + j, curve (load8 (L + j)));
            store8 (R + j, curve (load8 (R + j)));
        }
        return;
    }
    for (int j = 0; j < n; j += 8)
    {
        const HearthCurve curve (load8 (glow + j));
        store8 (L + j, curve (load8 (L + j)));
        store8 (R + j, curve (load8 (R + j)));
    }
}

typedef float v4 __attribute__ ((vector_size (16)));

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
    const v8 a = load8 (p), b = load8 (p + 8);
    even = __builtin_shuffle (a, b, i8 { 0, 2, 4, 6, 8, 10, 12, 14 });
    odd = __builtin_shuffle (a, b, i8 { 1, 3, 5, 7, 9, 11, 13, 15 });
}

// In chunks no longer than the delay, so that no tap reads a cell written
// in the same chunk, and wrapping neither the taps nor the writes: the
// feedback filters of both sides run together sample by sample, then the
// soft clip and the writes eight samples at a time.
void echo (DubEcho& e, float* L, float* R, int n, float eko, int delay)
{
    const int N = e.n;
    if (N <= 0)
        return;
    if (eko < 0.001f)
    {
        for (int j = 0; j < n;)
        {
            const int k = imin (n - j, N - e.write);
            __builtin_memset (e.lineL + e.write, 0, sizeof (float) * (size_t) k);
            __builtin_memset (e.lineR + e.write, 0, sizeof (float) * (size_t) k);
            e.write = e.write + k == N ? 0 : e.write + k;
            j += k;
        }
        return;
    }
    const float send = 0.6f * eko;
    const float feedback = 0.3f + 0.45f * eko;
    constexpr int chunk = 64;
    v4 low = { e.lowL, e.lowR, 0.0f, 0.0f };
    v4 slow = { e.slowL, e.slowR, 0.0f, 0.0f };
    for (int c0 = 0; c0 < n;)
    {
        int r = e.write - delay;
        if (r < 0)
            r += N;
        const int c = imin (imin (n - c0, imin (delay, chunk)), imin (N - r, N - e.write));
        const float* tapL = e.lineL + r;
        const float* tapR = e.lineR + r;
        alignas (32) float fb[2 * chunk + 16];
        for (int j = 0; j < c; ++j)
        {
            const v4 tap = { tapL[j], tapR[j], 0.0f, 0.0f };
            low = low * 0.72f + tap * 0.28f;   // low + (tap - low) 0.28, one multiply-add deep
            slow = slow * 0.976f + low * 0.024f;
            const v4 band = 1.2f * (low - slow);
            __builtin_memcpy (fb + 2 * j, &band, 2 * sizeof (float));
        }
        for (int j = 0; j < 2 * c; j += 8)
            store8 (fb + j, tanh8 (load8 (fb + j)));

        // Every sample goes through the same vector expressions (a scalar
        // tail could contract its multiply-adds differently).
        alignas (32) float tl[chunk + 8], tr[chunk + 8], inL[chunk + 8], inR[chunk + 8];
        __builtin_memcpy (tl, tapL, sizeof (float) * (size_t) c);
        __builtin_memcpy (tr, tapR, sizeof (float) * (size_t) c);
        __builtin_memcpy (inL, L + c0, sizeof (float) * (size_t) c);
        __builtin_memcpy (inR, R + c0, sizeof (float) * (size_t) c);
        float* outL = e.lineL + e.write;
        float* outR = e.lineR + e.write;
        for (int j = 0; j < c; j += 8)
        {
            v8 fbL, fbR;
            deinterleave8 (fb + 2 * j, fbL, fbR);
            const v8 l = load8 (inL + j), r = load8 (inR + j);
            storeSome (outL + j, send * r + feedback * fbR, c - j);
            storeSome (outR + j, send * l + feedback * fbL, c - j);
            storeSome (L + c0 + j, l + 0.8f * load8 (tl + j), c - j);
            storeSome (R + c0 + j, r + 0.8f * load8 (tr + j), c - j);
        }
        e.write = e.write + c == N ? 0 : e.write + c;
        c0 += c;
    }
    e.lowL = low[0];
    e.lowR = low[1];
    e.slowL = slow[0];
    e.slowR = slow[1];
}

// In chunks that wrap no line: the Hadamard mix and the outputs of the taps
// eight samples at a time before any tap is overwritten, then the damping
// filters of the four lines sample by sample.
void room (Room& rm, float* L, float* R, int n, float rum)
{
    if (rum < 0.001f || rm.line[0] == nullptr)
        return;
    const float g = 0.72f + 0.2f * rum;
    constexpr int chunk = 64;
    for (int c0 = 0; c0 < n;)
    {
        int c = imin (n - c0, chunk);
        for (int k = 0; k < Room::lines; ++k)
            c = imin (c, rm.len[k] - rm.pos[k]);
        float* t[Room::lines];
        for (int k = 0; k < Room::lines; ++k)
            t[k] = rm.line[k] + rm.pos[k];
        alignas (32) float m[Room::lines][chunk + 8], in[chunk + 8];
        float* l = L + c0;
        float* r = R + c0;
        alignas (32) float tv[Room::lines][chunk + 8], inL[chunk + 8], inR[chunk + 8];
        for (int k = 0; k < Room::lines; ++k)
            __builtin_memcpy (tv[k], t[k], sizeof (float) * (size_t) c);
        __builtin_memcpy (inL, l, sizeof (float) * (size_t) c);
        __builtin_memcpy (inR, r, sizeof (float) * (size_t) c);
        for (int j = 0; j < c; j += 8)
        {
            const v8 t0 = load8 (tv[0] + j), t1 = load8 (tv[1] + j), t2 = load8 (tv[2] + j), t3 = load8 (tv[3] + j);
            store8 (m[0] + j, (t0 + t1 + t2 + t3) / 2.0f);
            store8 (m[1] + j, (t0 - t1 + t2 - t3) / 2.0f);
            store8 (m[2] + j, (t0 + t1 - t2 - t3) / 2.0f);
            store8 (m[3] + j, (t0 - t1 - t2 + t3) / 2.0f);
            const v8 a = load8 (inL + j), b = load8 (inR + j);
            store8 (in + j, (a + b) * 0.5f);
            storeSome (l + j, a + (t0 + t2) * 0.45f * rum, c - j);
            storeSome (r + j, b + (t1 + t3) * 0.45f * rum, c - j);
        }
        float d0 = rm.damp[0], d1 = rm.damp[1], d2 = rm.damp[2], d3 = rm.damp[3];
        for (int j = 0; j < c; ++j)
        {
            d0 = d0 * 0.55f + m[0][j] * 0.45f;   // d + (m - d) 0.45, one multiply-add deep
            d1 = d1 * 0.55f + m[1][j] * 0.45f;
            d2 = d2 * 0.55f + m[2][j] * 0.45f;
            d3 = d3 * 0.55f + m[3][j] * 0.45f;
            t[0][j] = d0 * g + in[j];
            t[1][j] = d1 * g + in[j];
            t[2][j] = d2 * g + in[j];
            t[3][j] = d3 * g + in[j];
        }
        rm.damp[0] = d0;
        rm.damp[1] = d1;
        rm.damp[2] = d2;
        rm.damp[3] = d3;
        for (int k = 0; k < Room::lines; ++k)
        {
            rm.pos[k] += c;
            if (rm.pos[k] >= rm.len[k])
                rm.pos[k] = 0;
        }
        c0 += c;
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

} // namespace
} // namespace sm
