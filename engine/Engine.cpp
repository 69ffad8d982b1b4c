#include "Engine.h"

#include "Denormals.h"
#include "Hash.h"
#include "Materials.h"
#include "Render.h"
#include "Rings.h"
#include "Tables.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace sm
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
// A strike's place in the song (see Engine::hitRing): a ring hit is named by
// the seed, its smith and its step on the host's timeline; its re-strikes by
// that name and their number (1..5 the bounces, chainStrike the chain); a
// keyboard note by the seed and its keyboard voice (the note itself goes
// into the voice's seed).
constexpr int chainStrike = 6;

std::uint32_t stepKey (int seed, int smith, std::int64_t period, std::int64_t step)
{
    const auto half = [] (std::int64_t v, int shift) { return (std::uint32_t) ((std::uint64_t) v >> shift); };
    std::uint32_t h = lowbias32 ((std::uint32_t) seed + 0x27d4eb2fu);
    h = lowbias32 (h ^ ((std::uint32_t) smith * 0x85ebca6bu));
    h = lowbias32 (h ^ (half (period, 0) * 0xc2b2ae35u) ^ half (period, 32));
    return lowbias32 (h ^ (half (step, 0) * 0x9e3779b9u) ^ half (step, 32));
}

std::uint32_t restrikeKey (std::uint32_t key, int strike) { return lowbias32 (key + 0x9e3779b9u * (std::uint32_t) strike); }

std::uint32_t keyboardKey (int seed, int keyVoice)
{
    return lowbias32 (lowbias32 ((std::uint32_t) seed + 0x165667b1u) ^ ((std::uint32_t) keyVoice * 0xd3a2646cu));
}
} // namespace

Engine::Engine() = default;

// The one-pole of glow and volume: 30 ms.
float Engine::smoothingPole (double rate) { return std::exp (-1.0f / (0.03f * (float) rate)); }

void Engine::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    smoothPole = smoothingPole (sampleRate);
    for (auto& v : voices)
        v.prepare ((float) sampleRate);
    sympathy.prepare ((float) sampleRate);
    sub.prepare (sampleRate);
    sparks.prepare ((float) sampleRate);
    declick.prepare (sampleRate);
    dcBlocker.prepare (sampleRate);

    // Build every shared table now, so the audio thread never allocates.
    (void) materialModes (0);
    (void) scale (0);
    (void) chord (0);

    const int echoLength = DubEcho::lineLength (sampleRate);
    int roomLengths[Room::lines];
    size_t total = 2 * (size_t) echoLength;
    for (int k = 0; k < Room::lines; ++k)
    {
        roomLengths[k] = Room::lineLength (k, sampleRate);
        total += (size_t) roomLengths[k];
    }
    lineMemory.assign (total + 8, 0.0f);   // eight more, so vectors may read past the last line's end
    echo.prepare (lineMemory.data(), lineMemory.data() + echoLength, echoLength, sampleRate);
    room.prepare (lineMemory.data() + 2 * echoLength, roomLengths);

    reset();
}

// Everything a render reads goes back to where a fresh engine starts, so the
// music after a reset is the song's alone, whatever was played before.
void Engine::reset()
{
    for (auto& v : voices)
        v.reset();
    for (int s = 0; s < 4; ++s)
    {
        lastStep[s] = lastPeriod[s] = std::numeric_limits<std::int64_t>::min();
        lastVoice[s] = -1;
        lastLoopPos[s].store (0, relaxed);   // the chain plays the next smith's last slot
    }
    pendingCount = 0;
    clock = 0;
    strikeCounter = 0;
    keyVoiceNext = 0;
    std::fill (std::begin (held), std::end (held), false);
    transpose = 0;
    heldChord.size = 0;
    declick.reset();
    sympathy.reset();
    sub.reset();
    sparks.reset();
    hearth.reset();
    echo.reset();
    room.reset();
    dcBlocker.reset();
    limiter.reset();
    glow = 0.5f;
    volume = 0.7f;
    subAmount = 0.0f;
    roomAmount = 0.2f;
    fresh = true;
    wasPlaying = false;
}

