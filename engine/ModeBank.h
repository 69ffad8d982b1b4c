#pragma once

#include "Lanes.h"
#include "Mix.h"
#include "Resonator.h"

#include <cstddef>
#include <type_traits>

// The modes of one struck voice: up to 28 decaying complex resonators kept
// as parallel arrays of 32 slots (unused slots stay zero, so they add
// nothing), updated width modes at a time with the whole bank held in
// registers over a stretch of samples.

namespace sm
{

constexpr int maxModes = 28;
constexpr int modeSlots = 32;

// The modes of a strike before their gains are worked out: per mode the
// ratio it sounds at, the ratio of its row (or partial), its weight, its pan
// offset and the exponent of its decay per sample; per strike the
// brightness tilt, where the hammer lands (spread) and the pan.
struct ModeLayout
{
    int count = 0;
    alignas (32) float ratio[modeSlots] {};
    alignas (32) float rowRatio[modeSlots] {};
    alignas (32) float weight[modeSlots] {};
    alignas (32) float panOffset[modeSlots] {};
    alignas (32) float decay[modeSlots] {};
    float tilt = 0.0f;
    float spread = 0.0f;
    float pan = 0.0f;
};

// How loud a bank rings: its level (the smoothed mode energy, which voice
// stealing compares) and how many samples in a row it has been quiet. The
// wide paths keep the level in lanes, scaled by 1000 (u = 0.999 u + E,
// level = u / 1000): one multiply-add per sample.
struct ModeLevel
{
    float level = 0.0f;
    alignas (32) float lanes[maxLanes] {};
    int silentRun = 0;
};

// One stretch of a voice in which its coefficients and damping stay fixed.
struct ModeRun
{
    int n = 0;
    int offset = 0;                 // first sample of the stretch inside the run
    const float* x = nullptr;       // excitation per sample, or null when silent
    const float* hissL = nullptr;   // dip hiss per sample, or null
    const float* hissR = nullptr;
    int quietFrom = 0;              // first sample whose hammer, hold and hiss are over
    // On paths whose mode loop draws the hammer's noise, x is given only up
    // to drawFrom; from there x = shape + noise noiseGain, the noise drawn
    // sample by sample (see Hammer.h).
    int drawFrom = 0;
    const float* shape = nullptr;
    const float* noiseGain = nullptr;
    float outGain = 1.0f;
    float damp = 1.0f;
};

class ModeBank
{
public:
    // No modes: every slot silent.
    void clear();

    // The modes of layout, their states zero.
    template <class L>
    void build (const ModeLayout& layout);

    // The rotations of every mode for the struck frequency freq.
    template <class L>
    void tune (float freq, float sampleRate);

    // The sum of the modes' input gains.
    float inputSum() const;

    // Renders a stretch into mix. On paths whose mode loop draws the
    // hammer's noise, withNoise (f) calls f with the hammer's noise (see
    // Hammer::withNoise) and keeps what it drew.
    template <class L, class WithNoise>
    void render (const ModeRun& run, VoiceMix& mix, ModeLevel& level, WithNoise&& withNoise);

    // Renders two banks over the same stretch, neither of them excited nor
    // hissing, in one loop (on paths whose lane type takes L::voicesAtOnce
    // of 2): the first bank's modes are added before the second's on every
    // sample, as when they render one after the other.
    template <class L>
    static void renderPair (ModeBank& a, const ModeRun& ra, ModeLevel& la, ModeBank& b, const ModeRun& rb, ModeLevel& lb,
                            VoiceMix& mix);

    int count() const { return modes; }
    float ratio (int m) const { return ratios[m]; }
    float radius (int m) const { return radii[m]; }
    float cosR (int m) const { return cosines[m]; }
    float sinR (int m) const { return sines[m]; }
    float inGain (int m) const { return inputs[m]; }
    float re (int m) const { return reals[m]; }
    float im (int m) const { return imags[m]; }
    float gainL (int m) const { return lefts[m]; }
    float gainR (int m) const { return rights[m]; }

private:
    template <class L, class M, int G, int P, bool damped>
    struct Registers;

    template <class L, int G, int P, bool damped, class WithNoise>
    static void renderGroups (ModeBank* const (&banks)[(std::size_t) P], const ModeRun* const (&runs)[(std::size_t) P],
                              ModeLevel* const (&levels)[(std::size_t) P], VoiceMix& mix, WithNoise& withNoise);

