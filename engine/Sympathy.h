#pragma once

#include "Fade.h"
#include "Lanes.h"
#include "Mix.h"
#include "Resonator.h"

#include <cstddef>

// Sympathetic strings: four resonators per smith, tuned at each of its
// strikes to the struck note and its 2nd, 3rd and 6th harmonics, that hear
// the whole dry mix and answer in mono, like the drone strings of a sitar.

namespace sm
{

class Sympathy
{
public:
    static constexpr int groups = 4;
    static constexpr int strings = 16;   // resonator k of smith s is string 4 s + k

    void prepare (float newSampleRate)
    {
        sampleRate = newSampleRate;
        fade.prepare (newSampleRate);
    }

    // Silent and untuned.
    void reset();

    // Tunes smith group's strings to MIDI note; klang sets how long they ring.
    // The states are kept, so ringing strings go on ringing.
    void retune (int group, float note, float klang);

    // Samples [0, n) of a run: the strings hear the mix in L and R at level
    // amount and add their answer to both. Below amount 0.001 they neither
    // hear nor answer (once the fade of a switch-off is over, see Fade.h).
    template <class L>
    void process (float* left, float* right, int n, float amount);

    // The same in three parts, for a chain that runs the strings' resonators
    // in one loop with other stages: drive (what the strings hear), then
    // Resonators step by step, then answer (what they add).
    // A chain settles the strings on their switch before each stretch, ends
    // a stretch no later than a fade, and tells them each stretch that they
    // ran (passed).
    static bool on (float amount) { return amount > 0.001f; }
    void settle (float amount) { fade.settle (on (amount)); }
    bool sounding (float amount) const { return fade.fading() || on (amount); }
    const Fade& fading() const { return fade; }
    void passed (int n);
    template <class L>
    void drive (const float* left, const float* right, int n, float amount);
    template <class L>
    class Resonators;
    template <class L>
    void answer (float* left, float* right, int n);

    float cosR (int k) const { return cosines[k]; }
    float sinR (int k) const { return sines[k]; }
    float inGain (int k) const { return inputs[k]; }
    float re (int k) const { return reals[k]; }
    float im (int k) const { return imags[k]; }

private:
    float sampleRate = 48000.0f;
    alignas (32) float cosines[strings] {};
    alignas (32) float sines[strings] {};
    alignas (32) float reals[strings] {};
    alignas (32) float imags[strings] {};
    alignas (32) float inputs[strings] {};
    Fade fade;

    // Per sample of a run: what the strings hear, and the sum of their
    // outputs in lanes (the lanes are summed width samples at a time).
    alignas (32) float heard[maxRun + 8] {};
    alignas (32) float sums[maxLanes * (maxRun + 8)] {};
};

template <class L>
void Sympathy::drive (const float* left, const float* right, int n, float amount)
{
    const float level = fade.fading() ? 0.0f : amount;   // muted while they fade
    for (int j = 0; j < n; j += L::width)
        L::store (heard + j, (L::load (left + j) + L::load (right + j)) * 0.5f * level * 0.6f);
}

// The sixteen strings in registers over a run.
template <class L>
class Sympathy::Resonators
{
public:
    typedef typename L::V V;
    static constexpr int G = strings / L::width;

    __attribute__ ((always_inline)) explicit Resonators (Sympathy& s) : bank (s)
    {
        for (int k = 0; k < G; ++k)
        {
            c[k] = L::load (s.cosines + L::width * k);
            sn[k] = L::load (s.sines + L::width * k);
            g[k] = L::load (s.inputs + L::width * k);
            re[k] = L::load (s.reals + L::width * k);
            im[k] = L::load (s.imags + L::width * k);
        }
    }

    __attribute__ ((always_inline)) void step (int j)
    {
        const V x = L::splat (bank.heard[j]);
        V sum;
        for (int k = 0; k < G; ++k)
        {
            const V y = resonate<L, true, false> (c[k], sn[k], g[k] * x, V {}, re[k], im[k]);
            sum = k == 0 ? y : sum + y;
        }
        L::store (bank.sums + L::width * j, sum);
    }

    __attribute__ ((always_inline)) void store()
    {
        for (int k = 0; k < G; ++k)
        {
            L::store (bank.reals + L::width * k, re[k]);
            L::store (bank.imags + L::width * k, im[k]);
        }
    }

private:
    static constexpr std::size_t groups = G;
    Sympathy& bank;
    V c[groups], sn[groups], g[groups], re[groups], im[groups];
};

template <class L>
void Sympathy::answer (float* left, float* right, int n)
{
    constexpr int W = L::width;
    for (int j = n; j < (n + W - 1) / W * W; ++j)
        L::store (sums + W * j, typename L::V {});
    for (int j = 0; j < n; j += W)
    {
        typename L::V a = 0.8f * L::laneSums (sums + W * j);
        if (fade.fading())
            a = a * fade.gains<L> (j);
        L::storeSome (left + j, L::load (left + j) + a, n - j);
        L::storeSome (right + j, L::load (right + j) + a, n - j);
    }
}

template <class L>
void Sympathy::process (float* left, float* right, int n, float amount)
{
    for (int c0 = 0; c0 < n;)
    {
        settle (amount);
        const int m = fade.fading() ? imin (fade.left(), n - c0) : n - c0;
        if (sounding (amount))
        {
            drive<L> (left + c0, right + c0, m, amount);
            Resonators<L> r (*this);
            for (int j = 0; j < m; ++j)
                r.step (j);
            r.store();
            answer<L> (left + c0, right + c0, m);
            passed (m);
        }
        c0 += m;
    }
}

} // namespace sm
