#include "EngineFixture.h"
#include "Kernels.h"
#include "Materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace sm;
using namespace sm::test;

namespace
{
// A voice of smith 0 as a ring strike, optionally re-struck while ringing
// by a gliding smith.
Voice strike (int mat, int ham, float note, float hardning, float glid)
{
    SeqPatch p = quietPatch();
    p.rings[0].mat = mat;
    p.rings[0].ham = ham;
    p.rings[0].glid = glid;
    p.rings[0].klang = 0.3f;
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
    v.start (s, p);
    if (glid > 0.0f)
    {
        s.glide = true;
        s.note = note + 5.0f;
        v.start (s, p);
    }
    return v;
}
} // namespace

// A struck voice's modes from each vector path: the input gains within a
// few units in the last place of the baseline's (x^-tilt goes through a
// polynomial logarithm and exponential), the pan gains (square roots) the
// same, the radii and rotations within one unit in the last place (they set
// the decay and the pitch for the whole ring), and the slots past the last
// mode silent. Every material, hammer and brightness, and rows from far
// below to far above the fundamental.
TEST (CpuPaths, VectorModeGainsMatchTheBaseline)
{
    for (CpuPath path : { CpuPath::avx2, CpuPath::avx512 })
    {
        if (! cpuSupports (path))
            continue;
        for (int mat = 0; mat < 6; ++mat)
            for (int ham = 0; ham < 4; ++ham)
                for (float note : { 30.0f, 60.0f, 96.0f })
                {
                    Voice base = strike (mat, ham, note, 0.0f, 0.0f);
                    Voice vec = base;
                    for (float ljus : { 0.0f, 0.6f, 1.0f })
                    {
                        base.bright = vec.bright = ljus;
                        base.rng = vec.rng = 77u;
                        base.buildModes (base.freq);
                        vec.buildModes (vec.freq, kernelsFor (path));
                        const std::string what = std::string (cpuPathName (path)) + " material " + std::to_string (mat)
                                               + " hammer " + std::to_string (ham) + " note " + std::to_string (note);
                        ASSERT_EQ (vec.modeCount, base.modeCount) << what;
                        ASSERT_GT (base.modeCount, 0) << what;
                        for (int m = 0; m < modeSlots; ++m)
                        {
                            EXPECT_NEAR (vec.inGain[m], base.inGain[m], 4e-7f * std::fabs (base.inGain[m])) << what << " mode " << m;
                            EXPECT_EQ (vec.gainL[m], base.gainL[m]) << what << " mode " << m;
                            EXPECT_EQ (vec.gainR[m], base.gainR[m]) << what << " mode " << m;
                            for (auto field : { &Voice::radius, &Voice::cosR, &Voice::sinR })
                            {
                                const float b = (base.*field)[m];
                                EXPECT_LE (std::fabs ((vec.*field)[m] - b), std::nextafter (std::fabs (b), 1.0f) - std::fabs (b))
                                    << what << " mode " << m;
                            }
                        }
                        EXPECT_NEAR (vec.outGain, base.outGain, 1e-6f * base.outGain) << what;
                    }
                }
    }
}

// Every hammer, with and without the dip and its hiss, plain and gliding:
// a voice rendered in runs of any length through the baseline kernels gives
// the same samples, bit for bit, as the voice rendered one sample at a time,
// up to and including the sample on which it falls idle. A hardening gesture
// lands in the middle of a run boundary.
TEST (CpuPaths, BaselineRunsEqualSingleSamples)
{
    const Kernels& baseline = kernelsFor (CpuPath::baseline);
    std::mt19937 rng (5);
    auto mix = std::make_unique<VoiceMix>();
    auto scratch = std::make_unique<VoiceScratch>();
    for (int ham = 0; ham < 4; ++ham)
        for (float hardning : { 0.0f, 0.9f })
            for (float glid : { 0.0f, 0.5f })
            {
                const Voice start = strike (ham == 3 ? Mat::ackord : ham, ham, 57.0f, hardning, glid);
                Voice single = start, runs = start;
                const int total = 3 * 48000;
                std::vector<float> l1 (total), r1 (total), l2 (total), r2 (total);
                for (int i = 0; i < total && single.active; ++i)
                {
                    if (i == 20000)
                        single.harden();
                    single.render (l1[(size_t) i], r1[(size_t) i]);
                }
                for (int pos = 0; pos < total && runs.active;)
                {
                    int n = std::min<int> ((int) (rng() % maxRun) + 1, total - pos);
                    if (pos < 20000)
                        n = std::min (n, 20000 - pos);
                    if (pos == 20000)
                        runs.harden();
                    baseline.clearMix (*mix, n);
                    runs.renderRun (*mix, n, baseline, *scratch);
                    std::memcpy (l2.data() + pos, mix->L, sizeof (float) * (size_t) n);
                    std::memcpy (r2.data() + pos, mix->R, sizeof (float) * (size_t) n);
                    pos += n;
                }
                const std::string what = "hammer " + std::to_string (ham) + " hardning " + std::to_string (hardning)
                                       + " glid " + std::to_string (glid);
                EXPECT_EQ (single.active, runs.active) << what;
                EXPECT_EQ (single.level, runs.level) << what;
                EXPECT_EQ (single.silentRun, runs.silentRun) << what;
                EXPECT_EQ (single.rng, runs.rng) << what;
                EXPECT_EQ (std::memcmp (l1.data(), l2.data(), sizeof (float) * l1.size()), 0) << what;
                EXPECT_EQ (std::memcmp (r1.data(), r2.data(), sizeof (float) * r1.size()), 0) << what;
            }
}