    // Calls f with std::integral_constant<int, G>, G the number of groups of
    // L::width slots that hold the first `modes` modes.
    template <class L, class F>
    static void withGroups (int modes, F&& f);

    int modes = 0;
    alignas (64) float ratios[modeSlots] {};
    alignas (32) float radii[modeSlots] {};
    alignas (32) float cosines[modeSlots] {};   // radius cos w
    alignas (32) float sines[modeSlots] {};     // radius sin w
    alignas (32) float inputs[modeSlots] {};
    alignas (32) float reals[modeSlots] {};
    alignas (32) float imags[modeSlots] {};
    alignas (32) float lefts[modeSlots] {};
    alignas (32) float rights[modeSlots] {};
};

// The mode gains of a strike: the row's weight tilted by brightness, shaped
// by where the hammer lands, and panned by constant power; the radius is e
// to the decay. Slots past the last mode get zeros.
template <class L>
void ModeBank::build (const ModeLayout& g)
{
    typedef typename L::V V;
    clear();
    modes = g.count;
    for (int m = 0; m < g.count; m += L::width)
    {
        const auto used = L::index() < g.count - m;
        const V row = L::max (L::load (g.rowRatio + m), L::splat (0.5f));
        const V sine = L::sin (L::toFloat (L::index() + (m + 1)) * pi * g.spread);
        const V in = L::load (g.weight + m) * L::pow (row, -g.tilt) * (0.55f + 0.45f * L::abs (sine));
        const V p = L::min (L::max (g.pan + L::load (g.panOffset + m), L::splat (-1.0f)), L::splat (1.0f));
        L::store (ratios + m, L::load (g.ratio + m));
        L::store (inputs + m, L::select (used, in, V {}));
        L::store (lefts + m, L::select (used, L::sqrt ((1.0f - p) / 2.0f), V {}));
        L::store (rights + m, L::select (used, L::sqrt ((1.0f + p) / 2.0f), V {}));
        L::store (radii + m, L::select (used, L::expExact (L::load (g.decay + m)), V {}));
    }
}

// w = 2 pi min (freq ratio, 0.45 rate) / rate per mode (unused slots have
// radius zero and stay zero).
template <class L>
void ModeBank::tune (float freq, float sampleRate)
{
    typedef typename L::V V;
    const float nyq = 0.45f * sampleRate;
    for (int m = 0; m < modes; m += L::width)
    {
        const V w = twoPi * L::min (freq * L::load (ratios + m), L::splat (nyq)) / sampleRate;
        V s, c;
        L::sincosExact (w, s, c);
        const V r = L::load (radii + m);
        L::store (cosines + m, r * c);
        L::store (sines + m, r * s);
    }
}

// The vectors the mode loop works in: the lane type's own, or the wider ones
// it names (L::Groups), whose sums are folded back to the lane type's width
// every sample.
template <class L>
struct SameGroups : L
{
    static typename L::V widen (typename L::V v) { return v; }
    static typename L::V fold (typename L::V v) { return v; }
};

template <class L, class = void>
struct GroupsOf
{
    typedef SameGroups<L> type;
};

template <class L>
struct GroupsOf<L, std::void_t<typename L::Groups>>
{
    typedef typename L::Groups type;
};

// The modes of P banks in registers, G groups of M::width modes each (bank p
// in groups [p G, p G + G)).
template <class L, class M, int G, int P, bool damped>
struct ModeBank::Registers
{
    typedef typename M::V V;
    static constexpr int groups = G * P;
    static constexpr std::size_t slots = (std::size_t) groups, voices = (std::size_t) P;
    V c[slots], s[slots], g[slots], gl[slots], gr[slots], re[slots], im[slots];
    V d[voices];
    typename L::V levelLanes[voices];

    enum Input { silent, given, drawn };

