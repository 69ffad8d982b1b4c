#include "Voice.h"

#include "Hash.h"
#include "Materials.h"
#include "Simd.h"
#include "Tables.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sm
{
namespace
{
constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 6.28318530717959f;

std::uint32_t mix (std::uint32_t x) { return lowbias32 (x * 0x2c9277b5u + 0xac564b05u); }

// k^1.15 for the chord's partials k = 1..5, made once.
const float partialFall[] = { 0.0f, std::pow (1.0f, 1.15f), std::pow (2.0f, 1.15f), std::pow (3.0f, 1.15f),
                              std::pow (4.0f, 1.15f), std::pow (5.0f, 1.15f) };

// The exponent of the per-sample factor of a resonator that falls by 60 dB
// in t seconds.
float ringExponent (float t, float sampleRate) { return -6.9078f / (t * sampleRate); }
} // namespace

float Voice::uniform()
{
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    return (float) (rng & 0xffffffu) * (1.0f / 16777216.0f);
}

void Voice::makeIdle()
{
    const float rate = sampleRate;
    *this = Voice {};
    sampleRate = rate;
}

void Voice::start (const VoiceStart& s, const SeqPatch& patch, const Kernels& kernels)
{
    const RingPatch& ring = patch.rings[s.smith];
    const float g = s.glow - 0.5f;

    owner = s.smith;
    stamp = s.stamp;
    material = ring.mat;
    hammer = ring.ham;
    note = s.note;
    velocity = s.velocity;
    tone = std::clamp (ring.klang + 0.45f * g, 0.0f, 1.0f);
    bright = std::clamp (ring.ljus + 0.5f * g, 0.0f, 1.0f);
    hammerAmount = patch.hammare;
    rost = patch.rost;
    hardening = patch.hardning;
    pan = ring.pan;
    smithGain = 1.6f * (ring.niva * ring.niva);
    glideTime = 0.4f * (ring.glid * ring.glid);
    hold = s.keyboard ? 0.25f : (s.stepSamples / sampleRate) * (0.6f + 1.4f * ring.klang);
    chordSize = std::clamp (s.chordSize, 0, maxChord);
    std::copy (s.chord, s.chord + chordSize, chord);

    // The strike seed: the note, the smith and the strike's place in the song.
    const auto noteBits = (std::uint32_t) (std::int32_t) (s.note * 13.0);
    seed = (noteBits + 977u * (std::uint32_t) s.smith) ^ (s.key * 0x9E3779B1u);
    rng = mix (seed) | 1u;

    const float f = 440.0f * std::exp2 ((s.note - 69.0f) / 12.0f);
    if (! s.keyboard && s.glide && active && glideTime > 0.001f)
    {
        targetFreq = f;
        glideRate = 1.0f - std::exp (-1.0f / (sampleRate * glideTime));
    }
    else
    {
        buildModes (f, kernels);
        freq = targetFreq = f;
        glideRate = 0.0f;
    }

    excPos = 0;
    const float a = hammerAmount;
    switch (hammer)
    {
        case Ham::hard: excLen = std::max (8, (int) (((1.0f - a) * 0.0006f + 0.0004f) * sampleRate)); break;
        case Ham::mjuk: excLen = std::max (16, (int) (((1.0f - a) * 0.004f + 0.004f) * sampleRate)); break;
        case Ham::gnista: excLen = (int) ((a * 0.03f + 0.02f) * sampleRate); break;
        default: excLen = (int) (hold * sampleRate) + (int) (0.15f * sampleRate); break;
    }
    holdLeft = (int) (hold * sampleRate);
    noiseBellows = noiseSpark = 0.0f;
    dipIn = hardening > 0.001f ? (int) (((1.0f - hardening) * 0.2f + 0.06f) * sampleRate) : -1;
    damp = 1.0f;
    hiss = 0.0f;
    active = true;
    silentRun = 0;
}

void Voice::buildModes (float f0, const Kernels& kernels)
{
    modeCount = 0;
    std::fill (std::begin (ratio), std::end (ratio), 0.0f);
    std::fill (std::begin (radius), std::end (radius), 0.0f);
    std::fill (std::begin (inGain), std::end (inGain), 0.0f);
    std::fill (std::begin (re), std::end (re), 0.0f);
    std::fill (std::begin (im), std::end (im), 0.0f);
    std::fill (std::begin (gainL), std::end (gainL), 0.0f);
    std::fill (std::begin (gainR), std::end (gainR), 0.0f);
    std::fill (std::begin (cosR), std::end (cosR), 0.0f);
    std::fill (std::begin (sinR), std::end (sinR), 0.0f);

    const float nyq = 0.45f * sampleRate;
    const float spread = 0.13f + 0.3f * uniform();   // where the hammer lands
    const float h = hammer == Ham::hard ? 0.15f : hammer == Ham::mjuk ? -0.2f : 0.0f;
    const float b = std::clamp ((velocity - 0.7f) * 0.3f + bright + h, 0.0f, 1.0f);
    const float tilt = 1.6f * (1.0f - b);
    const float t0 = baseT60 (std::clamp (material, 0, 5), tone) * (1.0f - 0.55f * rost);

    // The gains of every mode are worked out together once all are known.
    float rowRatios[modeSlots] {}, weights[modeSlots] {}, panOffsets[modeSlots] {}, decays[modeSlots] {};
    auto addMode = [&] (float storedRatio, float rowRatio, float weight, float t, float panOffset)
    {
        const int m = modeCount++;
        ratio[m] = storedRatio;
        rowRatios[m] = rowRatio;
        weights[m] = weight;
        panOffsets[m] = panOffset;
        t *= 1.0f - 0.35f * b * std::min (1.0f, rowRatio / 8.0f);
        decays[m] = ringExponent (std::max (t, 0.02f), sampleRate);
    };

    // Detune by rust: one draw per row or partial, before the range test.
    auto detune = [&]
    {
        return rost > 0.0f ? 1.0f + (2.0f * uniform() - 1.0f) * 0.03f * rost : 1.0f;
    };

    if (material == Mat::ackord && chordSize > 0)
    {
        for (int i = 0; i < chordSize && modeCount < maxModes; ++i)
        {
            const float cr = std::exp2 ((float) chord[i] / 12.0f);
            const float w = i == 0 ? 1.0f : 0.8f;
            const float o = 0.35f * (float) std::min (i, 2) * 0.6f;
            const float offset = i % 2 == 1 ? o : -o;
            for (int k = 1; k <= 5 && modeCount < maxModes; ++k)
            {
                const float fk = (float) k;
                const float r = (1.0f + 0.0007f * (fk * fk)) * fk * cr;   // a slightly stiff string
                const float d = detune();
                const float f = f0 * r * d;
                if (f < 20.0f || f > nyq)
                    continue;
                addMode (r * d, r, w / partialFall[k], t0 / (1.0f + 0.35f * (fk - 1.0f)), offset);
            }
        }
    }
    else
    {
        const auto& rows = materialModes (material);
        for (int j = 0; j < (int) rows.size() && modeCount < maxModes; ++j)
        {
            const Mode& row = rows[(size_t) j];
            const float d = detune();
            const float f = f0 * row.ratio * d;
            if (f < 20.0f || f > nyq)
                continue;
            const float o = 0.22f * std::min (1.0f, (float) j / 4.0f);
            addMode (row.ratio * d, row.ratio, row.weight, t0 * row.decay, j % 2 == 1 ? o : -o);
        }
    }

    ModeGainRun gains;
    gains.count = modeCount;
    gains.rowRatio = rowRatios;
    gains.weight = weights;
    gains.panOffset = panOffsets;
    gains.decay = decays;
    gains.radius = radius;
    gains.tilt = tilt;
    gains.spread = spread;
    gains.pan = pan;
    gains.inGain = inGain;
    gains.gainL = gainL;
    gains.gainR = gainR;
    kernels.modeGains (gains);

    freq = f0;
    kernels.modeCoefficients (*this);

    float sum = 0.0f;
    for (int m = 0; m < modeCount; ++m)
        sum += inGain[m];
    outGain = levelTrim (material, hammer, note) * smithGain * 0.35f / std::max (std::sqrt (sum), 0.6f);
}

void Voice::updateCoefficients()
{
    const float nyq = 0.45f * sampleRate;
    for (int m = 0; m < modeCount; ++m)
    {
        const float w = twoPi * std::min (freq * ratio[m], nyq) / sampleRate;
        cosR[m] = radius[m] * std::cos (w);
        sinR[m] = radius[m] * std::sin (w);
    }
}

void Voice::harden()
{
    dipIn = 0;
    hardening = std::max (hardening, 0.85f);
}

float Voice::excitation()
{
    const float ph = (float) excPos / (float) excLen;
    float x;
    switch (hammer)
    {
        case Ham::hard:   // a raised-cosine knock with a little noise
            x = 40.0f * (1.0f - std::cos (twoPi * ph)) / (float) excLen
              + 0.25f * (2.0f * uniform() - 1.0f) * (1.0f - ph);
            break;
        case Ham::mjuk:   // a half sine
            x = 40.0f * 1.5708f * std::sin (pi * ph) / (float) excLen;
            break;
        case Ham::gnista: // a filtered noise burst with a click
        {
            const float w = 2.0f * uniform() - 1.0f;
            noiseSpark += (w - noiseSpark) * 0.15f;
            x = 0.9f * (w - noiseSpark) * std::exp (-5.0f * ph);
            if (excPos <= 5)
                x += 0.8f;
            break;
        }
        default:          // a breath of low noise
        {
            const float t = (float) excPos / sampleRate;
            float env = std::min (t / 0.04f, 1.0f);
            if (t > hold)
                env *= std::exp (-(t - hold) / 0.05f);
            const float w = 2.0f * uniform() - 1.0f;
            noiseBellows += (w - noiseBellows) * 0.2f;
            x = 0.06f * noiseBellows * env;
            break;
        }
    }
    ++excPos;
    return x * velocity;
}

void Voice::glideStep()
{
    if (glideRate > 0.0f && ++glideTick >= 32)
    {
        glideTick = 0;
        const float step = 32.0f * glideRate;
        freq = step >= 1.0f ? targetFreq : freq + (targetFreq - freq) * step;
        updateCoefficients();
        if (std::fabs (freq - targetFreq) < 0.01f)
            glideRate = 0.0f;
    }
}

void Voice::dipStep()
{
    if (dipIn == 0)
    {
        // Dipped in water: every mode now dies within ((1 - hardening) 0.25 + 0.03) s.
        damp = std::exp (-1.0f / (((1.0f - hardening) * 0.25f + 0.03f) * sampleRate));
        hiss = hardening * 0.5f * velocity;
        dipIn = -1;
    }
    else if (dipIn > 0)
    {
        --dipIn;
    }
}

void Voice::render (float& L, float& R)
{
    glideStep();
    const float x = excPos < excLen ? excitation() : 0.0f;
    if (holdLeft > -(1 << 30))   // only its sign matters once the hold is over
        --holdLeft;
    dipStep();

    // z <- radius e^{i w} z + inGain x, read out on its imaginary part.
    const f4 xv = splat4 (x);
    const f4 dv = splat4 (damp);
    f4 sumL {}, sumR {}, sumE {};
    for (int m = 0; m < modeCount; m += 4)
    {
        const f4 c = load4 (cosR + m);
        const f4 s = load4 (sinR + m);
        const f4 r = load4 (re + m);
        const f4 i = load4 (im + m);
        const f4 y = c * i + s * r;
        store4 (re + m, (c * r - s * i + load4 (inGain + m) * xv) * dv);
        store4 (im + m, y * dv);
        sumL += load4 (gainL + m) * y;
        sumR += load4 (gainR + m) * y;
        sumE += abs4 (y);
    }
    float left = hsum4 (sumL);
    float right = hsum4 (sumR);
    const float energy = hsum4 (sumE);

    if (hiss > 1e-4f)
    {
        float hl, hr;
        hissStep (hl, hr);
        left += hl;
        right += hr;
    }

    level = 0.999f * level + 0.001f * energy;
    L += outGain * left;
    R += outGain * right;

    if (excPos >= excLen && holdLeft <= 0 && energy < 2e-5f && hiss < 1e-4f)
    {
        if (++silentRun > 256)
        {
            active = false;
            level = 0.0f;
        }
    }
    else
    {
        silentRun = 0;
    }
}

// The steam of the dip, with a rare crackle: what it adds to the voice's
// left and right sums on this sample.
void Voice::hissStep (float& left, float& right)
{
    const float w = 2.0f * uniform() - 1.0f;
    hissLow += (w - hissLow) * 0.55f;
    float s = (w - hissLow) * hiss;
    hiss *= 0.99985f;
    const float crackle = uniform() < 0.004f ? 3.0f : 1.0f;
    s = s * crackle * 0.25f;
    left = (1.0f - pan) * s * 0.7f;
    right = (1.0f + pan) * s * 0.7f;
}

// The hammer's random part of one sample of its excitation: 2u - 1 for the
// hard hammer, the filtered noise for the spark and bellows hammers.
float Voice::exciteNoise()
{
    switch (hammer)
    {
        case Ham::hard: return 2.0f * uniform() - 1.0f;
        case Ham::mjuk: return 0.0f;
        case Ham::gnista:
        {
            const float w = 2.0f * uniform() - 1.0f;
            noiseSpark += (w - noiseSpark) * 0.15f;
            return w - noiseSpark;
        }
        default:
        {
            const float w = 2.0f * uniform() - 1.0f;
            noiseBellows += (w - noiseBellows) * 0.2f;
            return noiseBellows;
        }
    }
}

// Runs the scalar steps (glide, hammer, hold, dip, hiss) of the samples from
// first on, in their per-sample order, for as long as the modes' coefficients
// and damping stay fixed, and describes that stretch for the mode kernel.
// A voice can only fall idle once its quiet count passes 256, so a stretch
// is at most 257 - silentRun long: idleness can only come on its last sample.
int Voice::prepareStretch (int first, int available, bool drawsNoise, VoiceScratch& scratch, ModeRun& run)
{
    int limit = std::min (available, 257 - silentRun);
    const bool exciting = excPos < excLen;
    if (exciting)
        limit = std::min (limit, excLen - excPos);
    run.offset = first;
    run.x = exciting ? scratch.x : nullptr;
    run.hissL = run.hissR = nullptr;
    run.shape = scratch.shape;
    run.noiseGain = scratch.noiseGain;

    // The first sample may retune, dip or start the hiss: step by step.
    glideStep();
    if (exciting)
    {
        scratch.noise[0] = exciteNoise();
        ++excPos;
    }
    if (holdLeft > -(1 << 30))
        --holdLeft;
    dipStep();
    bool hissing = false;
    if (hiss > 1e-4f)
    {
        hissStep (scratch.hissL[0], scratch.hissR[0]);
        hissing = true;
    }
    int quietFrom = excPos >= excLen && holdLeft <= 0 && hiss < 1e-4f ? 0 : -1;

    // The others up to the next glide update or dip.
    if (glideRate > 0.0f)
        limit = std::min (limit, 32 - glideTick);
    if (dipIn >= 0)
        limit = std::min (limit, dipIn + 1);
    int j = 1;
    int drawFrom = limit;
    if (hiss > 1e-4f)
    {
        // The hiss draws after the hammer on every sample: one by one.
        for (; j < limit; ++j)
        {
            if (glideRate > 0.0f)
                ++glideTick;
            if (exciting)
            {
                scratch.noise[j] = exciteNoise();
                ++excPos;
            }
            if (holdLeft > -(1 << 30))
                --holdLeft;
            if (dipIn > 0)
                --dipIn;
            if (hiss > 1e-4f)
                hissStep (scratch.hissL[j], scratch.hissR[j]);
            else
                scratch.hissL[j] = scratch.hissR[j] = 0.0f;
            if (quietFrom < 0 && excPos >= excLen && holdLeft <= 0 && hiss < 1e-4f)
                quietFrom = j;
        }
        hissing = true;
    }
    else if (j < limit)
    {
        // Only the hammer's noise and the counters: all at once.
        const int m = limit - 1;
        if (hissing)   // the hiss died on the first sample
        {
            std::fill (scratch.hissL + 1, scratch.hissL + limit, 0.0f);
            std::fill (scratch.hissR + 1, scratch.hissR + limit, 0.0f);
        }
        if (exciting && drawsNoise && hammer != Ham::mjuk)
            drawFrom = 1;   // the mode kernel draws the rest
        else if (exciting)
            fillNoise (scratch.noise + 1, m);
        if (glideRate > 0.0f)
            glideTick += m;
        if (dipIn > 0)
            dipIn -= m;
        const int hold = holdLeft;
        if (holdLeft > -(1 << 30))
            holdLeft = std::max (holdLeft - m, -(1 << 30));
        if (quietFrom < 0 && hiss < 1e-4f)
        {
            // Sample j ends with the hammer at excPos + j - 1 and the hold at hold - j + 1.
            const int byHammer = exciting ? excLen - excPos : 0;
            quietFrom = std::max (1, std::max (byHammer, hold));
            if (quietFrom >= limit)
                quietFrom = -1;
        }
        excPos += exciting ? m : 0;
        j = limit;
    }
    if (hissing)
    {
        run.hissL = scratch.hissL;
        run.hissR = scratch.hissR;
    }
    run.drawFrom = std::min (drawFrom, j);
    run.n = j;
    run.quietFrom = quietFrom < 0 ? j : quietFrom;
    return j;
}

// The hammer's noise of n samples in a row.
void Voice::fillNoise (float* noise, int n)
{
    switch (hammer)
    {
        case Ham::hard:
            for (int j = 0; j < n; ++j)
                noise[j] = 2.0f * uniform() - 1.0f;
            break;
        case Ham::mjuk:
            break;
        case Ham::gnista:
            for (int j = 0; j < n; ++j)
            {
                const float w = 2.0f * uniform() - 1.0f;
                noiseSpark += (w - noiseSpark) * 0.15f;
                noise[j] = w - noiseSpark;
            }
            break;
        default:
            for (int j = 0; j < n; ++j)
            {
                const float w = 2.0f * uniform() - 1.0f;
                noiseBellows += (w - noiseBellows) * 0.2f;
                noise[j] = noiseBellows;
            }
            break;
    }
}

void Voice::renderRun (VoiceMix& mix, int n, const Kernels& kernels, VoiceScratch& scratch)
{
    for (int i = 0; i < n && active;)
    {
        const int pos = excPos;
        ModeRun run;
        const int len = prepareStretch (i, n - i, kernels.drawsAhead, scratch, run);
        if (run.x != nullptr)
            kernels.excite (*this, { len, pos, run.drawFrom, scratch.noise, scratch.x, scratch.shape, scratch.noiseGain });
        kernels.modes (*this, run, mix);
        if (silentRun > 256)
        {
            active = false;
            level = 0.0f;
            std::fill (std::begin (levelLanes), std::end (levelLanes), 0.0f);
        }
        i += len;
    }
}

} // namespace sm
