#pragma once

// The vector paths' voice kernels, compiled once per path (KernelsAvx2.cpp,
// KernelsAvx512.cpp) with that path's instruction set. Every function has
// internal linkage, and nothing here calls an inline function of the
// engine's headers, so no code compiled for one path is shared with another.
//
// Eight modes per lane group, the whole voice held in registers over a
// stretch, its output gain folded into the pan gains and its sums left in
// eight lanes per sample (the lanes of all voices are added up once at the
// end of the run). The level decays lane by lane; the quiet count only needs
// the trailing quiet samples of a stretch, read back from the stored energy.

#include "Kernels.h"
#include "Materials.h"
#include "VectorMath.h"
#include "Voice.h"

namespace sm
{
namespace
{
// Vector stores rather than a call to memset, which GCC would otherwise
// make of this loop (and which costs more than it saves here).
#if defined(__clang__)
void clearMix (VoiceMix& mix, int n)
#else
__attribute__ ((optimize ("no-tree-loop-distribute-patterns"))) void clearMix (VoiceMix& mix, int n)
#endif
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
    const float perLen = 1.0f / len;
    const float perSecond = 1.0f / v.sampleRate;
    const float vel = v.velocity;
    for (int j = 0; j < e.n; j += 8)
    {
        const i8 posI = (i8 {} + (e.pos + j)) + __builtin_convertvector (lane, i8);
        const v8 pos = __builtin_convertvector (posI, v8);
        const v8 ph = pos * perLen;
        v8 shape {}, gain {};
        switch (v.hammer)
        {
            case Ham::hard:
                shape = (40.0f * perLen) * (1.0f - cos8 (twoPi * ph));
                gain = 0.25f * (1.0f - ph);
                break;
            case Ham::mjuk:
                shape = (40.0f * 1.5708f * perLen) * sin8 (pi * ph);
                break;
            case Ham::gnista:
                shape = select8 (posI <= 5, splat8 (0.8f), v8 {});
                gain = 0.9f * exp8 (-5.0f * ph);
                break;
            default:
            {
                // Rises over 40 ms, holds, then dies away over 50 ms.
                const v8 t = pos * perSecond;
                v8 env = min8 (t * 25.0f, splat8 (1.0f));
                const i8 fading = t > v.hold;
                if (any8 (fading))
                    env = env * select8 (fading, exp8 ((v.hold - t) * 20.0f), splat8 (1.0f));
                gain = 0.06f * env;
                break;
            }
        }
        shape = shape * vel;
        gain = gain * vel;
        store8 (e.shape + j, shape);
        store8 (e.noiseGain + j, gain * 0x1p-23f);   // per unit of the kernel's noise, 2^-23 of the voice's
        if (j < e.drawFrom)
            store8 (e.x + j, shape + load8 (e.noise + j) * gain);
    }
}

// The mode gains of a struck voice, as the baseline's modeGains, eight
// modes at a time, with x^-tilt as exp (-tilt log x). The inputs are read
// in whole groups of eight (their arrays are modeSlots long); slots past
// count get zero gains. The radii are e^decay in double precision, rounded
// to float: almost always the float nearest the true value, as the C
// library's expf gives, since the decay of a mode over its whole ring
// depends on that last bit.
void modeGains (const ModeGainRun& g)
{
    const v8 lane = { 0, 1, 2, 3, 4, 5, 6, 7 };
    for (int m = 0; m < g.count; m += 8)
    {
        const i8 used = __builtin_convertvector (lane, i8) < g.count - m;
        const v8 row = max8 (load8 (g.rowRatio + m), splat8 (0.5f));
        v8 sine, cosine;
        sincos8 ((lane + (float) (m + 1)) * pi * g.spread, sine, cosine);
        const v8 in = load8 (g.weight + m) * exp8 (-g.tilt * log8 (row)) * (0.55f + 0.45f * abs8 (sine));
        const v8 p = min8 (max8 (g.pan + load8 (g.panOffset + m), splat8 (-1.0f)), splat8 (1.0f));
        store8 (g.inGain + m, select8 (used, in, v8 {}));
        store8 (g.gainL + m, select8 (used, (v8) _mm256_sqrt_ps ((__m256) ((1.0f - p) / 2.0f)), v8 {}));
        store8 (g.gainR + m, select8 (used, (v8) _mm256_sqrt_ps ((__m256) ((1.0f + p) / 2.0f)), v8 {}));
        const v8 decay = load8 (g.decay + m);
        const v4 low = __builtin_convertvector (exp4d (__builtin_convertvector (__builtin_shufflevector (decay, decay, 0, 1, 2, 3), d4)), v4);
        const v4 high = __builtin_convertvector (exp4d (__builtin_convertvector (__builtin_shufflevector (decay, decay, 4, 5, 6, 7), d4)), v4);
        store8 (g.radius + m, select8 (used, __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7), v8 {}));
    }
}

