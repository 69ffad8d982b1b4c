// The baseline path: SSE2 only, and exactly the arithmetic of the per-sample
// code (Voice::render, Voice::excitation and each effect's process), so a run
// renders bit for bit what as many single samples would. The mode loop keeps
// the state of up to seven groups of four modes in locals across the run.

#include "DubEcho.h"
#include "Hearth.h"
#include "Kernels.h"
#include "Limiter.h"
#include "Materials.h"
#include "Room.h"
#include "Simd.h"
#include "Sparks.h"
#include "SubBass.h"
#include "Sympathy.h"
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sm
{
namespace
{
constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 6.28318530717959f;

// Zeroes the first n samples of both mix channels, so that each voice can add into them.
void clearMix (VoiceMix& mix, int n)
{
    std::fill (mix.L, mix.L + n, 0.0f);
    std::fill (mix.R, mix.R + n, 0.0f);
}

void finishMix (VoiceMix&, int) {}

// The mode gains of a struck voice: the row's weight tilted by brightness,
// shaped by where the hammer lands, and panned by constant power.
void modeGains (const ModeGainRun& g)
{
    for (int m = 0; m < g.count; ++m)
    {
        // A brightness tilt over the row ratio, floored at 0.5, times a hammer-position comb that
        // stays between 0.55 and 1. For example, with m = 0 and spread 0.5 the sine is 1, so the
        // comb is 1.
        g.inGain[m] = g.weight[m] * std::pow (std::max (0.5f, g.rowRatio[m]), -g.tilt)
                    * (0.55f + 0.45f * std::fabs (std::sin ((float) (m + 1) * pi * g.spread)));
        const float p = std::clamp (g.pan + g.panOffset[m], -1.0f, 1.0f);
        // These are constant-power gains, so gainL² + gainR² = 1. At p = 0 both are about 0.707,
        // and at p = 1 the left gain is 0.
        g.gainL[m] = std::sqrt ((1.0f - p) / 2.0f);
        g.gainR[m] = std::sqrt ((1.0f + p) / 2.0f);
        // The per-sample radius is exp(decay).
        g.radius[m] = std::exp (g.decay[m]);
    }
}

void modeCoefficients (Voice& v) { v.updateCoefficients(); }

// The hammer's shape, as Voice::excitation computes it.
void excite (const Voice& v, const ExciteRun& e)
{
    for (int j = 0; j < e.n; ++j)
    {
        const int pos = e.pos + j;
        // The phase is the fraction of the excitation length that has passed, 0 at the first
        // sample.
        const float ph = (float) pos / (float) v.excLen;
        float x;
        switch (v.hammer)
        {
            case Ham::hard:
                // A raised-cosine pulse whose area does not depend on excLen, plus noise that
                // fades out linearly over the strike.
                x = 40.0f * (1.0f - std::cos (twoPi * ph)) / (float) v.excLen
                  + 0.25f * e.noise[j] * (1.0f - ph);
                break;
            case Ham::mjuk:
                // A half-sine pulse scaled by 1/excLen.
                x = 40.0f * 1.5708f * std::sin (pi * ph) / (float) v.excLen;
                break;
            case Ham::gnista:
                x = 0.9f * e.noise[j] * std::exp (-5.0f * ph);
                // The first six samples (positions 0 to 5) get a fixed 0.8 click on top of the
                // decaying noise.
                if (pos <= 5)
                    x += 0.8f;
                break;
            default:
            {
                // Noise under a 40 ms linear attack, which decays with a 50 ms time constant once
                // t passes hold.
                const float t = (float) pos / v.sampleRate;
                float env = std::min (t / 0.04f, 1.0f);
                if (t > v.hold)
                    env *= std::exp (-(t - v.hold) / 0.05f);
                x = 0.06f * e.noise[j] * env;
                break;
            }
        }
        e.x[j] = x * v.velocity;
    }
}

// G groups of four modes; without input the excitation term (inGain x 0)
// and without damping the factor 1 are left out, which changes no value.
template <int G, bool input, bool damped>
void modeGroups (Voice& v, const ModeRun& run, VoiceMix& mix)
{
    // The whole mode state is kept in locals for the run and written back only at the end.
    f4 c[G], s[G], g[G], gl[G], gr[G], re[G], im[G];
    for (int k = 0; k < G; ++k)
    {
        c[k] = load4 (v.cosR + 4 * k);
        s[k] = load4 (v.sinR + 4 * k);
        g[k] = load4 (v.inGain + 4 * k);
        gl[k] = load4 (v.gainL + 4 * k);
        gr[k] = load4 (v.gainR + 4 * k);
        re[k] = load4 (v.re + 4 * k);
        im[k] = load4 (v.im + 4 * k);
    }
    const f4 dv = splat4 (v.damp);
    float* L = mix.L + run.offset;
    float* R = mix.R + run.offset;
    float level = v.level;
    int silent = v.silentRun;

    for (int j = 0; j < run.n; ++j)
    {
        f4 sumL {}, sumR {}, sumE {};
        const f4 xv = splat4 (input ? run.x[j] : 0.0f);
        for (int k = 0; k < G; ++k)
        {
            // Multiplies the complex state re + i·im by cos + i·sin; y is the new imaginary part,
            // which is the sample the mode produces.
            const f4 y = c[k] * im[k] + s[k] * re[k];
            f4 r = c[k] * re[k] - s[k] * im[k];
            if (input)
                r = r + g[k] * xv;
            re[k] = damped ? r * dv : r;
            im[k] = damped ? y * dv : y;
            sumL += gl[k] * y;
            sumR += gr[k] * y;
            // The energy is the sum of |y| over every mode, and it drives both the level meter and
            // the silence count.
            sumE += abs4 (y);
        }
        float left = hsum4 (sumL);
        float right = hsum4 (sumR);
        const float energy = hsum4 (sumE);
        if (run.hissL != nullptr)   // zero on samples without hiss, which adds nothing
        {
            left += run.hissL[j];
            right += run.hissR[j];
        }
        // A one-pole smoother with a time constant of about 1000 samples.
        level = 0.999f * level + 0.001f * energy;
        L[j] += v.outGain * left;
        R[j] += v.outGain * right;
        // Counts consecutive quiet samples at or after quietFrom. Any louder sample, or one before
        // quietFrom, resets the count to 0.
        silent = j >= run.quietFrom && energy < 2e-5f ? silent + 1 : 0;
    }

    for (int k = 0; k < G; ++k)
    {
        store4 (v.re + 4 * k, re[k]);
        store4 (v.im + 4 * k, im[k]);
    }
    v.level = level;
    v.silentRun = silent;
}

template <bool input, bool damped>
void modesFor (Voice& v, const ModeRun& run, VoiceMix& mix)
{
    // This is the number of four-mode groups, rounded up: 9 modes give 3 groups. Counts above 24
    // all take the seven-group case.
    switch ((v.modeCount + 3) / 4)
    {
        case 0: modeGroups<0, input, damped> (v, run, mix); break;
        case 1: modeGroups<1, input, damped> (v, run, mix); break;
        case 2: modeGroups<2, input, damped> (v, run, mix); break;
        case 3: modeGroups<3, input, damped> (v, run, mix); break;
        case 4: modeGroups<4, input, damped> (v, run, mix); break;
        case 5: modeGroups<5, input, damped> (v, run, mix); break;
        case 6: modeGroups<6, input, damped> (v, run, mix); break;
        default: modeGroups<7, input, damped> (v, run, mix); break;
    }
}

void modes (Voice& v, const ModeRun& run, VoiceMix& mix)
{
    // These are chosen once per run, so the inner loop carries no branch for them.
    const bool input = run.x != nullptr;
    const bool damped = v.damp != 1.0f;
    if (input)
        damped ? modesFor<true, true> (v, run, mix) : modesFor<true, false> (v, run, mix);
    else
        damped ? modesFor<false, true> (v, run, mix) : modesFor<false, false> (v, run, mix);
}

void sympathy (Sympathy& bank, float* L, float* R, int n, float amount)
{
    for (int j = 0; j < n; ++j)
    {
        // The bank hears the mono mid signal scaled by amount × 0.6, and its answer is added
        // equally to both channels.
        const float answer = bank.process ((L[j] + R[j]) * 0.5f * amount * 0.6f);
        L[j] += answer;
        R[j] += answer;
    }
}

void sub (SubBass& s, float* L, float* R, int n, float amount)
{
    for (int j = 0; j < n; ++j)
        s.process (L[j], R[j], amount);
}

void sparks (Sparks& s, float* L, float* R, int n)
{
    // Stops as soon as no spark is active.
    for (int j = 0; j < n && s.activeCount > 0; ++j)
        s.process (L[j], R[j]);
}

void hearth (Hearth& h, const float* glow, float* L, float* R, int n)
{
    for (int j = 0; j < n; ++j)
    {
        // Glow is set per sample before both channels, which go through the same Hearth one after
        // the other.
        h.setGlow (glow[j]);
        L[j] = h.process (L[j]);
        R[j] = h.process (R[j]);
    }
}

void echo (DubEcho& e, float* L, float* R, int n, float eko, int delay)
{
    for (int j = 0; j < n; ++j)
        e.process (L[j], R[j], eko, delay);
}

void room (Room& r, float* L, float* R, int n, float rum)
{
    // Below 0.001 the room is skipped and the signal passes unchanged.
    if (rum < 0.001f)
        return;
    for (int j = 0; j < n; ++j)
        r.process (L[j], R[j], rum);
}

void output (const float* L, const float* R, const float* volume, float* outL, float* outR, int n)
{
    for (int j = 0; j < n; ++j)
    {
        // Volume is applied before the limiter, so the limiter sees the final level.
        outL[j] = limit (L[j] * volume[j]);
        outR[j] = limit (R[j] * volume[j]);
    }
}

// Each stage over the whole run, as the per-sample chain does sample by sample.
void effects (const EffectRun& fx, VoiceMix& mix, int n)
{
    float* L = mix.L;
    float* R = mix.R;
    // The sympathy bank is skipped below 0.001. The order of the stages below follows the
    // per-sample chain, and reordering them would change the output.
    if (fx.sympati > 0.001f)
        sympathy (fx.sympathy, L, R, n, fx.sympati);
    sub (fx.sub, L, R, n, fx.subLevel);
    sparks (fx.sparks, L, R, n);
    hearth (fx.hearth, fx.glow, L, R, n);
    echo (fx.echo, L, R, n, fx.eko, fx.echoDelay);
    room (fx.room, L, R, n, fx.rum);
    output (L, R, fx.volume, fx.outL, fx.outR, n);
}
} // namespace

// The baseline path's kernel table, in the order Kernels declares its members.
const Kernels baselineKernels = { "baseline (SSE2)", false, clearMix, finishMix, excite, modeGains, modeCoefficients, modes, effects };

} // namespace sm
