#pragma once

#include "Lanes.h"
#include "Mix.h"

// A clean sine sub bass that follows the first smith: each of its strikes
// retriggers it one or more octaves down into 35..70 Hz, gliding when the
// previous note still sounds.

namespace sm
{

class SubBass
{
public:
    void prepare (double newSampleRate) { sampleRate = newSampleRate; }

    // Silent at 55 Hz (the decay is kept).
    void reset();

    // klang is the first smith's own: it sets a 0.12 to 0.82 s decay.
    void retrigger (float note, float velocity, float klang);

    // Adds samples [0, n) of a run at level amount (0..1) to both channels.
    // Below amount 0.001 the sub stands still, its envelope included.
    template <class L>
    void process (float* left, float* right, int n, float amount);

    // The same in two parts, for a chain that runs the sub's phase and
    // envelope in one loop with other stages: Oscillator step by step, then
    // add.
    template <class L>
    class Oscillator;
    template <class L>
    void add (float* left, float* right, float amount);

    double phase() const { return turns; }
    float env() const { return envelope; }
    float decay() const { return factor; }
    float freq() const { return frequency; }
    float target() const { return goal; }

private:
    double sampleRate = 48000.0;
    double turns = 0.0;        // 0..1
    float envelope = 0.0f;
    float factor = 0.999f;     // per-sample envelope factor
    float frequency = 55.0f;
    float goal = 55.0f;

    // The phase and envelope of the sounding samples of a run, from its
    // first (the envelope only falls, so they are a prefix).
    int sounding = 0;
    alignas (32) double phases[maxRun + 8] {};
    alignas (32) float envelopes[maxRun + 8] {};
};

// The phase, glide and envelope sample by sample. The glide rounds as the
// per-sample reference on every path (no multiply-add), since where it comes
// to rest sets the sub's pitch for as long as it sounds; a frequency that
// stands still keeps its phase step from the stretch's start.
template <class L>
class SubBass::Oscillator
{
public:
    __attribute__ ((always_inline)) Oscillator (SubBass& s, float amount)
        : sub (s), on (amount > 0.001f), phase (s.turns), rate (s.sampleRate), env (s.envelope), freq (s.frequency),
          goal (s.goal), factor (s.factor)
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
        sub.phases[count] = phase;
        sub.envelopes[count] = env;
        env *= factor;
        ++count;
    }

    __attribute__ ((always_inline)) void store()
    {
        sub.turns = phase;
        sub.envelope = env;
        sub.frequency = freq;
        sub.sounding = count;
    }

private:
    SubBass& sub;
    bool on, gliding;
    double phase, increment, rate;
    float env, freq, goal, factor;
    int count = 0;
};

template <class L>
void SubBass::add (float* left, float* right, float amount)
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
        const typename L::V s = L::sinOfTurns (phases + j) * L::load (envelopes + j) * amount * 0.5f;
        L::storeSome (left + j, L::load (left + j) + s, m - j);
        L::storeSome (right + j, L::load (right + j) + s, m - j);
    }
}

template <class L>
void SubBass::process (float* left, float* right, int n, float amount)
{
    Oscillator<L> o (*this, amount);
    for (int j = 0; j < n; ++j)
        o.step();
    o.store();
    add<L> (left, right, amount);
}

} // namespace sm
