/*
 * Models a struck voice and each effect stage one sample at a time, so ReferenceTest can render
 * the same material both ways and compare the bits. Each struct is built by copying an engine
 * unit's state through its accessors and is then stepped per sample by render or process. Its
 * fields can be compared with the engine's state afterward. Voice and Sympathy sum in groups of
 * four through f4 and hsum4, and Voice and SparkPool draw from the xorshift Rng. The order of
 * additions and of random draws is therefore part of what must match.
 */
#pragma once

#include "DcBlocker.h"
#include "Declick.h"
#include "DubEcho.h"
#include "Room.h"
#include "Sparks.h"
#include "SubBass.h"
#include "Sympathy.h"
#include "Voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The per-sample reference: a voice and every effect written sample by
// sample, plainly, as the engine's algorithms describe them. The baseline
// path must render bit for bit what this renders (the engine tests compile
// with no multiply-add contraction, like the baseline). Each model starts
// from a copy of an engine unit's state.

namespace sm::reference
{

constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 6.28318530717959f;

// Xorshift generator with shifts 13, 17 and 5. uniform keeps the low 24 bits of the new state and
// scales them by 2^-24, giving values in [0, 1).
struct Rng
{
    std::uint32_t x;

    float uniform()
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return (float) (x & 0xffffffu) * (1.0f / 16777216.0f);
    }
};

// A vector of four floats using the GCC/Clang vector extension; arithmetic on it works lane by
// lane.
typedef float f4 __attribute__ ((vector_size (16)));

inline f4 load4 (const float* p)
{
    f4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}
inline void store4 (float* p, f4 v) { std::memcpy (p, &v, sizeof v); }
inline f4 splat4 (float x) { return f4 { x, x, x, x }; }
// The pairing is fixed as (0+1)+(2+3). Float addition is not associative, so any other order could
// change the last bit.
inline float hsum4 (f4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }
inline f4 abs4 (f4 v) { return f4 { std::fabs (v[0]), std::fabs (v[1]), std::fabs (v[2]), std::fabs (v[3]) }; }

// One voice, sample by sample.
struct Voice
{
    float sampleRate, velocity, hold, pan, hardening;
    int hammer;
    Rng rng;
    bool active;
    int modeCount;
    float ratio[modeSlots], radius[modeSlots], cosR[modeSlots], sinR[modeSlots], inGain[modeSlots], re[modeSlots],
        im[modeSlots], gainL[modeSlots], gainR[modeSlots];
    float outGain, level, freq, targetFreq, glideRate;
    // holdLeft counts down every sample. dipIn counts down to the sample that applies the
    // hardening, then stays at -1.
    int glideTick, excPos, excLen, holdLeft, silentRun, dipIn;
    float noise, damp, hiss, hissLow;   // noise: the spark or bellows hammer's low-pass

    explicit Voice (const sm::Voice& v)
        : sampleRate (v.sampleRate()), velocity (v.velocity()), hold (v.hammer().holdTime()), pan (v.pan()),
          hardening (v.hardening()), hammer (v.hammer().kind()), rng { v.generator() }, active (v.active()),
          modeCount (v.modes().count()), outGain (v.outGain()), level (v.level()), freq (v.freq()),
          targetFreq (v.targetFreq()), glideRate (v.glideRate()), glideTick (v.glideTick()),
          excPos (v.hammer().position()), excLen (v.hammer().length()), holdLeft (v.holdLeft()),
          silentRun (v.silentRun()), dipIn (v.dipIn()), noise (v.hammer().noiseFilter()), damp (v.damp()),
          hiss (v.hiss()), hissLow (v.hissLow())
    {
        const ModeBank& b = v.modes();
        for (int m = 0; m < modeSlots; ++m)
        {
            ratio[m] = b.ratio (m);
            radius[m] = b.radius (m);
            cosR[m] = b.cosR (m);
            sinR[m] = b.sinR (m);
            inGain[m] = b.inGain (m);
            re[m] = b.re (m);
            im[m] = b.im (m);
            gainL[m] = b.gainL (m);
            gainR[m] = b.gainR (m);
        }
    }

    // Zeroing dipIn makes the next render recompute damp and hiss. With hardening at 0.85 and a
    // rate of 48 kHz, damp becomes exp(-1/3240), a time constant of 0.0675 s.
    void harden()
    {
        dipIn = 0;
        hardening = std::max (hardening, 0.85f);
    }