bool Engine::setCpuPath (CpuPath newPath)
{
    if (! cpuSupports (newPath))
        return false;
    path = newPath;
    kernels = &kernelsFor (path);
    for (auto& v : voices)
        v.levelToLanes();
    return true;
}

void Engine::process (const SeqPatch& patch, double bpm, double beat, bool playing,
                      float* outL, float* outR, int numSamples,
                      const MidiEv* events, int numEvents)
{
    if (numSamples <= 0)
        return;
    const ScopedFlushDenormals flushDenormals;
    uiBeat.store (beat, relaxed);
    uiBpm.store (bpm, relaxed);
    uiPlaying.store (playing, relaxed);
    uiStorm.store (held[gesture::storm], relaxed);

    const double beatsPerSample = bpm / 60.0 / sampleRate;
    const float k = smoothPole;
    const float glowTarget = held[gesture::hearth] ? 1.0f : patch.glod;
    const int echoDelay = DubEcho::delaySamples (patch.ekotid, bpm, sampleRate, echo.length());
    const std::int64_t start = clock;

    // Right after a reset there is nothing to smooth from: the song starts at
    // its own glow, levels and volume, however long the host ran the engine
    // before.
    if (fresh)
    {
        glow = glowTarget;
        volume = patch.gain;
        subAmount = patch.sub;
        roomAmount = patch.rum;
        fresh = false;
    }

    // The ring clock's memory of the step it stands in means "the transport
    // paused here" and nothing more: play that starts anywhere else (a locate
    // while stopped, a return to the start) begins afresh and strikes the
    // step it lands in, within the first 30 % of it.
    if (playing && ! wasPlaying && ! (std::abs (beat - stopBeat) <= beatsPerSample))
        for (int s = 0; s < 4; ++s)
            lastStep[s] = lastPeriod[s] = std::numeric_limits<std::int64_t>::min();
    wasPlaying = playing;
    if (playing)
        stopBeat = beat + numSamples * beatsPerSample;

    int next = 0;
    int ringNext[4] = {};   // first sample at which each smith's step may change
    bool still = false;     // glow, levels and volume have reached their fixed points

    // Once a step no longer moves a one-pole, it would stop up to some 720
    // units in the last place short of its target, and where depends on
    // where it came from: it takes the target itself (a jump below -80 dB),
    // so a song sounds the same whatever was set before it.
    auto follow = [&] (float& x, float target)
    {
        const float was = x;
        x += (target - x) * (1.0f - k);
        if (x == was)
            x = target;
    };
    auto smooth = [&]
    {
        if (still)
            return;
        follow (glow, glowTarget);
        follow (volume, patch.gain);
        follow (subAmount, patch.sub);
        follow (roomAmount, patch.rum);
        still = glow == glowTarget && volume == patch.gain && subAmount == patch.sub && roomAmount == patch.rum;
    };

    for (int i = 0; i < numSamples;)
    {
        // The sample on which something may happen: MIDI, smoothing, ring
        // clocks and queued strikes, in this order.
        clock = start + i;
        bool midi = false;
        while (next < numEvents && events[next].sample <= i)
        {
            handleMidi (events[next++], patch);
            midi = true;   // the storm gesture changes every step length
        }
        smooth();
        glowRun[0] = glow;
        volumeRun[0] = volume;
        subRun[0] = subAmount;
        roomRun[0] = roomAmount;
        if (playing)
            for (int s = 0; s < 4; ++s)
                if (midi || i >= ringNext[s])
                {
                    runRing (s, patch, beat + i * beatsPerSample, beatsPerSample);
                    ringNext[s] = nextStepChange (s, patch, beat, beatsPerSample, i, numSamples);
                }
        firePending (patch);

        // The samples after it on which nothing can happen but rendering.
        int end = std::min (numSamples, i + maxRun);
        if (next < numEvents)
            end = std::min (end, std::max (events[next].sample, i + 1));
        if (playing)
            for (int s = 0; s < 4; ++s)
                end = std::min (end, ringNext[s]);
        for (int q = 0; q < pendingCount; ++q)
            end = (int) std::min<std::int64_t> (end, std::max<std::int64_t> (pending[q].due - start, i + 1));
        const int n = end - i;
        for (int j = 1; j < n; ++j)
        {
            smooth();
            glowRun[j] = glow;
            volumeRun[j] = volume;
            subRun[j] = subAmount;
            roomRun[j] = roomAmount;
        }

        renderRun (patch, n, outL + i, outR + i, echoDelay);
        i = end;
    }
    clock = start + numSamples;

    for (int s = 0; s < 4; ++s)
    {
        flash[s] *= 0.85f;
        meter[s].store (flash[s], relaxed);
    }
    uiTranspose.store (transpose, relaxed);
    int gestureHeld = -1;
    for (int g : { gesture::quench, gesture::storm, gesture::hearth, gesture::harden })
        if (held[g])
            gestureHeld = g;   // the highest
    uiGesture.store (gestureHeld, relaxed);
}

