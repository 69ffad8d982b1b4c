#pragma once

#include "EngineFixture.h"
#include "Materials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Whole performances for the engine, written out block by block (patch,
// transport, MIDI), and a log of what the engine decided in each block: the
// scenes the CPU paths, the block sizes and the recorded baseline output are
// compared on.

namespace sm::test
{

struct Block
{
    int n = 0;
    SeqPatch patch;
    double bpm = 120.0, beat = 0.0;
    bool playing = true;
    std::vector<MidiEv> events;
};

struct Script
{
    std::string name;
    double rate = 48000.0;
    std::vector<Block> blocks;

    long length() const
    {
        long n = 0;
        for (const auto& b : blocks)
            n += b.n;
        return n;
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
            if (e.voice (v).stamp() != stamps[(size_t) v])
            {
                const Voice& w = e.voice (v);
                stamps[(size_t) v] = w.stamp();
                s += " v" + std::to_string (v) + ":" + std::to_string (w.stamp()) + "/" + std::to_string (w.owner()) + "/"
                   + std::to_string (w.note()) + "/" + std::to_string (w.velocity()) + "/" + std::to_string (w.seed());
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

// Both channels of a rendered script, and where each block ended.
struct Take
{
    std::vector<float> left, right;
    std::vector<long> blockEnds;
};

inline Take play (const Script& script, CpuPath path, Decisions* decisions = nullptr)
{
    auto e = makeEngine (script.rate);
    e->setCpuPath (path);
    Take take;
    const long length = script.length();
    take.left.resize ((size_t) length);
    take.right.resize ((size_t) length);
    std::vector<std::int64_t> stamps (Engine::numVoices, 0);
    long pos = 0;
    for (const auto& b : script.blocks)
    {
        e->process (b.patch, b.bpm, b.beat, b.playing, take.left.data() + pos, take.right.data() + pos, b.n,
                    b.events.data(), (int) b.events.size());
        if (decisions != nullptr)
            decisions->note (*e, stamps);
        pos += b.n;
        take.blockEnds.push_back (pos);
    }
    return take;
}

// A busy performance that reaches every part of the engine: four smiths on
// four materials and hammers, bounces, chains, a glide, rust, the dip and its
// hiss, sparks, strings, sub, hearth, echo and room; a keyboard chord, then
// the keyboard playing; the hardening, storm and quench gestures. Blocks come
// from nextBlock; the patch changes (to the keyboard playing) on a block
// boundary.
inline Script busyScene (const std::function<int()>& nextBlock)
{
    constexpr double rate = 48000.0, bpm = 131.0;
    constexpr long length = 5 * 48000, keysFrom = 2 * 48000;
    auto patch = [] (int keys)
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
    };

    // Note messages at absolute samples (the hearth gesture acts from the
    // next block on, so no block size would do).
    std::vector<std::pair<long, MidiEv>> events;
    for (int k : { 48, 52, 55 })
        events.push_back ({ 1000, noteOn (k) });
    for (int k : { 48, 52, 55 })
        events.push_back ({ 60000, noteOff (k) });
    events.push_back ({ 70000, noteOn (27) });   // hardening
    events.push_back ({ 70100, noteOff (27) });
    events.push_back ({ 80000, noteOn (25) });   // storm
    events.push_back ({ 90000, noteOff (25) });
    for (int i = 0; i < 12; ++i)                  // the keyboard plays
        events.push_back ({ keysFrom + 3000 * i + 17, noteOn (40 + 3 * i, 0, 0.9f) });
    events.push_back ({ 150000, noteOn (24) });  // quench
    events.push_back ({ 170000, noteOff (24) });

    Script s { "busy", rate, {} };
    const double beatsPerSample = bpm / 60.0 / rate;
    size_t next = 0;
    for (long pos = 0; pos < length;)
    {
        long n = std::min<long> (nextBlock(), length - pos);
        if (pos < keysFrom)
            n = std::min (n, keysFrom - pos);
        Block b;
        b.n = (int) n;
        b.patch = patch (pos < keysFrom ? 0 : 1);
        b.bpm = bpm;
        b.beat = pos * beatsPerSample;
        for (; next < events.size() && events[next].first < pos + n; ++next)
        {
            MidiEv ev = events[next].second;
            ev.sample = (int) (events[next].first - pos);
            b.events.push_back (ev);
        }
        s.blocks.push_back (b);
        pos += n;
    }
    return s;
}

// Any patch the snapshot could hand over; extremes come up often (a fifth of
// the values are 0 and a fifth 1).
inline SeqPatch randomPatch (std::mt19937& g)
{
    auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (g); };
    auto unit = [&]
    {
        const int k = pick (0, 9);
        return k < 2 ? 0.0f : k < 4 ? 1.0f : std::uniform_real_distribution<float> (0.0f, 1.0f) (g);
    };
    SeqPatch p;
    for (auto& r : p.rings)
    {
        r.on = pick (0, 4) != 0;
        r.steg = pick (1, 16);
        r.slag = pick (0, r.steg);
        r.vrid = pick (0, 15);
        r.takt = pick (0, 3);
        r.mat = pick (0, 5);
        r.ham = pick (0, 3);
        r.toner = pick (1, 16);
        r.omf = pick (1, 14);
        r.okt = pick (-2, 2);
        r.lag = pick (0, 2);
        r.klang = unit();
        r.ljus = unit();
        r.studs = unit();
        r.kedja = unit();
        r.glid = unit();
        r.pan = unit() * 2.0f - 1.0f;
        r.niva = unit();
    }
    static constexpr int bars[] = { 0, 1, 2, 4, 8 };
    p.skala = pick (0, 8);
    p.grund = pick (0, 11);
    p.ackord = pick (0, 7);
    p.ettan = bars[pick (0, 4)];
    p.keys = pick (0, 2);
    p.spel = pick (0, 3);
    p.seed = pick (0, 9999);
    p.dejavu = unit();
    p.kaos = unit();
    p.harda = pick (0, 3) == 0;
    p.sympati = unit();
    p.gnistor = unit();
    p.hardning = unit();
    p.rost = unit();
    p.sub = unit();
    p.hammare = unit();
    p.glod = unit();
    p.eko = unit();
    p.rum = unit();
    p.ekotid = pick (0, 4);
    p.gain = std::pow (10.0f, (unit() * 36.0f - 30.0f) * 0.05f);   // -30..+6 dB
    return p;
}

// Random patches, MIDI (gestures, the keyboard, notes out of range, events
// beyond the block) and transport (stops, jumps, loops, tempo changes) in
// blocks of 1..4096 samples, for `seconds` at one rate.
inline Script randomScene (double rate, unsigned seed, double seconds)
{
    std::mt19937 g (seed);
    auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (g); };
    Script s { "random " + std::to_string ((int) rate), rate, {} };
    SeqPatch patch = randomPatch (g);
    double bpm = 128.0, beat = 0.0;
    bool playing = true;
    for (long rendered = 0; rendered < (long) (seconds * rate);)
    {
        const int k = pick (0, 9);
        const int n = k == 0 ? 1 : k == 1 ? 4096 : pick (1, k < 5 ? 64 : 4096);
        if (pick (0, 7) == 0)
            patch = randomPatch (g);
        if (pick (0, 19) == 0)
            playing = ! playing;
        if (pick (0, 19) == 0)
            beat = pick (-8, 2000) + pick (0, 999) / 1000.0;   // a jump or a loop
        if (pick (0, 19) == 0)
            bpm = pick (20, 400);

        Block b;
        b.n = n;
        b.patch = patch;
        b.bpm = bpm;
        b.beat = beat;
        b.playing = playing;
        for (int i = pick (0, 6); i > 0; --i)
        {
            const int kind = pick (0, 5);
            const int note = kind == 0 ? pick (24, 27) : kind == 1 ? pick (-5, 140) : pick (36, 96);
            b.events.push_back ({ pick (-2, n + 2), note, pick (0, 127) / 127.0f, pick (0, 2) != 0 });
        }
        std::sort (b.events.begin(), b.events.end(), [] (auto& a, auto& c) { return a.sample < c.sample; });
        s.blocks.push_back (b);
        beat += playing ? n * bpm / 60.0 / rate : 0.0;
        rendered += n;
    }
    return s;
}

// The knobs a player turns while the forge plays: every global level swept
// down to zero and back up over some seconds, block by block, with the
// keyboard and the gestures in between; the transport stops for the last
// second so that everything rings out.
inline Script sweepScene()
{
    constexpr double rate = 48000.0, bpm = 124.0;
    constexpr int block = 480;
    Script s { "sweep", rate, {} };
    const int blocks = 8 * (int) rate / block;
    for (int i = 0; i < blocks; ++i)
    {
        const float t = (float) i / (float) blocks;
        const float tri = std::fabs (1.0f - 2.0f * std::fmod (3.0f * t, 1.0f));   // 1 .. 0 .. 1, three times
        Block b;
        b.n = block;
        SeqPatch& p = b.patch;
        for (int k = 0; k < 4; ++k)
        {
            auto& r = p.rings[k];
            r.mat = (k + i / 100) % 6;
            r.ham = (2 * k + i / 150) % 4;
            r.studs = k == 0 ? 0.5f : 0.0f;
            r.glid = k == 1 ? 0.02f + 0.1f * tri : 0.0f;
            r.takt = k == 3 ? 3 : 1;
            r.slag = 5 + 2 * k;
        }
        p.sympati = tri;
        p.eko = 0.8f * tri;
        p.sub = 1.0f - tri;
        p.rum = tri * tri;
        p.glod = 0.2f + 0.8f * tri;
        p.gnistor = 0.5f;
        p.hardning = t > 0.5f ? 0.6f : 0.0f;
        p.gain = 0.2f + 0.8f * tri;
        p.keys = i < blocks / 2 ? 0 : 1;
        b.bpm = bpm;
        b.beat = i * block * bpm / 60.0 / rate;
        b.playing = i < blocks - (int) rate / block;
        if (i % 37 == 5)
            b.events.push_back (noteOn (40 + i % 30, i % 200, 0.7f));
        if (i % 37 == 20)
            b.events.push_back (noteOff (40 + (i - 15) % 30, 3));
        if (i % 150 == 70)
            b.events.push_back (noteOn (24 + (i / 150) % 4, 100));
        if (i % 150 == 90)
            b.events.push_back (noteOff (24 + (i / 150) % 4, 0));
        s.blocks.push_back (b);
    }
    return s;
}

} // namespace sm::test