    void updateCoefficients()
    {
        // Mode frequencies are clamped to 0.45 of the rate (21600 Hz at 48 kHz), which keeps each
        // angle below pi.
        const float nyq = 0.45f * sampleRate;
        for (int m = 0; m < modeCount; ++m)
        {
            const float w = twoPi * std::min (freq * ratio[m], nyq) / sampleRate;
            cosR[m] = radius[m] * std::cos (w);
            sinR[m] = radius[m] * std::sin (w);
        }
    }

    float excitation()
    {
        const float ph = (float) excPos / (float) excLen;
        float x;
        switch (hammer)
        {
            case Ham::hard:
                // A raised cosine that sums to about 40 over the pulse whatever excLen is, plus
                // noise that fades as ph nears 1.
                x = 40.0f * (1.0f - std::cos (twoPi * ph)) / (float) excLen + 0.25f * (2.0f * rng.uniform() - 1.0f) * (1.0f - ph);
                break;
            case Ham::mjuk:
                // A half sine. The 1.5708 factor makes its sum over the pulse about 40 as well,
                // matching the hard hammer.
                x = 40.0f * 1.5708f * std::sin (pi * ph) / (float) excLen;
                break;
            case Ham::gnista:
            {
                const float w = 2.0f * rng.uniform() - 1.0f;
                // Subtracting the low-passed noise leaves its high part, which decays to e^-5 by
                // the pulse's end. Samples 0 to 5 also carry a 0.8 offset.
                noise += (w - noise) * 0.15f;
                x = 0.9f * (w - noise) * std::exp (-5.0f * ph);
                if (excPos <= 5)
                    x += 0.8f;
                break;
            }
            default:
            {
                // This hammer is timed in seconds: a 40 ms rise, then, past hold, an exponential
                // fall with a 50 ms time constant, applied to low-passed noise.
                const float t = (float) excPos / sampleRate;
                float env = std::min (t / 0.04f, 1.0f);
                if (t > hold)
                    env *= std::exp (-(t - hold) / 0.05f);
                const float w = 2.0f * rng.uniform() - 1.0f;
                noise += (w - noise) * 0.2f;
                x = 0.06f * noise * env;
                break;
            }
        }
        // excPos advances after the sample, so the pulse lasts exactly excLen samples.
        ++excPos;
        return x * velocity;
    }

    void render (float& L, float& R)
    {
        // Glide updates every 32 samples. A step of 32 × glideRate at or above 1 jumps straight to
        // the target, and the glide ends once freq is within 0.01 Hz of it.
        if (glideRate > 0.0f && ++glideTick >= 32)
        {
            glideTick = 0;
            const float step = 32.0f * glideRate;
            freq = step >= 1.0f ? targetFreq : freq + (targetFreq - freq) * step;
            updateCoefficients();
            if (std::fabs (freq - targetFreq) < 0.01f)
                glideRate = 0.0f;
        }
        const float x = excPos < excLen ? excitation() : 0.0f;
        // The count stops near -2^30 so that a long-held voice never wraps the int.
        if (holdLeft > -(1 << 30))
            --holdLeft;
        // dipIn at 0 applies the hardening once and then becomes -1; positive values count down to
        // it.
        if (dipIn == 0)
        {
            damp = std::exp (-1.0f / (((1.0f - hardening) * 0.25f + 0.03f) * sampleRate));
            hiss = hardening * 0.5f * velocity;
            dipIn = -1;
        }
        else if (dipIn > 0)
            --dipIn;

        const f4 xv = splat4 (x);
        const f4 dv = splat4 (damp);
        f4 sumL {}, sumR {}, sumE {};
        // Modes are stepped four at a time. Each is a complex pair rotated by cosR and sinR, which
        // carry the radius. The excitation enters re, and both parts are scaled by damp. y, the
        // rotated imaginary part before damping, feeds both outputs and the energy sum.
        for (int m = 0; m < modeCount; m += 4)
        {
            const f4 c = load4 (cosR + m), s = load4 (sinR + m), r = load4 (re + m), i = load4 (im + m);
            const f4 y = c * i + s * r;
            store4 (re + m, (c * r - s * i + load4 (inGain + m) * xv) * dv);
            store4 (im + m, y * dv);
            sumL += load4 (gainL + m) * y;
            sumR += load4 (gainR + m) * y;
            sumE += abs4 (y);
        }
        float left = hsum4 (sumL), right = hsum4 (sumR);
        const float energy = hsum4 (sumE);
        // Hiss is high-passed noise that decays by 0.99985 per sample. About one sample in 250 is
        // tripled as a crackle, and the result is panned by (1 - pan) and (1 + pan).
        if (hiss > 1e-4f)
        {
            const float w = 2.0f * rng.uniform() - 1.0f;
            hissLow += (w - hissLow) * 0.55f;
            float s = (w - hissLow) * hiss;
            hiss *= 0.99985f;
            const float crackle = rng.uniform() < 0.004f ? 3.0f : 1.0f;
            s = s * crackle * 0.25f;
            left += (1.0f - pan) * s * 0.7f;
            right += (1.0f + pan) * s * 0.7f;
        }
        // level follows the summed mode magnitude through a one-pole smoother with coefficient
        // 0.001.
        level = 0.999f * level + 0.001f * energy;
        L += outGain * left;
        R += outGain * right;
        // The voice falls idle only after 257 straight samples with the pulse done, hold spent,
        // energy under 2e-5 and hiss gone. The output of that last sample is still added.
        if (excPos >= excLen && holdLeft <= 0 && energy < 2e-5f && hiss < 1e-4f)
        {
            if (++silentRun > 256)
            {
                active = false;
                level = 0.0f;
            }
        }
        else
            silentRun = 0;
    }
};