void Engine::renderRun (const SeqPatch& patch, int n, float* outL, float* outR, int echoDelay)
{
    kernels->render ({ voices, numVoices, mix, voiceScratch, declick, sympathy, patch.sympati, sub, subRun, sparks,
                       hearth, glowRun, echo, patch.eko, echoDelay, room, roomRun, &dcBlocker, limiter, volumeRun, outL,
                       outR },
                     n);
}

void Engine::handleMidi (const MidiEv& ev, const SeqPatch& patch)
{
    if (ev.note < 0 || ev.note > 127)
        return;
    held[ev.note] = ev.on;

    // Hardening gesture: every ringing voice is dipped on this very sample.
    if (ev.note == gesture::harden && ev.on)
        for (auto& v : voices)
            if (v.active())
                v.harden();

    if (ev.note < keyboardFrom)
        return;
    if (patch.keys == 0)
        retranspose (patch.grund);
    else if (patch.keys == 1 && ev.on)
        playKey (ev, patch);
}

// TRANSPONERA: the lowest held key moves the forge the shortest way from the
// patch root to its pitch class; two or more keys also set the chord.
void Engine::retranspose (int grund)
{
    int lo = -1, count = 0;
    for (int n = keyboardFrom; n < 128; ++n)
        if (held[n])
        {
            if (lo < 0)
                lo = n;
            ++count;
        }
    heldChord.size = 0;
    if (lo < 0)
    {
        transpose = 0;
        return;
    }
    transpose = ((lo % 12) - grund + 24) % 12;
    if (transpose > 6)
        transpose -= 12;
    if (count >= 2)
        for (int n = lo; n < 128 && heldChord.size < 5; ++n)
            if (held[n])
                heldChord.v[heldChord.size++] = n - lo;
}

VoiceStart Engine::strikeFor (int smith, float note, float velocity, const SeqPatch& patch, std::uint32_t key)
{
    VoiceStart s;
    s.smith = smith;
    s.note = note;
    s.velocity = velocity;
    s.glow = glow;
    if (heldChord.size >= 2)
    {
        s.chord = heldChord.v;
        s.chordSize = heldChord.size;
    }
    else
    {
        const auto& c = chord (patch.ackord);
        s.chord = c.data();
        s.chordSize = (int) c.size();
    }
    s.key = key;
    s.stamp = ++strikeCounter;
    return s;
}

// SPELA: the keyboard plays the spel smith's metal on eight rotating voices.
void Engine::playKey (const MidiEv& ev, const SeqPatch& patch)
{
    const int smith = std::clamp (patch.spel, 0, 3);
    VoiceStart s = strikeFor (smith, (float) ev.note, std::clamp (ev.velocity, 0.3f, 1.0f), patch,
                              keyboardKey (patch.seed, keyVoiceNext));
    s.keyboard = true;
    const Cut cut = voices[firstKeyVoice + keyVoiceNext].start (s, patch, *kernels);
    declick.add (cut.left, cut.right);
    keyVoiceNext = (keyVoiceNext + 1) % 8;
    flash[smith] = 1.0f;
}

