#include "Voice.h"

#include "Hash.h"
#include "Materials.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sm
{
namespace
{
std::uint32_t mix (std::uint32_t x) { return lowbias32 (x * 0x2c9277b5u + 0xac564b05u); }

// k^1.15 for the chord's partials k = 1..5, made once.
const float partialFall[] = { 0.0f, std::pow (1.0f, 1.15f), std::pow (2.0f, 1.15f), std::pow (3.0f, 1.15f),
                              std::pow (4.0f, 1.15f), std::pow (5.0f, 1.15f) };

// The exponent of the per-sample factor of a resonator that falls by 60 dB
// in t seconds.
float ringExponent (float t, float sampleRate) { return -6.9078f / (t * sampleRate); }

// Until the hold is over only its sign matters; it stops counting there.
constexpr int holdFloor = -(1 << 30);
} // namespace

void Voice::prepare (float newRate) { rate = newRate; }

void Voice::reset()
{
    const float keep = rate;
    *this = Voice {};
    rate = keep;
}

Cut Voice::start (const VoiceStart& s, const SeqPatch& patch, const Kernels& kernels)
{
    Cut cut;
    const RingPatch& ring = patch.rings[s.smith];
    const float g = s.glow - 0.5f;

    smith = s.smith;
    strikeStamp = s.stamp;
    metal = ring.mat;
    struck = s.note;
    strength = s.velocity;
    tone = std::clamp (ring.klang + 0.45f * g, 0.0f, 1.0f);
    bright = std::clamp (ring.ljus + 0.5f * g, 0.0f, 1.0f);
    rost = patch.rost;
    hardness = patch.hardning;
    position = ring.pan;
    smithGain = 1.6f * (ring.niva * ring.niva);
    glideTime = glideSeconds (ring.glid);
    hold = s.keyboard ? 0.25f : (s.stepSamples / rate) * (0.6f + 1.4f * ring.klang);
    chordSize = std::clamp (s.chordSize, 0, maxChord);
    std::copy (s.chord, s.chord + chordSize, chord);
    blow.start (ring.ham, patch.hammare, hold, strength, rate);

    // The strike seed: the note, the smith and the strike's place in the song.
    const auto noteBits = (std::uint32_t) (std::int32_t) (s.note * 13.0);
    strikeSeed = (noteBits + 977u * (std::uint32_t) s.smith) ^ (s.key * 0x9E3779B1u);
    rng.state = mix (strikeSeed) | 1u;

    const float f = 440.0f * std::exp2 ((s.note - 69.0f) / 12.0f);
    if (! s.keyboard && s.glide && on && glideTime > 0.001f)
    {
        target = f;
        glide = 1.0f - std::exp (-1.0f / (rate * glideTime));
    }
    else
    {
        if (on)
            cut = lastOutput();
        buildModes (f, kernels);
        frequency = target = f;
        glide = 0.0f;
    }

    holding = (int) (hold * rate);
    dipCount = hardness > 0.001f ? (int) (((1.0f - hardness) * 0.2f + 0.06f) * rate) : -1;
    damping = 1.0f;
    steam = 0.0f;
    on = true;
    loudness.silentRun = 0;
    return cut;
}

// The modes' outputs of the last rendered sample, as the voice mixed them
// (its steam left out).
Cut Voice::lastOutput() const
{
    float left = 0.0f, right = 0.0f;
    for (int m = 0; m < bank.count(); ++m)
    {
        left += bank.gainL (m) * bank.im (m);
        right += bank.gainR (m) * bank.im (m);
    }
    return { gain * left, gain * right };
}

void Voice::buildModes (float f0, const Kernels& kernels)
{
    const int hammer = blow.kind();
    const float nyq = 0.45f * rate;
    ModeLayout layout;
    layout.spread = 0.13f + 0.3f * rng.uniform();   // where the hammer lands
    const float h = hammer == Ham::hard ? 0.15f : hammer == Ham::mjuk ? -0.2f : 0.0f;
    const float b = std::clamp ((strength - 0.7f) * 0.3f + bright + h, 0.0f, 1.0f);
    layout.tilt = 1.6f * (1.0f - b);
    layout.pan = position;
    const float t0 = baseT60 (std::clamp (metal, 0, 5), tone) * (1.0f - 0.55f * rost);

    auto addMode = [&] (float ratio, float rowRatio, float weight, float t, float panOffset)
    {
        const int m = layout.count++;
        layout.ratio[m] = ratio;
        layout.rowRatio[m] = rowRatio;
        layout.weight[m] = weight;
        layout.panOffset[m] = panOffset;
        t *= 1.0f - 0.35f * b * std::min (1.0f, rowRatio / 8.0f);
        layout.decay[m] = ringExponent (std::max (t, 0.02f), rate);
    };

    // Detune by rust: one draw per row or partial, before the range test.
    auto detune = [&] { return rost > 0.0f ? 1.0f + (2.0f * rng.uniform() - 1.0f) * 0.03f * rost : 1.0f; };

    if (metal == Mat::ackord && chordSize > 0)
    {
        for (int i = 0; i < chordSize && layout.count < maxModes; ++i)
        {
            const float cr = std::exp2 ((float) chord[i] / 12.0f);
            const float w = i == 0 ? 1.0f : 0.8f;
            const float o = 0.35f * (float) std::min (i, 2) * 0.6f;
            const float offset = i % 2 == 1 ? o : -o;
            for (int k = 1; k <= 5 && layout.count < maxModes; ++k)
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
        const auto& rows = materialModes (metal);
        for (int j = 0; j < (int) rows.size() && layout.count < maxModes; ++j)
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

    kernels.build (bank, layout);
    kernels.tune (bank, f0, rate);
    gain = levelTrim (metal, hammer, struck) * smithGain * 0.35f / std::max (std::sqrt (bank.inputSum()), 0.6f);
}

void Voice::harden()
{
    dipCount = 0;
    hardness = std::max (hardness, 0.85f);
}

void Voice::levelToLanes()
{
    std::fill (std::begin (loudness.lanes), std::end (loudness.lanes), 0.0f);
    loudness.lanes[0] = 1000.0f * loudness.level;
}

void Voice::glideStep()
{
    if (glide > 0.0f && ++tick >= 32)
    {
        tick = 0;
        const float step = 32.0f * glide;
        frequency = step >= 1.0f ? target : frequency + (target - frequency) * step;
        bank.tune<Narrow> (frequency, rate);
        if (std::fabs (frequency - target) < 0.01f)
            glide = 0.0f;
    }
}

void Voice::dipStep()
{
    if (dipCount == 0)
    {
        // Dipped in water: every mode now dies within ((1 - hardening) 0.25 + 0.03) s.
        damping = std::exp (-1.0f / (((1.0f - hardness) * 0.25f + 0.03f) * rate));
        steam = hardness * 0.5f * strength;
        dipCount = -1;
    }
    else if (dipCount > 0)
    {
        --dipCount;
    }
}

// The steam of the dip, with a rare crackle: what it adds to the voice's
// left and right sums on this sample.
void Voice::hissStep (float& left, float& right)
{
    const float w = 2.0f * rng.uniform() - 1.0f;
    steamLow += (w - steamLow) * 0.55f;
    float s = (w - steamLow) * steam;
    steam *= 0.99985f;
    const float crackle = rng.uniform() < 0.004f ? 3.0f : 1.0f;
    s = s * crackle * 0.25f;
    left = (1.0f - position) * s * 0.7f;
    right = (1.0f + position) * s * 0.7f;
}

// One draw of the hammer's noise.
float Voice::drawNoise()
{
    float x = 0.0f;
    blow.withNoise<false> (rng,
                           [&] (auto noise)
                           {
                               x = noise.next();
                               noise.store (blow, rng);
                           });
    return x;
}

void Voice::stopIfSilent()
{
    if (loudness.silentRun > 256)
    {
        on = false;
        loudness.level = 0.0f;
        std::fill (std::begin (loudness.lanes), std::end (loudness.lanes), 0.0f);
    }
}

// Runs the scalar steps (glide, hammer, hold, dip, hiss) of the samples from
// first on, in their per-sample order, for as long as the modes' coefficients
// and damping stay fixed, and describes that stretch for the mode loop.
// A voice can only fall idle once its quiet count passes 256, so a stretch
// is at most 257 - silentRun long: idleness can only come on its last sample.
int Voice::prepareStretch (int first, int available, bool drawsInModeLoop, VoiceScratch& scratch, ModeRun& run)
{
    int limit = std::min (available, 257 - loudness.silentRun);
    const bool exciting = blow.sounding();
    if (exciting)
        limit = std::min (limit, blow.left());
    run.offset = first;
    run.x = exciting ? scratch.x : nullptr;
    run.hissL = run.hissR = nullptr;
    run.shape = scratch.shape;
    run.noiseGain = scratch.noiseGain;
    run.outGain = gain;

    // The first sample may retune, dip or start the hiss: step by step
    // (most voices neither glide nor dip, so the calls are skipped here).
    if (glide > 0.0f)
        glideStep();
    if (exciting)
    {
        scratch.noise[0] = drawNoise();
        blow.advance (1);
    }
    if (holding > holdFloor)
        --holding;
    if (dipCount >= 0)
        dipStep();
    run.damp = damping;
    bool hissing = false;
    if (steam > 1e-4f)
    {
        hissStep (scratch.hissL[0], scratch.hissR[0]);
        hissing = true;
    }
    int quietFrom = ! blow.sounding() && holding <= 0 && steam < 1e-4f ? 0 : -1;

    // The others up to the next glide update or dip.
    if (glide > 0.0f)
        limit = std::min (limit, 32 - tick);
    if (dipCount >= 0)
        limit = std::min (limit, dipCount + 1);
    int j = 1;
    int drawFrom = limit;
    if (steam > 1e-4f)
    {
        // The hiss draws after the hammer on every sample: one by one.
        for (; j < limit; ++j)
        {
            if (glide > 0.0f)
                ++tick;
            if (exciting)
            {
                scratch.noise[j] = drawNoise();
                blow.advance (1);
            }
            if (holding > holdFloor)
                --holding;
            if (dipCount > 0)
                --dipCount;
            if (steam > 1e-4f)
                hissStep (scratch.hissL[j], scratch.hissR[j]);
            else
                scratch.hissL[j] = scratch.hissR[j] = 0.0f;
            if (quietFrom < 0 && ! blow.sounding() && holding <= 0 && steam < 1e-4f)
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
        const int pos = blow.position();
        if (exciting && drawsInModeLoop && blow.kind() != Ham::mjuk)
            drawFrom = 1;   // the mode loop draws the rest
        else if (exciting)
            blow.withNoise<false> (rng,
                                   [&] (auto noise)
                                   {
                                       for (int k = 1; k < limit; ++k)
                                           scratch.noise[k] = noise.next();
                                       noise.store (blow, rng);
                                   });
        if (glide > 0.0f)
            tick += m;
        if (dipCount > 0)
            dipCount -= m;
        const int held = holding;
        if (holding > holdFloor)
            holding = std::max (holding - m, holdFloor);
        if (quietFrom < 0 && steam < 1e-4f)
        {
            // Sample j ends with the hammer at pos + j - 1 and the hold at held - j + 1.
            const int byHammer = exciting ? blow.length() - pos : 0;
            quietFrom = std::max (1, std::max (byHammer, held));
            if (quietFrom >= limit)
                quietFrom = -1;
        }
        if (exciting)
            blow.advance (m);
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

} // namespace sm