// cosR and sinR of every mode, as Voice::updateCoefficients, four modes at
// a time: the angle in float as there, its cosine and sine in double
// precision rounded to float (almost always what cosf and sinf give), then
// times the radius in float. Unused slots have radius zero and stay zero.
void modeCoefficients (Voice& v)
{
    const float nyq = 0.45f * v.sampleRate;
    for (int m = 0; m < v.modeCount; m += 4)
    {
        const v4 ratio = { v.ratio[m], v.ratio[m + 1], v.ratio[m + 2], v.ratio[m + 3] };
        const v4 f = v.freq * ratio;
        const v4 w = twoPi * (f < nyq ? f : v4 {} + nyq) / v.sampleRate;
        d4 sd, cd;
        sincos4d (__builtin_convertvector (w, d4), sd, cd);
        const v4 c = __builtin_convertvector (cd, v4);
        const v4 s = __builtin_convertvector (sd, v4);
        for (int k = 0; k < 4; ++k)
        {
            v.cosR[m + k] = v.radius[m + k] * c[k];
            v.sinR[m + k] = v.radius[m + k] * s[k];
        }
    }
}

// The hammer's noise as the mode kernel draws it from the voice's generator:
// w = 2u - 1 for the hard hammer, w - f for the spark hammer and f for the
// bellows, where f follows w through a one-pole low-pass (k 0.15 and 0.2).
// The values are 2^23 times those Voice::exciteNoise draws for the samples
// the kernel does not draw itself, bit for bit: w = 2u - 1 with u = r / 2^24
// is r / 2^23 - 1 for the 24-bit integer r, so 2^23 w is the integer
// r - 2^23, made without a floating-point multiply; a power of two scales
// every rounding of the low-pass alike (none of its values comes near the
// subnormals), and the noise gain carries the 2^-23 back, so that the
// excitation is the same product (the gains of an excitation stay far above
// 2^-100, where the scaled gain would flush to zero). That keeps two
// multiplies and their latency out of every excited sample. (No multiply-add
// in the low-pass.)
template <int hammer>
struct HammerNoise
{
    std::uint32_t rng;
    float filter;

    explicit HammerNoise (const Voice& v)
        : rng (v.rng), filter ((hammer == Ham::gnista ? v.noiseSpark : v.noiseBellows) * 0x1p23f) {}

    __attribute__ ((always_inline)) inline float next()
    {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        const float w = (float) ((int) (rng & 0xffffffu) - (1 << 23));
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
            v.noiseSpark = filter * 0x1p-23f;
        else if (hammer != Ham::hard)
            v.noiseBellows = filter * 0x1p-23f;
    }
};

// The sparks' draws made ahead (see VoiceMix), carried through a mode loop.
struct SparkDraws
{
    std::uint32_t rng;
    int made, wanted;
    std::int32_t* out;

    explicit SparkDraws (const VoiceMix& mix)
        : rng (mix.sparkRng), made (mix.sparkDrawsMade), wanted (mix.sparkDrawsWanted),
          out (const_cast<std::int32_t*> (mix.sparkDraws)) {}

    __attribute__ ((always_inline)) inline void step()
    {
        if (made < wanted)
            out[made++] = xorshift24 (rng);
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
            const V xv = splat8 (x);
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

} // namespace
} // namespace sm