double Engine::stepBeats (int smith, const SeqPatch& patch) const
{
    return sm::stepBeats (patch.rings[smith].takt, held[gesture::storm]);
}

void Engine::runRing (int smith, const SeqPatch& patch, double b, double beatsPerSample)
{
    const RingPatch& ring = patch.rings[smith];
    const double r = stepBeats (smith, patch);
    const rings::ClockPos pos = rings::clockAt (b, r, patch.ettan);
    if (pos.step == lastStep[smith] && pos.period == lastPeriod[smith])
        return;
    lastStep[smith] = pos.step;
    lastPeriod[smith] = pos.period;

    // A jump into the later part of a step marks it as seen without striking.
    if (! ring.on || pos.inStep > 0.3)
        return;
    const rings::StepInfo info = rings::info (smith, pos.step, pos.period, patch);
    if (! info.hit || ! info.plays)
        return;
    if (held[gesture::quench] && b - 4.0 * std::floor (b / 4.0) > r * 0.5)
        return;   // quench: only hits within half a step after a bar line

    const float note = (float) (rings::hitNote (smith, info, patch) + transpose);
    hitRing (smith, note, info.velocity, info.loopPos, patch, (float) (r / beatsPerSample), true,
             stepKey (patch.seed, smith, pos.period, pos.step));
}

// The first sample after from at which smith's step or period differs from
// the ones runRing stored on sample from (numSamples if none does). The beat
// grows with the sample index and both the period and the step within it
// follow it monotonically, so a step once left never comes back within the
// block: the sample where the beat reaches the step's or the period's end,
// worked out from the beat, is the change when the samples either side of it
// say so; otherwise (rounding at the boundary) the change is bracketed by
// doubling and found by halving.
int Engine::nextStepChange (int smith, const SeqPatch& patch, double beat, double beatsPerSample,
                            int from, int numSamples) const
{
    if (! std::isfinite (beatsPerSample))
        return from + 1;
    const double r = stepBeats (smith, patch);
    auto unchanged = [&] (int j)
    {
        const rings::ClockPos pos = rings::clockAt (beat + j * beatsPerSample, r, patch.ettan);
        return pos.step == lastStep[smith] && pos.period == lastPeriod[smith];
    };

    if (beatsPerSample > 0.0)
    {
        const double end = rings::clockEnd ((long) lastStep[smith], (long) lastPeriod[smith], r, patch.ettan);
        const double at = std::ceil ((end - beat) / beatsPerSample);
        if (at >= (double) numSamples)
        {
            if (unchanged (numSamples - 1))
                return numSamples;
        }
        else if (at > (double) from + 1.0)
        {
            const int guess = (int) at;
            if (unchanged (guess - 1) && ! unchanged (guess))
                return guess;
        }
    }

    int lo = from, hi = from + 1;
    for (int stride = 1; hi < numSamples && unchanged (hi); stride *= 2)
    {
        lo = hi;
        hi = lo + stride;
    }
    if (hi >= numSamples)
    {
        if (lo >= numSamples - 1 || unchanged (numSamples - 1))
            return numSamples;
        hi = numSamples - 1;
    }
    while (hi - lo > 1)
    {
        const int mid = lo + (hi - lo) / 2;
        (unchanged (mid) ? lo : hi) = mid;
    }
    return hi;
}

void Engine::firePending (const SeqPatch& patch)
{
    for (int i = 0; i < pendingCount;)
    {
        if (pending[i].due > clock)
        {
            ++i;
            continue;
        }
        const PendingHit hit = pending[i];
        pending[i] = pending[--pendingCount];
        if (patch.rings[hit.smith].on)
            hitRing (hit.smith, hit.note, hit.velocity, -1, patch, hit.stepSamples, false, hit.key);
    }
}

