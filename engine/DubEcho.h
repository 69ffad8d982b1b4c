#pragma once

#include "Fade.h"
#include "Lanes.h"
#include "Mix.h"

// The ping-pong dub echo: two lines that feed each other crosswise through
// a soft-clipping band-pass, so a sound on the left answers on the right,
// then on the left, darker and thinner each time. Tempo-synced by the caller.

namespace sm
{

class DubEcho
{
public:
    // Line length in samples for a sample rate: just over two seconds.
    static int lineLength (double sampleRate);

    // Delay in samples for an echo time index at a tempo, clamped to the line.
    static int delaySamples (int ekotid, double bpm, double sampleRate, int lineLength);

    // Two lines of length samples each, owned by the caller.
    void prepare (float* left, float* right, int length, double sampleRate = 48000.0);

    // Zeroes the lines, the write index and the filters.
    void reset();

    // Samples [0, n) of a run with a delay of d samples: adds the taps to
    // left and right and feeds the lines. Below eko 0.001, once an echo that
    // sounded has faded out and been cleared (see Fade.h), it only lets the
    // write index move on.
    template <class L>
    void process (float* left, float* right, int n, float eko, int d);

    // The same in parts, for a chain that runs the feedback filters in one
    // loop with other stages, over at most d samples (so that no tap reads a
    // cell written in the same stretch): taps, then Filter step by step, then
    // answer; or idle when it is off. A chain settles the echo on its
    // switch before each stretch, ends a stretch no later than a fade, and
    // tells it each stretch that it ran (passed).
    bool on (float eko) const { return n > 0 && ! (eko < 0.001f); }
    void settle (float eko) { fade.settle (on (eko)); }
    bool sounding (float eko) const { return fade.fading() || on (eko); }
    const Fade& fading() const { return fade; }
    void passed (int count);
    template <class L>
    void taps (int count, int d);
    template <class L>
    class Filter;
    template <class L>
    void answer (float* left, float* right, int count, float eko);
    void idle (int count);

    int length() const { return n; }
    int writeIndex() const { return write; }
    const float* line (int channel) const { return channel == 0 ? lineL : lineR; }
    float lowPass (int channel) const { return low[channel]; }
    float slowPass (int channel) const { return slow[channel]; }

private:
    float* lineL = nullptr;
    float* lineR = nullptr;
    int n = 0;
    int write = 0;
    // The filters' states, left and right as the first two lanes of one
    // vector (the others unused).
    typedef float Pair __attribute__ ((vector_size (16)));
    Pair low {}, slow {};
    Fade fade;

    void span (int count, int d);

    // A stretch's taps (in the lines, or copied here where they wrap), what
    // they bring to the filters and what the band-pass made of them (left
    // and right interleaved), and the cells written where they wrap.
    const float* tapL = nullptr;
    const float* tapR = nullptr;
    alignas (32) float spareL[maxRun + 8] {};
    alignas (32) float spareR[maxRun + 8] {};
    alignas (32) float heard[2 * maxRun + 16] {};
    alignas (32) float band[2 * maxRun + 16] {};
    alignas (32) float wrapL[maxRun + 8] {};
    alignas (32) float wrapR[maxRun + 8] {};
};

template <class L>
void DubEcho::taps (int count, int d)
{
    span (count, d);
    for (int j = 0; j < count; j += L::width)
        L::interleave (L::onePoleIn (L::load (tapL + j), 0.28f), L::onePoleIn (L::load (tapR + j), 0.28f), heard + 2 * j);
}

// The feedback band-pass: two one-pole low-passes on each tap, their
// difference soft-clipped later (answer).
template <class L>
class DubEcho::Filter
{
public:
    __attribute__ ((always_inline)) explicit Filter (DubEcho& e) : echo (e), low (e.low), slow (e.slow) {}

    __attribute__ ((always_inline)) void step (int j)
    {
        const Pair in = { echo.heard[2 * j], echo.heard[2 * j + 1], 0.0f, 0.0f };
        low = L::onePole (low, in, 0.28f);
        slow = L::onePole (slow, L::onePoleIn (low, 0.024f), 0.024f);
        const Pair b = 1.2f * (low - slow);
        echo.band[2 * j] = b[0];
        echo.band[2 * j + 1] = b[1];
    }

    __attribute__ ((always_inline)) void store()
    {
        echo.low = low;
        echo.slow = slow;
    }

private:
    DubEcho& echo;
    Pair low, slow;
};

// Each line takes the other side's input and the other line's filtered
// output; the unfiltered taps are heard. While the echo fades it takes in
// nothing.
template <class L>
void DubEcho::answer (float* left, float* right, int count, float eko)
{
    const bool fading = fade.fading();
    const float send = fading ? 0.0f : 0.6f * eko;
    const float feedback = 0.3f + 0.45f * eko;
    // Writing in place is safe: a cell written here was read as a tap
    // either already or in this same group of lanes.
    float* toL = write + count <= n ? lineL + write : wrapL;
    float* toR = write + count <= n ? lineR + write : wrapR;
    for (int j = 0; j < count; j += L::width)
    {
        typename L::V bandL, bandR;
        L::deinterleave (band + 2 * j, bandL, bandR);
        const typename L::V fbL = L::tanh (bandL), fbR = L::tanh (bandR);
        const typename L::V l = L::load (left + j), r = L::load (right + j);
        typename L::V tl = L::load (tapL + j), tr = L::load (tapR + j);
        L::storeSome (toL + j, send * r + feedback * fbR, count - j);
        L::storeSome (toR + j, send * l + feedback * fbL, count - j);
        if (fading)
        {
            const typename L::V g = fade.gains<L> (j);
            tl = tl * g;
            tr = tr * g;
        }
        L::storeSome (left + j, l + 0.8f * tl, count - j);
        L::storeSome (right + j, r + 0.8f * tr, count - j);
    }
    if (write + count > n)
    {
        const int first = n - write;
        __builtin_memcpy (lineL + write, wrapL, sizeof (float) * (size_t) first);
        __builtin_memcpy (lineL, wrapL + first, sizeof (float) * (size_t) (count - first));
        __builtin_memcpy (lineR + write, wrapR, sizeof (float) * (size_t) first);
        __builtin_memcpy (lineR, wrapR + first, sizeof (float) * (size_t) (count - first));
    }
    write = (write + count) % n;
}

template <class L>
void DubEcho::process (float* left, float* right, int count, float eko, int d)
{
    for (int c0 = 0; c0 < count;)
    {
        settle (eko);
        int m = imin (d, count - c0);
        if (fade.fading())
            m = imin (m, fade.left());
        if (! sounding (eko))
        {
            idle (count - c0);
            return;
        }
        taps<L> (m, d);
        Filter<L> f (*this);
        for (int j = 0; j < m; ++j)
            f.step (j);
        f.store();
        answer<L> (left + c0, right + c0, m, eko);
        passed (m);
        c0 += m;
    }
}

} // namespace sm
