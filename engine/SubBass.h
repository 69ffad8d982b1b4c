#pragma once

#include "Lanes.h"
#include "Mix.h"

// A clean sine sub bass that follows the first smith: each of its strikes
// retriggers it one or more octaves down into 35..70 Hz, gliding when the
// previous note still sounds. Its amplitude follows the envelope through a
// one-pole of about a millisecond, so that a retrigger, which sets the
// envelope to the new velocity while the sine keeps its phase, does not
// click.

namespace sm
{

class SubBass
{
public:
    void prepare (double newSampleRate);

    // Silent at 55 Hz (the decay is kept).
    void reset();

    // klang is the first smith's own: it sets a 0.12 to 0.82 s decay.
    void retrigger (float note, float velocity, float klang);

    // Adds samples [0, n) of a run at the levels amount (0..1, per sample)
    // to both channels. When the run starts below level 0.001 the sub stands
    // still for the run, its envelope included.
    static bool on (const float* amount) { return amount[0] > 0.001f; }
    template <class L>
    void process (float* left, float* right, int n, const float* amount);

    // The same in two parts, for a chain that runs the sub's phase and
    // envelope in one loop with other stages: Oscillator step by step, then
    // add.
    template <class L>
    class Oscillator;
    template <class L>
    void add (float* left, float* right, const float* amount);

    double phase() const { return turns; }
    float env() const { return envelope; }
    float amplitude() const { return level; }
    float rampRate() const { return ramp; }
    float decay() const { return factor; }
    float freq() const { return frequency; }
    float target() const { return goal; }

private:
    double sampleRate = 48000.0;
    double turns = 0.0;        // 0..1
    float envelope = 0.0f;
    float level = 0.0f;        // the amplitude heard, following the envelope
    float ramp = 0.0206f;      // per-sample coefficient of that one-pole
    float factor = 0.999f;     // per-sample envelope factor
    float frequency = 55.0f;
    float goal = 55.0f;

    // The phase and amplitude of the sounding samples of a run, from its
    // first (the envelope only falls, so they are a prefix).
    int sounding = 0;
    alignas (32) double phases[maxRun + 8] {};
    alignas (32) float envelopes[maxRun + 8] {};
};

// The phase, glide, envelope and amplitude sample by sample. The glide and
// the amplitude round as the per-sample reference on every path (no
// multiply-add), since where the glide comes to rest sets the sub's pitch
// for as long as it sounds; a frequency that stands still keeps its phase
// step from the stretch's start.
template <class L>
class SubBass::Oscillator
{
public:
    __attribute__ ((always_inline)) Oscillator (SubBass& s, const float* amount)
        : sub (s), on (SubBass::on (amount)), phase (s.turns), rate (s.sampleRate), env (s.envelope), level (s.level),
          freq (s.frequency), goal (s.goal), factor (s.factor), ramp (s.ramp)
    {
        float rest = (goal - freq) * 0.002f;
        __asm__ ("" : "+x" (rest));
        gliding = freq + rest != freq;
        increment = freq / rate;
    }

    __attribute__ ((always_inline)) void step()
    {
        if (! (on && env > 1e-5f))
            return;
        if (gliding)
        {
            float glide = (goal - freq) * 0.002f;
            __asm__ ("" : "+x" (glide));
            freq += glide;
            increment = freq / rate;
        }
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        float move = (env - level) * ramp;
        __asm__ ("" : "+x" (move));
        level += move;
        sub.phases[count] = phase;
        sub.envelopes[count] = level;
        env *= factor;
        ++count;
    }

    __attribute__ ((always_inline)) void store()
    {
        sub.turns = phase;
        sub.envelope = env;
        sub.level = level;
        sub.frequency = freq;
        sub.sounding = count;
    }

private:
    SubBass& sub;
    bool on, gliding;
    double phase, increment, rate;
    float env, level, freq, goal, factor, ramp;
    int count = 0;
};

template <class L>
void SubBass::add (float* left, float* right, const float* amount)
{
    constexpr int W = L::width;
    const int m = sounding;
    for (int j = m; j < (m + W - 1) / W * W; ++j)
    {
        phases[j] = 0.0;
        envelopes[j] = 0.0f;
    }
    for (int j = 0; j < m; j += W)
    {
        const typename L::V s = L::sinOfTurns (phases + j) * L::load (envelopes + j) * L::load (amount + j) * 0.5f;
        L::storeSome (left + j, L::load (left + j) + s, m - j);
        L::storeSome (right + j, L::load (right + j) + s, m - j);
    }
}

template <class L>
void SubBass::process (float* left, float* right, int n, const float* amount)
{
    Oscillator<L> o (*this, amount);
    for (int j = 0; j < n; ++j)
        o.step();
    o.store();
    add<L> (left, right, amount);
}

} // namespace sm