// The tails of cut voices.
struct Declick
{
    float offL, offR, fall;

    explicit Declick (const sm::Declick& d) : offL (d.left()), offR (d.right()), fall (d.factor()) {}

    void process (float& L, float& R)
    {
        // With both tails at zero the sample is skipped. Tails are zeroed once both fall below
        // 1e-6, which brings this early return into play.
        if (offL == 0.0f && offR == 0.0f)
            return;
        L += offL;
        R += offR;
        offL *= fall;
        offR *= fall;
        if (std::fabs (offL) < 1e-6f && std::fabs (offR) < 1e-6f)
            offL = offR = 0.0f;
    }
};

// A stage's fade-out once switched off: muted input, output falling to zero
// over length samples, then cleared.
struct FadeOut
{
    int left, length;
    bool live;

    explicit FadeOut (const Fade& f) : left (f.left()), length (f.samples()), live (f.sounded()) {}

    // Per sample, with the stage's switch: whether the stage runs.
    bool begin (bool on)
    {
        // A stage that has sounded and is then switched off starts a fade of length samples. One
        // that never sounded simply stops.
        if (live && ! on && left == 0)
            left = length;
        return left > 0 || on;
    }
    bool fading() const { return left > 0; }
    // The gain falls from (length-1)/length to 0, so the last faded sample is silent; a length of
    // 4 gives 3/4, 1/2, 1/4 and 0.
    float gain() const { return (float) (left - 1) / (float) length; }
    // After the sample: true when the fade is over and the stage must clear.
    bool end()
    {
        // left at 0 here means the stage ran because it is on, so it now counts as having sounded.
        if (left == 0)
        {
            live = true;
            return false;
        }
        if (--left > 0)
            return false;
        live = false;
        return true;
    }
};

struct Sympathy
{
    // Sixteen resonators with no per-sample damp factor, unlike Voice.
    float cosR[16], sinR[16], re[16], im[16], inGain[16];
    FadeOut fade;

    explicit Sympathy (const sm::Sympathy& s) : fade (s.fading())
    {
        for (int k = 0; k < 16; ++k)
        {
            cosR[k] = s.cosR (k);
            sinR[k] = s.sinR (k);
            re[k] = s.re (k);
            im[k] = s.im (k);
            inGain[k] = s.inGain (k);
        }
    }

    float process (float in)
    {
        const f4 x = splat4 (in);
        f4 sum {};
        for (int i = 0; i < 16; i += 4)
        {
            const f4 c = load4 (cosR + i), s = load4 (sinR + i), r = load4 (re + i), m = load4 (im + i);
            const f4 y = c * m + s * r;
            store4 (re + i, c * r - s * m + load4 (inGain + i) * x);
            store4 (im + i, y);
            sum += y;
        }
        return 0.8f * hsum4 (sum);
    }

