#pragma once

// One run of the engine over a lane type: the voices, then the effect chain.
// A run is a stretch of samples between two events (a MIDI note, a ring
// step, a queued strike), at most maxRun long; inside it nothing can start,
// stop or retune a voice except what the voice itself decides sample by
// sample, so each voice renders the whole run with its modes held in
// registers (two at a time where the registers hold two voices), and then
// each effect runs over the run in chain order: the tails of cut voices,
// strings (when sympati is above 0.001, or while they fade out), sub,
// sparks, hearth, echo, room, the DC blocker, then volume and limiter into
// the output. The per-sample order of every voice and every effect is kept.
// Whether the sub and the room run is decided on the run's first sample
// (their levels move smoothly within it).
//
// The stages' own recursions (the strings' resonators, the sub's phase and
// envelope, the echo's feedback filters on their taps, the room's damping
// on its taps) only hear what is already there, so they run in one loop,
// where their chains of dependent operations overlap; the chain is cut into
// stretches no longer than the echo's delay (no tap reads a cell written in
// the same stretch) nor than a room line (no tap is read after its cell was
// rewritten), nor past the end of a stage's fade-out (Fade.h).
//
// Each path's kernels (Kernels.cpp, KernelsAvx2.cpp, KernelsAvx512.cpp)
// instantiate this for their lane type; nothing else may.

#include "DcBlocker.h"
#include "Declick.h"
#include "DubEcho.h"
#include "Hearth.h"
#include "Kernels.h"
#include "Limiter.h"
#include "Room.h"
#include "Sparks.h"
#include "SubBass.h"
#include "Sympathy.h"
#include "Voice.h"

namespace sm
{

// What a run renders with: the engine's voices and units, the effects'
// patch values, the smoothed glow, sub, room and volume levels per sample,
// and the output.
struct RunParts
{
    Voice* voices;
    int voiceCount;
    VoiceMix& mix;
    VoiceScratch& scratch;
    Declick& declick;
    Sympathy& sympathy;
    float sympati;
    SubBass& sub;
    const float* subLevel;
    Sparks& sparks;
    const Hearth& hearth;
    const float* glow;
    DubEcho& echo;
    float eko;
    int echoDelay;
    Room& room;
    const float* rum;
    DcBlocker* dcBlocker;   // none: a test of the stages before it
    const Limiter& limiter;
    const float* volume;
    float* outL;
    float* outR;
};

template <class L>
void renderChain (const RunParts& p, int c0, int n)
{
    float* const left = p.mix.L + c0;
    float* const right = p.mix.R + c0;
    const bool strings = p.sympathy.sounding (p.sympati);
    const bool echoing = p.echo.sounding (p.eko);
    const bool rooming = p.room.on (p.rum[0]);
    p.declick.process (left, right, n);
    if (strings)
        p.sympathy.template drive<L> (left, right, n, p.sympati);
    if (echoing)
        p.echo.template taps<L> (n, p.echoDelay);
    if (rooming)
        p.room.template taps<L> (n);

    typename Sympathy::template Resonators<L> resonators (p.sympathy);
    typename SubBass::template Oscillator<L> oscillator (p.sub, p.subLevel);   // on or off for the run
    typename DubEcho::template Filter<L> filter (p.echo);
    typename Room::template Damping<L> damping (p.room);
    for (int j = 0; j < n; ++j)
    {
        oscillator.step();
        if (strings)
            resonators.step (j);
        if (echoing)
            filter.step (j);
        if (rooming)
            damping.step (j);
    }

    if (strings)
    {
        resonators.store();
        p.sympathy.template answer<L> (left, right, n);
        p.sympathy.passed (n);
    }
    oscillator.store();
    p.sub.template add<L> (left, right, p.subLevel + c0);
    p.sparks.template process<L> (p.mix, left, right, n);
    p.hearth.template process<L> (p.glow + c0, left, right, n);
    if (echoing)
    {
        filter.store();
        p.echo.template answer<L> (left, right, n, p.eko);
        p.echo.passed (n);
    }
    else
        p.echo.idle (n);
    if (rooming)
    {
        damping.store();
        p.room.template answer<L> (left, right, n, p.rum + c0);
    }
    if (p.dcBlocker != nullptr)
        p.dcBlocker->process (left, right, n);
    p.limiter.template process<L> (left, right, p.volume + c0, p.outL + c0, p.outR + c0, n);
}

template <class L>
void renderEffects (const RunParts& p, int n);

// Vector stores rather than a call to memset, which GCC would otherwise
// make of this loop (and which costs more than it saves here).
template <class L>
#if ! defined(__clang__)
__attribute__ ((optimize ("no-tree-loop-distribute-patterns")))
#endif
void clearLanes (float* p, int count)
{
    for (int j = 0; j < count; j += L::width)
        L::store (p + j, typename L::V {});
}

template <class L>
void renderRun (const RunParts& p, int n)
{
    constexpr int W = L::width;
    VoiceMix& mix = p.mix;
    if constexpr (L::perSampleOrder)
        for (int j = 0; j < n; ++j)
            mix.L[j] = mix.R[j] = 0.0f;
    else
    {
        clearLanes<L> (mix.lanesL, W * n);
        clearLanes<L> (mix.lanesR, W * n);
    }
    p.sparks.plan (n, mix, L::drawsInModeLoop);

    Voice::processAll<L> (p.voices, p.voiceCount, mix, n, p.scratch);

    if constexpr (! L::perSampleOrder)
        for (int j = 0; j < n; j += W)
        {
            L::store (mix.L + j, L::laneSums (mix.lanesL + W * j));
            L::store (mix.R + j, L::laneSums (mix.lanesR + W * j));
        }
    renderEffects<L> (p, n);
}

// The effect chain over a run, on mix.L and mix.R, in stretches.
template <class L>
void renderEffects (const RunParts& p, int n)
{
    int most = maxRun;
    if (p.room.on (p.rum[0]))
        most = imin (most, p.room.shortest());
    for (int c0 = 0; c0 < n;)
    {
        p.sympathy.settle (p.sympati);
        p.echo.settle (p.eko);
        int m = imin (most, n - c0);
        if (p.echo.sounding (p.eko))
            m = imin (m, p.echoDelay);
        if (p.sympathy.fading().fading())
            m = imin (m, p.sympathy.fading().left());
        if (p.echo.fading().fading())
            m = imin (m, p.echo.fading().left());
        renderChain<L> (p, c0, m);
        c0 += m;
    }
}

// The kernel table of a path.
template <class L>
constexpr Kernels kernelsOf (const char* name)
{
    return { name, [] (ModeBank& b, const ModeLayout& l) { b.template build<L> (l); },
             [] (ModeBank& b, float freq, float rate) { b.template tune<L> (freq, rate); },
             [] (const RunParts& p, int n) { renderRun<L> (p, n); } };
}

} // namespace sm