int Engine::chooseVoice (int smith) const
{
    const int first = voicesPerSmith * smith;
    for (int v = first; v < first + voicesPerSmith; ++v)
        if (! voices[v].active())
            return v;

    // All busy: steal the quietest, older strikes counting slightly less.
    int best = first;
    float bestScore = 1e9f;
    for (int v = first; v < first + voicesPerSmith; ++v)
    {
        const auto age = (std::uint64_t) (strikeCounter - voices[v].stamp());
        const float score = voices[v].level() + 1e-7f * (float) age;
        if (score < bestScore)
        {
            bestScore = score;
            best = v;
        }
    }
    return best;
}

void Engine::hitRing (int smith, float note, float velocity, int loopPos,
                      const SeqPatch& patch, float stepSamples, bool primary, std::uint32_t key)
{
    if (smith < 0 || smith > 3)
        return;
    const RingPatch& ring = patch.rings[smith];

    const bool glide = Voice::glides (ring.glid) && lastVoice[smith] >= 0;
    const int v = glide ? lastVoice[smith] : chooseVoice (smith);
    lastVoice[smith] = v;
    VoiceStart s = strikeFor (smith, note, velocity, patch, key);
    s.stepSamples = stepSamples;
    s.glide = glide;
    const Cut cut = voices[v].start (s, patch, *kernels);
    declick.add (cut.left, cut.right);

    flash[smith] = std::max (flash[smith], velocity);
    hitCount[smith].fetch_add (1);
    lastNote[smith].store ((int) std::lround (note), relaxed);
    if (loopPos >= 0)
        lastLoopPos[smith].store (loopPos, relaxed);

    sympathy.retune (smith, note, ring.klang);
    if (smith == 0)
        sub.retrigger (note, velocity, ring.klang);
    sparks.spawn (velocity, patch.hammare, ring.ham, patch.gnistor, ring.pan, key);

    if (primary)
    {
        queueBounces (smith, note, velocity, patch, stepSamples, key);
        queueChain (smith, velocity, patch, stepSamples, key);
    }
}

bool Engine::enqueue (const PendingHit& hit)
{
    if (pendingCount >= queueSize)
        return false;
    pending[pendingCount++] = hit;
    return true;
}

// The hammer bounces on the anvil ever faster and softer: the first
// re-strike half a step later, each further gap and velocity times 0.62.
void Engine::queueBounces (int smith, float note, float velocity, const SeqPatch& patch, float stepSamples,
                           std::uint32_t key)
{
    const int n = (int) std::lround (patch.rings[smith].studs * 5.0f);
    float gap = stepSamples * 0.5f, t = 0.0f, v = velocity;
    for (int j = 1; j <= n; ++j)
    {
        v *= 0.62f;
        t += gap;
        gap *= 0.62f;
        if (! enqueue ({ clock + (std::int64_t) t, smith, note, v, stepSamples, restrikeKey (key, j) }))
            break;
    }
}

// The strike bounces on to the next smith one step later, on the note of that
// smith's loop slot it played last, as if in period 0.
void Engine::queueChain (int smith, float velocity, const SeqPatch& patch, float stepSamples, std::uint32_t key)
{
    const float kedja = patch.rings[smith].kedja;
    if (! (kedja > 0.001f))
        return;
    const int n = (smith + 1) % 4;
    const RingPatch& next = patch.rings[n];
    if (! next.on)
        return;
    const auto seed = (std::uint32_t) patch.seed;
    const float u = rings::rnd (seed, (std::uint32_t) smith, key, 5);
    if (! (kedja > u))
        return;
    const int degree = rings::degree (n, lastLoopPos[n].load (relaxed), 0, patch);
    const int note = rings::baseMidi (n) + 12 * next.okt + patch.grund + transpose
                   + rings::scaleNote (degree, patch.skala);
    enqueue ({ clock + (std::int64_t) stepSamples, n, (float) note,
               velocity * (0.5f + 0.4f * kedja), stepSamples, restrikeKey (key, chainStrike) });
}

} // namespace sm