    // Whether the strings run, hearing L and R at sympati; if so, a is what
    // they add to both channels.
    bool answer (float L, float R, float sympati, float& a)
    {
        if (! fade.begin (sympati > 0.001f))
            return false;
        // During a fade the strings get no input and only ring out, scaled by the fade gain. Their
        // state is cleared when the fade ends.
        const float amount = fade.fading() ? 0.0f : sympati;
        a = process ((L + R) * 0.5f * amount * 0.6f);
        if (fade.fading())
            a = a * fade.gain();
        if (fade.end())
            for (int k = 0; k < 16; ++k)
                re[k] = im[k] = 0.0f;
        return true;
    }
};

struct Sub
{
    double phase, sampleRate;
    float env, level, ramp, decay, freq, target;

    Sub (const SubBass& s, double rate)
        : phase (s.phase()), sampleRate (rate), env (s.env()), level (s.amplitude()), ramp (s.rampRate()),
          decay (s.decay()), freq (s.freq()), target (s.target()) {}

    // on: whether the sub runs in this run (its level at the run's start).
    void process (float& L, float& R, bool on, float amount)
    {
        // on is fixed for the whole run, so within a run the sub stops only when env falls to
        // 1e-5.
        if (! (on && env > 1e-5f))
            return;
        // freq moves 0.2% of the way to target each sample. phase is kept as a double and wrapped
        // at 1.
        freq += (target - freq) * 0.002f;
        phase += freq / sampleRate;
        if (phase >= 1.0)
            phase -= 1.0;
        level += (env - level) * ramp;
        const float s = (float) std::sin (6.283185307179586 * phase) * level * amount * 0.5f;
        L += s;
        R += s;
        env *= decay;
    }
};

struct SparkPool
{
    SparkPing pings[Sparks::capacity];
    Rng rng;
    int activeCount;

    explicit SparkPool (const Sparks& s) : rng { s.generator() }, activeCount (s.activeCount())
    {
        for (int k = 0; k < Sparks::capacity; ++k)
            pings[k] = s.ping (k);
    }

    void process (float& L, float& R)
    {
        if (activeCount == 0)
            return;
        for (auto& p : pings)
        {
            if (! p.active)
                continue;
            // A delayed ping only counts down. Pings draw from the one shared generator in array
            // order, so that order is part of the result.
            if (p.delay > 0)
            {
                --p.delay;
                continue;
            }
            // The envelope falls to e^-5 over the ping's length, and the sound is 30% noise and
            // 70% sine.
            const float env = std::exp (-5.0f * (float) p.pos / (float) p.length);
            const float osc = std::sin ((float) p.pos * p.omega);
            const float w = 2.0f * rng.uniform() - 1.0f;
            const float s = (0.3f * w + 0.7f * osc) * env * p.amp;
            L += (1.0f - p.pan) * s * 0.6f;
            R += (1.0f + p.pan) * s * 0.6f;
            if (++p.pos >= p.length)
            {
                p.active = false;
                --activeCount;
            }
        }
    }
};

inline float hearth (float x, float g)
{
    // wet is 0 up to g = 0.25 and climbs by 1.3 per unit of g, reaching 0.975 at g = 1. For
    // example, g = 0.5 gives a drive of 2.25 and wet of 0.325. sat is scaled so that an input of 1
    // maps to 0.5.
    const float drive = 1.0f + 5.0f * (g * g);
    const float wet = std::clamp ((g - 0.25f) * 1.3f, 0.0f, 1.0f);
    if (wet <= 0.0f)
        return x;
    const float sat = 0.5f * std::tanh (0.5f * drive * x) / std::tanh (0.5f * drive);
    return x + (sat - x) * wet;
}

struct Echo
{
    std::vector<float> lineL, lineR;
    int write;
    float lowL, lowR, slowL, slowR;
    FadeOut fade;

    explicit Echo (const DubEcho& e)
        : lineL (e.line (0), e.line (0) + e.length()), lineR (e.line (1), e.line (1) + e.length()), write (e.writeIndex()),
          lowL (e.lowPass (0)), lowR (e.lowPass (1)), slowL (e.slowPass (0)), slowR (e.slowPass (1)), fade (e.fading()) {}