namespace
{
// A busy scene that reaches every part of the engine: four smiths on four
// materials and hammers, bounces, chains, a glide, rust, the dip and its
// hiss, sparks, strings, sub, hearth, echo and room; a keyboard chord, then
// the keyboard playing; the hardening, storm and quench gestures.
struct Scene
{
    static constexpr double rate = 48000.0, bpm = 131.0;
    static constexpr long length = 5 * 48000, keysFrom = 2 * 48000;

    SeqPatch patch (int keys) const
    {
        SeqPatch p;
        const int mats[] = { Mat::stal, Mat::plat, Mat::ackord, Mat::kedja };
        for (int s = 0; s < 4; ++s)
        {
            auto& r = p.rings[s];
            r.on = true;
            r.steg = 16;
            r.slag = 6 + s;
            r.takt = s == 0 ? 2 : 1;
            r.mat = mats[s];
            r.ham = s;
            r.klang = 0.4f + 0.15f * s;
            r.ljus = 0.6f;
            r.studs = s == 1 ? 0.6f : 0.0f;
            r.kedja = s == 2 ? 0.7f : 0.0f;
            r.glid = s == 3 ? 0.4f : 0.0f;
            r.pan = 0.3f * (s - 1.5f);
        }
        p.keys = keys;
        p.spel = 2;
        p.hardning = 0.5f;
        p.rost = 0.3f;
        p.sympati = 0.6f;
        p.gnistor = 0.8f;
        p.sub = 0.7f;
        p.glod = 0.8f;
        p.eko = 0.6f;
        p.ekotid = 2;
        p.rum = 0.5f;
        p.gain = 0.9f;
        return p;
    }

    // Note messages at absolute samples.
    std::vector<std::pair<long, MidiEv>> events() const
    {
        std::vector<std::pair<long, MidiEv>> e;
        for (int k : { 48, 52, 55 })
            e.push_back ({ 1000, noteOn (k) });
        for (int k : { 48, 52, 55 })
            e.push_back ({ 60000, noteOff (k) });
        e.push_back ({ 70000, noteOn (27) });   // hardening
        e.push_back ({ 70100, noteOff (27) });
        e.push_back ({ 80000, noteOn (25) });   // storm
        e.push_back ({ 90000, noteOff (25) });
        for (int i = 0; i < 12; ++i)             // the keyboard plays
            e.push_back ({ keysFrom + 3000 * i + 17, noteOn (40 + 3 * i, 0, 0.9f) });
        e.push_back ({ 150000, noteOn (24) });  // quench
        e.push_back ({ 170000, noteOff (24) });
        return e;   // (the hearth gesture acts from the next block on, so no block size would do)
    }
};

// What the engine decided, block by block: the strikes (which voice, whose,
// when, which note), the queue and the published values.
struct Decisions
{
    std::vector<std::string> log;

