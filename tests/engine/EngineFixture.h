#pragma once

#include "Engine.h"
#include "Kernels.h"
#include "Lanes.h"

#include <algorithm>
#include <memory>
#include <vector>

// Small helpers shared by the engine tests: a quiet patch with one smith
// playing every step, and a way to find the samples on which a smith strikes.

namespace sm::test
{

// Smith 0 hits every step of a 16-step ring at 1/16; the others are off;
// chaos, sparks, sympathy, sub, echo and room are off; full volume.
inline SeqPatch quietPatch()
{
    SeqPatch p;
    for (auto& r : p.rings)
        r.on = false;
    p.rings[0].on = true;
    p.rings[0].steg = 16;
    p.rings[0].slag = 16;
    p.kaos = 0.0f;
    p.sympati = 0.0f;
    p.gnistor = 0.0f;
    p.sub = 0.0f;
    p.eko = 0.0f;
    p.rum = 0.0f;
    p.ettan = 0;
    p.gain = 1.0f;
    return p;
}

inline MidiEv noteOn (int note, int sample = 0, float velocity = 0.8f) { return { sample, note, velocity, true }; }
inline MidiEv noteOff (int note, int sample = 0) { return { sample, note, 0.0f, false }; }

// The engine is large (32 voices), so tests keep it on the heap.
inline std::unique_ptr<Engine> makeEngine (double sampleRate = 48000.0)
{
    auto e = std::make_unique<Engine>();
    e->prepare (sampleRate, 512);
    return e;
}

// Renders samples one at a time from beat0 while playing and returns the
// sample indices on which smith strikes. firstEvents go into the first sample.
inline std::vector<long> strikeSamples (Engine& e, const SeqPatch& p, double bpm, double beat0,
                                        int samples, int smith = 0,
                                        const std::vector<MidiEv>& firstEvents = {})
{
    std::vector<long> out;
    const double beatsPerSample = bpm / 60.0 / e.getSampleRate();
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < samples; ++i)
    {
        const int before = e.hitCount[smith].load();
        const bool first = i == 0 && ! firstEvents.empty();
        e.process (p, bpm, beat0 + i * beatsPerSample, true, &l, &r, 1,
                   first ? firstEvents.data() : nullptr, first ? (int) firstEvents.size() : 0);
        if (e.hitCount[smith].load() != before)
            out.push_back (i);
    }
    return out;
}

// Renders n samples in one block and returns the left channel.
inline std::vector<float> render (Engine& e, const SeqPatch& p, int n, bool playing = false,
                                  double beat = 0.0, double bpm = 120.0,
                                  const std::vector<MidiEv>& events = {})
{
    std::vector<float> l ((size_t) n), r ((size_t) n);
    e.process (p, bpm, beat, playing, l.data(), r.data(), n, events.data(), (int) events.size());
    return l;
}

// A voice alone through the baseline path (the engine tests compile like
// the baseline, so they may run its lanes), in runs of at most maxRun.
struct VoiceRig
{
    std::unique_ptr<VoiceMix> mix = std::make_unique<VoiceMix>();
    std::unique_ptr<VoiceScratch> scratch = std::make_unique<VoiceScratch>();

    // Renders n samples of v (silence once it falls idle) into left and right.
    void render (Voice& v, int n, float* left, float* right)
    {
        for (int at = 0; at < n;)
        {
            const int m = std::min (maxRun, n - at);
            std::fill (mix->L, mix->L + m, 0.0f);
            std::fill (mix->R, mix->R + m, 0.0f);
            if (v.active())
                v.process<Narrow> (*mix, m, *scratch);
            std::copy (mix->L, mix->L + m, left + at);
            std::copy (mix->R, mix->R + m, right + at);
            at += m;
        }
    }

    std::vector<float> render (Voice& v, int n)
    {
        std::vector<float> l ((size_t) n), r ((size_t) n);
        render (v, n, l.data(), r.data());
        return l;
    }
};

// A voice of smith 0 as a ring strike (rust 0.2, an ACKORD chord of four
// notes) through a path's kernels, optionally re-struck while ringing by a
// gliding smith.
inline Voice struckVoice (int mat, int ham, float note, float hardning, float glid, float ljus = 0.5f,
                          const Kernels& kernels = baselineKernels)
{
    SeqPatch p = quietPatch();
    p.rings[0].mat = mat;
    p.rings[0].ham = ham;
    p.rings[0].glid = glid;
    p.rings[0].klang = 0.3f;
    p.rings[0].ljus = ljus;
    p.hardning = hardning;
    p.rost = 0.2f;
    static const int chordNotes[] = { 0, 4, 7, 11 };
    VoiceStart s;
    s.note = note;
    s.velocity = 0.9f;
    s.stepSamples = 3000.0f;
    s.chord = chordNotes;
    s.chordSize = 4;
    s.key = 1234;
    Voice v;
    v.prepare (48000.0f);
    v.start (s, p, kernels);
    if (glid > 0.0f)
    {
        s.glide = true;
        s.note = note + 5.0f;
        v.start (s, p, kernels);
    }
    return v;
}

// The vector paths this CPU runs.
inline std::vector<CpuPath> vectorPaths()
{
    std::vector<CpuPath> paths;
    for (auto p : { CpuPath::avx2, CpuPath::avx512 })
        if (cpuSupports (p))
            paths.push_back (p);
    return paths;
}

} // namespace sm::test