    void process (float& L, float& R, float eko, int d)
    {
        const int n = (int) lineL.size();
        // While the stage is off, each write slot is zeroed and passed over, so the line empties
        // as it goes.
        if (! fade.begin (! (eko < 0.001f)))
        {
            lineL[(size_t) write] = lineR[(size_t) write] = 0.0f;
            write = (write + 1) % n;
            return;
        }
        // The tap lies d samples behind the write index, wrapped around the line, so d must stay
        // below the line length.
        int r = write - d;
        if (r < 0)
            r += n;
        const float tapL = lineL[(size_t) r], tapR = lineR[(size_t) r];
        lowL += (tapL - lowL) * 0.28f;
        lowR += (tapR - lowR) * 0.28f;
        slowL += (lowL - slowL) * 0.024f;
        slowR += (lowR - slowR) * 0.024f;
        // The fast low-pass minus the slow one band-limits the feedback, and tanh bounds it. Each
        // line is fed from the other channel, so the echo crosses sides.
        const float fbL = std::tanh (1.2f * (lowL - slowL));
        const float fbR = std::tanh (1.2f * (lowR - slowR));
        const float send = fade.fading() ? 0.0f : 0.6f * eko;
        // With eko at 1 the feedback is 0.75 and the send is 0.6.
        const float feedback = 0.3f + 0.45f * eko;
        lineL[(size_t) write] = send * R + feedback * fbR;
        lineR[(size_t) write] = send * L + feedback * fbL;
        write = (write + 1) % n;
        float heardL = tapL, heardR = tapR;
        if (fade.fading())
        {
            heardL = heardL * fade.gain();
            heardR = heardR * fade.gain();
        }
        L += 0.8f * heardL;
        R += 0.8f * heardR;
        if (fade.end())
        {
            std::fill (lineL.begin(), lineL.end(), 0.0f);
            std::fill (lineR.begin(), lineR.end(), 0.0f);
            lowL = lowR = slowL = slowR = 0.0f;
        }
    }
};

struct RoomLines
{
    std::vector<float> line[Room::lines];
    int pos[Room::lines];
    float damp[Room::lines];

    explicit RoomLines (const Room& r)
    {
        for (int k = 0; k < Room::lines; ++k)
        {
            line[k].assign (r.lineAt (k), r.lineAt (k) + r.length (k));
            pos[k] = r.position (k);
            damp[k] = r.damping (k);
        }
    }

    // on: whether the room runs in this run (its level at the run's start).
    void process (float& L, float& R, bool on, float rum)
    {
        if (! on)
            return;
        const float t0 = line[0][(size_t) pos[0]], t1 = line[1][(size_t) pos[1]], t2 = line[2][(size_t) pos[2]],
                    t3 = line[3][(size_t) pos[3]];
        const float in = (L + R) * 0.5f;
        const float g = 0.72f + 0.2f * rum;
        // The four taps are mixed by a 4×4 matrix of ±1 entries halved; its rows are orthogonal
        // and of unit length.
        const float m[4] = { (t0 + t1 + t2 + t3) / 2.0f, (t0 - t1 + t2 - t3) / 2.0f, (t0 + t1 - t2 - t3) / 2.0f,
                             (t0 - t1 - t2 + t3) / 2.0f };
        for (int k = 0; k < Room::lines; ++k)
        {
            // Each line low-passes its mixed tap (0.45 per sample), scales it by g, which runs
            // from 0.72 to 0.92, and adds the mono input.
            damp[k] += (m[k] - damp[k]) * 0.45f;
            line[k][(size_t) pos[k]] = damp[k] * g + in;
            if (++pos[k] >= (int) line[k].size())
                pos[k] = 0;
        }
        L += (t0 + t2) * 0.45f * rum;
        R += (t1 + t3) * 0.45f * rum;
    }
};

struct DcBlock
{
    float pole, inL, inR, outL, outR;

    explicit DcBlock (const DcBlocker& d)
        : pole (d.factor()), inL (d.input (0)), inR (d.input (1)), outL (d.output (0)), outR (d.output (1)) {}

    void process (float& L, float& R)
    {
        // First-order DC blocker: the input minus the previous input, plus pole times the previous
        // output.
        outL = (L - inL) + pole * outL;
        inL = L;
        L = outL;
        outR = (R - inR) + pole * outR;
        inR = R;
        R = outR;
    }
};

inline float limit (float x)
{
    const float a = std::fabs (x);
    // Below 0.9 the sample passes unchanged. Above it, the sample is bent toward 1: a peak of 1.0
    // comes out as 0.9 + 0.1·tanh(0.4), about 0.938. NaN also passes, because the comparison
    // fails.
    if (! (a > 0.9f))
        return x;
    const float y = 0.9f + 0.1f * std::tanh (4.0f * (a - 0.9f));
    return x < 0.0f ? -y : y;
}

} // namespace sm::reference
