#pragma once

#include "Lanes.h"
#include "Mix.h"

// The room: a four-line feedback delay network mixed by a scaled Hadamard
// matrix, with a low-pass in every feedback path.

namespace sm
{

class Room
{
public:
    static constexpr int lines = 4;

    // Length of room line k at a sample rate (the lengths are set for 48 kHz).
    static int lineLength (int k, double sampleRate);

    // The four lines, one after the other in memory owned by the caller,
    // with the lengths of lineLength.
    void prepare (float* memory, const int* lengths);

    void reset();

    // Samples [0, n) of a run at the levels rum (per sample); when the run
    // starts below rum 0.001 the room stands still for the run and adds
    // nothing.
    template <class L>
    void process (float* left, float* right, int n, const float* rum);

    // The same in parts, for a chain that runs the damping in one loop with
    // other stages, over at most shortest() samples (so that no tap is read
    // after its cell was rewritten): taps, then Damping step by step, then
    // answer.
    bool on (float rum) const { return ! (rum < 0.001f) && line[0] != nullptr; }
    int shortest() const;
    template <class L>
    void taps (int count);
    template <class L>
    class Damping;
    template <class L>
    void answer (float* left, float* right, int count, const float* rum);

    int length (int k) const { return len[k]; }
    const float* lineAt (int k) const { return line[k]; }
    int position (int k) const { return pos[k]; }
    float damping (int k) const { return damp[k]; }

private:
    float* line[lines] {};
    int len[lines] {};
    int pos[lines] {};
    float damp[lines] {};

    // A stretch's taps (in the lines, or copied here where they wrap), their
    // Hadamard mix, the damped mix, and the cells written where they wrap.
    const float* tap[lines] {};
    alignas (32) float spare[lines][maxRun + 8] {};
    alignas (32) float mixed[lines][maxRun + 8] {};
    alignas (32) float damped[lines][maxRun + 8] {};
};

template <class L>
void Room::taps (int count)
{
    for (int k = 0; k < lines; ++k)
    {
        if (pos[k] + count <= len[k])
            tap[k] = line[k] + pos[k];
        else
        {
            const int first = len[k] - pos[k];
            __builtin_memcpy (spare[k], line[k] + pos[k], sizeof (float) * (size_t) first);
            __builtin_memcpy (spare[k] + first, line[k], sizeof (float) * (size_t) (count - first));
            tap[k] = spare[k];
        }
    }
    // The 4 x 4 Hadamard matrix scaled by 1/2, as the damping hears it.
    for (int j = 0; j < count; j += L::width)
    {
        const typename L::V t0 = L::load (tap[0] + j), t1 = L::load (tap[1] + j), t2 = L::load (tap[2] + j),
                            t3 = L::load (tap[3] + j);
        L::store (mixed[0] + j, L::onePoleIn ((t0 + t1 + t2 + t3) / 2.0f, 0.45f));
        L::store (mixed[1] + j, L::onePoleIn ((t0 - t1 + t2 - t3) / 2.0f, 0.45f));
        L::store (mixed[2] + j, L::onePoleIn ((t0 + t1 - t2 - t3) / 2.0f, 0.45f));
        L::store (mixed[3] + j, L::onePoleIn ((t0 - t1 - t2 + t3) / 2.0f, 0.45f));
    }
}

// The low-pass in each line's feedback path.
template <class L>
class Room::Damping
{
public:
    __attribute__ ((always_inline)) explicit Damping (Room& r)
        : room (r), d0 (r.damp[0]), d1 (r.damp[1]), d2 (r.damp[2]), d3 (r.damp[3]) {}

    __attribute__ ((always_inline)) void step (int j)
    {
        d0 = L::onePole (d0, room.mixed[0][j], 0.45f);
        d1 = L::onePole (d1, room.mixed[1][j], 0.45f);
        d2 = L::onePole (d2, room.mixed[2][j], 0.45f);
        d3 = L::onePole (d3, room.mixed[3][j], 0.45f);
        room.damped[0][j] = d0;
        room.damped[1][j] = d1;
        room.damped[2][j] = d2;
        room.damped[3][j] = d3;
    }

    __attribute__ ((always_inline)) void store()
    {
        room.damp[0] = d0;
        room.damp[1] = d1;
        room.damp[2] = d2;
        room.damp[3] = d3;
    }

private:
    Room& room;
    float d0, d1, d2, d3;
};

// Each line takes back its damped mix times the feedback and the mid of the
// signal; left hears lines 0 and 2, right lines 1 and 3.
template <class L>
void Room::answer (float* left, float* right, int count, const float* rum)
{
    typedef typename L::V V;
    float* to[lines];
    for (int k = 0; k < lines; ++k)
        to[k] = pos[k] + count <= len[k] ? line[k] + pos[k] : spare[k];
    for (int j = 0; j < count; j += L::width)
    {
        const V l = L::load (left + j), r = L::load (right + j);
        const V level = L::load (rum + j);
        const V g = 0.72f + 0.2f * level;
        const V in = (l + r) * 0.5f;
        const V t0 = L::load (tap[0] + j), t1 = L::load (tap[1] + j), t2 = L::load (tap[2] + j), t3 = L::load (tap[3] + j);
        for (int k = 0; k < lines; ++k)   // each cell after its own tap (to[k] may be tap[k])
            L::storeSome (to[k] + j, L::load (damped[k] + j) * g + in, count - j);
        L::storeSome (left + j, l + (t0 + t2) * 0.45f * level, count - j);
        L::storeSome (right + j, r + (t1 + t3) * 0.45f * level, count - j);
    }
    for (int k = 0; k < lines; ++k)
    {
        if (pos[k] + count > len[k])
        {
            const int first = len[k] - pos[k];
            __builtin_memcpy (line[k] + pos[k], spare[k], sizeof (float) * (size_t) first);
            __builtin_memcpy (line[k], spare[k] + first, sizeof (float) * (size_t) (count - first));
        }
        pos[k] = (pos[k] + count) % len[k];
    }
}

template <class L>
void Room::process (float* left, float* right, int n, const float* rum)
{
    if (! on (rum[0]))
        return;
    const int most = shortest();
    for (int c0 = 0; c0 < n; c0 += most)
    {
        const int m = imin (most, n - c0);
        taps<L> (m);
        Damping<L> d (*this);
        for (int j = 0; j < m; ++j)
            d.step (j);
        d.store();
        answer<L> (left + c0, right + c0, m, rum + c0);
    }
}

} // namespace sm