    void note (const Engine& e, std::vector<std::int64_t>& stamps)
    {
        std::string s;
        for (int v = 0; v < Engine::numVoices; ++v)
            if (e.voice (v).stamp != stamps[(size_t) v])
            {
                const Voice& w = e.voice (v);
                stamps[(size_t) v] = w.stamp;
                s += " v" + std::to_string (v) + ":" + std::to_string (w.stamp) + "/" + std::to_string (w.owner) + "/"
                   + std::to_string (w.note) + "/" + std::to_string (w.velocity) + "/" + std::to_string (w.seed);
            }
        for (int k = 0; k < 4; ++k)
            s += " h" + std::to_string (e.hitCount[k].load()) + "/" + std::to_string (e.lastNote[k].load()) + "/"
               + std::to_string (e.lastLoopPos[k].load());
        for (int q = 0; q < e.pendingSize(); ++q)
            s += " p" + std::to_string (e.pendingAt (q).due) + "/" + std::to_string (e.pendingAt (q).smith);
        s += " t" + std::to_string (e.transposition()) + " n" + std::to_string (e.strikes());
        log.push_back (s);
    }
};

// Renders the scene on one path with blocks of the given lengths; returns
// both channels one after the other.
template <typename NextBlock>
std::vector<float> renderScene (CpuPath path, NextBlock nextBlock, Decisions* decisions = nullptr)
{
    const Scene scene;
    const auto events = scene.events();
    auto e = makeEngine (Scene::rate);
    EXPECT_TRUE (e->setCpuPath (path));
    std::vector<float> l ((size_t) Scene::length), r ((size_t) Scene::length);
    std::vector<std::int64_t> stamps (Engine::numVoices, 0);
    std::vector<MidiEv> block;
    const double beatsPerSample = Scene::bpm / 60.0 / Scene::rate;
    size_t next = 0;
    for (long pos = 0; pos < Scene::length;)
    {
        long n = std::min<long> (nextBlock(), Scene::length - pos);
        if (pos < Scene::keysFrom)
            n = std::min (n, Scene::keysFrom - pos);   // the patch changes on a block boundary
        block.clear();
        for (; next < events.size() && events[next].first < pos + n; ++next)
        {
            MidiEv ev = events[next].second;
            ev.sample = (int) (events[next].first - pos);
            block.push_back (ev);
        }
        const SeqPatch p = scene.patch (pos < Scene::keysFrom ? 0 : 1);
        e->process (p, Scene::bpm, pos * beatsPerSample, true, l.data() + pos, r.data() + pos, (int) n,
                    block.data(), (int) block.size());
        if (decisions != nullptr)
            decisions->note (*e, stamps);
        pos += n;
    }
    l.insert (l.end(), r.begin(), r.end());
    return l;
}

} // namespace

// Every path renders the scene the same whatever the block sizes: a run is
// a run wherever the blocks cut it.
TEST (CpuPaths, EveryPathIgnoresTheBlockSize)
{
    std::vector<CpuPath> paths = vectorPaths();
    paths.insert (paths.begin(), CpuPath::baseline);
    for (CpuPath path : paths)
    {
        const auto whole = renderScene (path, [] { return 4096; });
        std::mt19937 rng (11);
        const auto random = renderScene (path, [&] { return (int) (rng() % 700) + 1; });
        const auto single = renderScene (path, [] { return 1; });
        EXPECT_EQ (std::memcmp (whole.data(), random.data(), whole.size() * sizeof (float)), 0) << cpuPathName (path);
        EXPECT_EQ (std::memcmp (whole.data(), single.data(), whole.size() * sizeof (float)), 0) << cpuPathName (path);
    }
}

// The vector paths round differently (fused multiply-adds, eight-lane sums,
// polynomial tanh, exp, sin and cos, one-pole filters one multiply-add
// deep), so their output may differ from the baseline's by rounding: each
// operation errs by at most about 2^-24 of its value, and the resonators,
// which forget an error only as fast as they decay, gather such errors as a
// random walk over their time constant (one second, 48000 samples, for the
// longest rings here): some 6e-8 x sqrt (48000) x a few, about 5e-5 of the
// signal at worst, and echo and room feed back with loop gains below one.
// So the outputs must agree to 1e-4 of the signal's RMS and within 2e-4
// (about -74 dBFS) sample by sample; a strike one sample late, a missing or
// mistuned mode, a wrong gain or a misplaced effect all differ by far more.
// What the sequencer and the voice choice decide must not differ at all.
TEST (CpuPaths, VectorPathsAgreeWithTheBaseline)
{
    Decisions baseDecisions;
    const auto base = renderScene (CpuPath::baseline, [] { return 256; }, &baseDecisions);
    double power = 0.0;
    for (float v : base)
        power += (double) v * v;
    const double rms = std::sqrt (power / (double) base.size());
    ASSERT_GT (rms, 0.01) << "the scene is heard";
    ASSERT_GT (std::stoi (baseDecisions.log.back().substr (baseDecisions.log.back().rfind (" n") + 2)), 150)
        << "the scene strikes a lot";

    for (CpuPath path : vectorPaths())
    {
        Decisions decisions;
        const auto out = renderScene (path, [] { return 256; }, &decisions);
        ASSERT_EQ (decisions.log.size(), baseDecisions.log.size());
        for (size_t b = 0; b < decisions.log.size(); ++b)
            ASSERT_EQ (decisions.log[b], baseDecisions.log[b]) << cpuPathName (path) << " block " << b;
        double worst = 0.0, error = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double d = std::fabs ((double) out[i] - base[i]);
            worst = std::max (worst, d);
            error += d * d;
        }
        EXPECT_LT (worst, 2e-4) << cpuPathName (path);
        EXPECT_LT (std::sqrt (error / (double) out.size()), 1e-4 * rms) << cpuPathName (path);
    }
}