    // Samples [from, to): without excitation, or (with one bank only) with x
    // given or drawn.
    // The baseline adds each sample of the voice into L and R (its gain times
    // the sum of its lanes) and decays its level; the wide paths add the
    // voices' lanes to the lanes of the voices before them (each voice's gain
    // folded into its pan gains) and keep their levels in lanes.
    template <Input in, class Noise>
    __attribute__ ((always_inline)) void run (int from, int to, const ModeRun& r, VoiceMix& mix, Noise& noise,
                                             SparkDraws& draws, ModeLevel& level)
    {
        static_assert (P == 1 || (in == silent && ! L::perSampleOrder));
        constexpr int W = L::width;
        float* const lanesL = mix.lanesL + W * r.offset;
        float* const lanesR = mix.lanesR + W * r.offset;
        float* const outL = mix.L + r.offset;
        float* const outR = mix.R + r.offset;
        for (int j = from; j < to; ++j)
        {
            if constexpr (L::drawsInModeLoop)
                draws.step();
            V sl, sr, se[voices] {};
            if constexpr (L::perSampleOrder)
                sl = sr = V {};
            else
            {
                sl = M::widen (L::load (lanesL + W * j));
                sr = M::widen (L::load (lanesR + W * j));
            }
            float x = 0.0f;
            if constexpr (in == given)
                x = r.x[j];
            else if constexpr (in == drawn)
                x = r.shape[j] + noise.next() * r.noiseGain[j];
            const V xv = M::splat (x);
#pragma GCC unroll 8
            for (int k = 0; k < groups; ++k)
            {
                const int p = k / G;
                const V y = resonate<L, in != silent, damped> (c[k], s[k], g[k] * xv, d[p], re[k], im[k]);
                sl = sl + gl[k] * y;
                sr = sr + gr[k] * y;
                se[p] = k % G == 0 ? M::abs (y) : se[p] + M::abs (y);
                if (k % G == G - 1 && k + 1 < groups)
                {
                    // As if this voice's sums went to the lanes and the next one's came from them.
                    sl = M::widen (M::fold (sl));
                    sr = M::widen (M::fold (sr));
                }
            }
            for (int p = 0; p < P; ++p)
                L::store (mix.energy[p] + W * j, M::fold (se[p]));
            if constexpr (L::perSampleOrder)
            {
                float left = L::hsum (sl);
                float right = L::hsum (sr);
                if (r.hissL != nullptr)   // zero on samples without hiss, which adds nothing
                {
                    left += r.hissL[j];
                    right += r.hissR[j];
                }
                level.level = 0.999f * level.level + 0.001f * L::hsum (se[0]);
                outL[j] += r.outGain * left;
                outR[j] += r.outGain * right;
            }
            else
            {
                L::store (lanesL + W * j, M::fold (sl));
                L::store (lanesR + W * j, M::fold (sr));
                for (int p = 0; p < P; ++p)
                    levelLanes[p] = levelLanes[p] * 0.999f + M::fold (se[p]);
            }
        }
    }
};

// No noise: samples without a drawn excitation.
struct NoNoise
{
    __attribute__ ((always_inline)) static float next() { return 0.0f; }
};

template <class L, int G, int P, bool damped, class WithNoise>
void ModeBank::renderGroups (ModeBank* const (&banks)[(std::size_t) P], const ModeRun* const (&runs)[(std::size_t) P],
                             ModeLevel* const (&levels)[(std::size_t) P], VoiceMix& mix, WithNoise& withNoise)
{
    static_assert (P <= maxVoicesAtOnce, "VoiceMix keeps the energy of maxVoicesAtOnce voices");
    constexpr int W = L::width;
    // Wider vectors where the lane type has them and there are two groups to
    // join (the slots past the last mode are zeros and stay zeros).
    typedef std::conditional_t<(G >= 2), typename GroupsOf<L>::type, SameGroups<L>> M;
    constexpr int MW = M::width, MG = (G * W + MW - 1) / MW;
    typedef Registers<L, M, MG, P, damped> Bank;
    Bank b;
    const ModeRun& run = *runs[0];
    for (int p = 0; p < P; ++p)
    {
        const ModeBank& bank = *banks[p];
        // The wide paths fold the voice's gain into the pan gains.
        const float og = L::perSampleOrder ? 1.0f : runs[p]->outGain;
        for (int k = 0; k < MG; ++k)
        {
            const int t = p * MG + k;
            b.c[t] = M::load (bank.cosines + MW * k);
            b.s[t] = M::load (bank.sines + MW * k);
            b.g[t] = M::load (bank.inputs + MW * k);
            b.gl[t] = L::perSampleOrder ? M::load (bank.lefts + MW * k) : M::load (bank.lefts + MW * k) * og;
            b.gr[t] = L::perSampleOrder ? M::load (bank.rights + MW * k) : M::load (bank.rights + MW * k) * og;
            b.re[t] = M::load (bank.reals + MW * k);
            b.im[t] = M::load (bank.imags + MW * k);
        }
        b.d[p] = M::splat (runs[p]->damp);
        b.levelLanes[p] = L::load (levels[p]->lanes);
    }
    SparkDraws draws (mix);
    NoNoise none;

    if (run.x == nullptr)
        b.template run<Bank::silent> (0, run.n, run, mix, none, draws, *levels[0]);
    else if constexpr (P == 1)
    {
        b.template run<Bank::given> (0, run.drawFrom, run, mix, none, draws, *levels[0]);
        if constexpr (L::drawsInModeLoop)
            if (run.drawFrom < run.n)
                withNoise ([&] (auto& noise)
                           { b.template run<Bank::drawn> (run.drawFrom, run.n, run, mix, noise, draws, *levels[0]); });
    }

    if constexpr (! L::perSampleOrder)
    {
        draws.store (mix);
        if (run.hissL != nullptr)
            for (int j = 0; j < run.n; ++j)
            {
                mix.lanesL[W * (run.offset + j)] += run.outGain * run.hissL[j];
                mix.lanesR[W * (run.offset + j)] += run.outGain * run.hissR[j];
            }
    }
    for (int p = 0; p < P; ++p)
    {
        ModeBank& bank = *banks[p];
        ModeLevel& level = *levels[p];
        if constexpr (! L::perSampleOrder)
        {
            L::store (level.lanes, b.levelLanes[p]);
            level.level = 0.001f * L::hsum (b.levelLanes[p]);
        }
        for (int k = 0; k < MG; ++k)
        {
            M::store (bank.reals + MW * k, b.re[p * MG + k]);
            M::store (bank.imags + MW * k, b.im[p * MG + k]);
        }

        // Only the quiet samples at the end of the stretch carry the count on.
        int trailing = 0;
        for (int j = run.n - 1; j >= runs[p]->quietFrom && L::hsum (L::load (mix.energy[p] + W * j)) < 2e-5f; --j)
            ++trailing;
        level.silentRun = trailing == run.n ? level.silentRun + run.n : trailing;
    }
}

template <class L, class F>
void ModeBank::withGroups (int modes, F&& f)
{
    constexpr int W = L::width;
    // (at most seven groups of four, or four of eight)
    constexpr int most = (maxModes + W - 1) / W;
    switch ((modes + W - 1) / W)
    {
        case 0: f (std::integral_constant<int, 0> {}); break;
        case 1: f (std::integral_constant<int, 1> {}); break;
        case 2: f (std::integral_constant<int, 2> {}); break;
        case 3: f (std::integral_constant<int, 3> {}); break;
        case 4: f (std::integral_constant<int, 4> {}); break;
        case 5: f (std::integral_constant<int, most < 5 ? most : 5> {}); break;
        case 6: f (std::integral_constant<int, most < 6 ? most : 6> {}); break;
        default: f (std::integral_constant<int, most> {}); break;
    }
}

template <class L, class WithNoise>
void ModeBank::render (const ModeRun& run, VoiceMix& mix, ModeLevel& level, WithNoise&& withNoise)
{
    ModeBank* const banks[1] = { this };
    const ModeRun* const runs[1] = { &run };
    ModeLevel* const levels[1] = { &level };
    const bool damped = run.damp != 1.0f;
    withGroups<L> (modes,
                   [&] (auto g)
                   {
                       constexpr int G = decltype (g)::value;
                       damped ? renderGroups<L, G, 1, true> (banks, runs, levels, mix, withNoise)
                              : renderGroups<L, G, 1, false> (banks, runs, levels, mix, withNoise);
                   });
}

// The pair renders in the groups of the larger bank (the smaller one's extra
// slots are zeros and stay zeros), damped if either is (an undamped voice's
// factor of 1 changes nothing).
template <class L>
void ModeBank::renderPair (ModeBank& a, const ModeRun& ra, ModeLevel& la, ModeBank& b, const ModeRun& rb, ModeLevel& lb,
                           VoiceMix& mix)
{
    static_assert (L::voicesAtOnce == 2);
    ModeBank* const banks[2] = { &a, &b };
    const ModeRun* const runs[2] = { &ra, &rb };
    ModeLevel* const levels[2] = { &la, &lb };
    const bool damped = ra.damp != 1.0f || rb.damp != 1.0f;
    NoNoise none;
    withGroups<L> (imax (a.modes, b.modes),
                   [&] (auto g)
                   {
                       constexpr int G = decltype (g)::value;
                       damped ? renderGroups<L, G, 2, true> (banks, runs, levels, mix, none)
                              : renderGroups<L, G, 2, false> (banks, runs, levels, mix, none);
                   });
}

} // namespace sm
