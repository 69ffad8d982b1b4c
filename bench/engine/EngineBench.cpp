// The engine's figures at 48 kHz, all measured in one run and interleaved,
// so that the noise of a shared machine falls on every figure alike; each
// figure is the best of several repetitions.
//
//   reference    a bare bank of 32 voices x 28 modes (ReferenceBank.h), for
//                every instruction set the CPU has; the fastest is the reference
//   heaviest     32 ACKORD voices of 25 modes, every effect on, re-struck all
//                the time; its ratio to the reference
//   preset 0     "Kolbädden" playing; ns per sample and real-time factor
//   ring-out     every voice struck once (the rings with their bounces and
//                the keyboard, within 70 ms), then 20 s of decay with the
//                transport stopped; its worst block (the best of the
//                repetitions for each block) against an average block of
//                the heaviest load; and the same with all 32 strikes in one
//                block
//   small blocks preset 0 and the heaviest load in blocks of 16, 32 and 64:
//                their cost per sample against blocks of 512
// for every CPU path of the engine. The engine sets flush-to-zero itself;
// the bench leaves the CPU's control word alone.
//
//   engine_bench                          prints the figures
//   engine_bench --references             only those of the reference banks
//   engine_bench --callgrind NAME PATH    renders one scenario (reference,
//                                         heaviest, preset0, ringout) on one
//                                         path (baseline, avx2, avx512) with
//                                         callgrind instrumentation around the
//                                         measured part (bench/callgrind.sh)
//   engine_bench --profile NAME PATH S [N] renders S seconds of one scenario in
//                                         blocks of N (512), for a sampling
//                                         profiler (perf record)
//   engine_bench --wav FILE [N]           renders N bars (default 8) of preset 0
//                                         at 128 BPM to a 16-bit stereo WAV

#include "Denormals.h"
#include "Engine.h"
#include "../HeaviestLoad.h"
#include "ParamTable.h"
#include "ReferenceBank.h"
#include "../SliceTimes.h"
#include "WavWriter.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace sm;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int repetitions = 9;
// Live players' block lengths; the per-sample cost of each against blocks of 512.
constexpr int smallBlocks[] = { 16, 32, 64 };

using timing::Clock;
using timing::nanos;

// Factory preset 0, "Kolbädden", as a fresh instance's snapshot sees it.
SeqPatch kolbadden() { return snapshot (presetValues (presets()[0])); }

// The heaviest load (bench/HeaviestLoad.h) as the plug-in would read it.
SeqPatch heaviest (int keys) { return snapshot (bench::heaviestLoad (keys)); }

const std::vector<MidiEv> chordKeys = { { 0, 48, 1.0f, true }, { 0, 51, 1.0f, true }, { 0, 55, 1.0f, true },
                                        { 0, 58, 1.0f, true }, { 0, 62, 1.0f, true } };   // [0, 3, 7, 10, 14]

std::vector<MidiEv> keyboardNotes()
{
    std::vector<MidiEv> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back ({ i * 8, 43 + 2 * i, 1.0f, true });
    return notes;
}

struct Load
{
    double voices = 0.0, modes = 0.0;
    int samples = 0;

    void sample (const Engine& e)
    {
        for (int v = 0; v < Engine::numVoices; ++v)
            if (e.voice (v).active())
            {
                voices += 1.0;
                modes += e.voice (v).modes().count();
            }
        ++samples;
    }
};

// One engine rendering one scenario block by block, in blocks of `length`.
struct Player
{
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    int length;
    std::vector<float> l = std::vector<float> ((size_t) length), r = std::vector<float> ((size_t) length);
    double beat = 0.0;
    int blocks = 0;

    explicit Player (CpuPath path, int blockLength = block) : length (blockLength)
    {
        engine->prepare (rate, length);
        engine->setCpuPath (path);
    }

    long samples() const { return (long) blocks * length; }

    void play (const SeqPatch& p, bool playing = true, const std::vector<MidiEv>& events = {})
    {
        engine->process (p, 128.0, beat, playing, l.data(), r.data(), length, events.data(), (int) events.size());
        beat += length * 128.0 / 60.0 / rate;
        ++blocks;
    }
};

// Preset 0 after two seconds of warming up.
struct PresetZero
{
    SeqPatch patch = kolbadden();
    Player player;

    explicit PresetZero (CpuPath path, int length = block) : player (path, length)
    {
        while (player.samples() < 2 * (long) rate)
            player.play (patch);
    }
    void step() { player.play (patch); }
};

// The heaviest load after two seconds: the chord set in the first block,
// then the keyboard re-strikes its eight voices every 16384 samples (0.34 s).
struct Heaviest
{
    SeqPatch chordPatch = heaviest (0), playPatch = heaviest (1);
    std::vector<MidiEv> notes = keyboardNotes(), none;
    Player player;

    explicit Heaviest (CpuPath path, int length = block) : player (path, length)
    {
        player.play (chordPatch, true, chordKeys);
        while (player.samples() < 2 * (long) rate)
            step();
    }
    void step() { player.play (playPatch, true, player.samples() % 16384 == 0 ? notes : none); }
};

// Every voice struck once, then the decay: the four smiths strike on the
// first step with five bounces each (which fill their six voices within
// 70 ms) and the keyboard plays its eight voices; the transport stops after
// the first block and everything rings out. With `burst`, all 32 strikes
// come in one block instead (24 straight calls of hitRing, timed with it).
struct RingOut
{
    SeqPatch chordPatch = ringOutPatch (0), playPatch = ringOutPatch (1);
    std::vector<MidiEv> notes = keyboardNotes();
    Player player;
    bool burst;

    static SeqPatch ringOutPatch (int keys)
    {
        SeqPatch p = heaviest (keys);
        for (auto& r : p.rings)
            r.kedja = 0.0f;   // no chain re-strikes a voice
        return p;
    }

    RingOut (CpuPath path, bool burstStrikes) : player (path), burst (burstStrikes)
    {
        if (burst)
            player.play (chordPatch, false, chordKeys);
    }

    void step()
    {
        if (burst && player.blocks == 1)
        {
            for (int s = 0; s < 4; ++s)
                for (int v = 0; v < Engine::voicesPerSmith; ++v)
                    player.engine->hitRing (s, 40.0f + 7.0f * s + 3.0f * v, 1.0f, -1, playPatch, 2812.5f, false);
            player.play (playPatch, false, notes);
        }
        else if (! burst && player.blocks == 0)
            player.play (chordPatch, true, chordKeys);
        else if (! burst && player.blocks == 1)
            player.play (playPatch, false, notes);
        else
            player.play (playPatch, false);
    }
};

constexpr int ringOutBlocks = 20 * (int) rate / block;

// The reference bank: random modes with a 7 s ring, struck every 4096 samples.
struct Reference
{
    std::vector<bench::RefVoice> voices = std::vector<bench::RefVoice> (bench::refVoices);
    std::unique_ptr<bench::RefOut> out = std::make_unique<bench::RefOut>();
    std::vector<float> impulse = std::vector<float> (bench::refRun);
    const bench::RefKernel& kernel;
    long pos = 0;

    explicit Reference (const bench::RefKernel& k) : kernel (k)
    {
        std::mt19937 g (1);
        std::uniform_real_distribution<float> u (0.0f, 1.0f);
        for (auto& v : voices)
        {
            std::memset (&v, 0, sizeof v);
            v.damp = 1.0f;
            for (int m = 0; m < bench::refModes; ++m)
            {
                const float w = 0.01f + 2.0f * u (g), radius = 0.99998f;
                v.cosR[m] = radius * std::cos (w);
                v.sinR[m] = radius * std::sin (w);
                v.inGain[m] = u (g);
                v.gainL[m] = v.gainR[m] = 0.7f;
            }
        }
        impulse[0] = 1.0f;
    }

    void step()   // one run of refRun samples
    {
        kernel.run (voices.data(), bench::refVoices, pos % 4096 == 0 ? impulse.data() : nullptr, bench::refRun, *out);
        pos += bench::refRun;
    }
};

using timing::SliceTimes;

struct Figures
{
    SliceTimes preset0, heavy;
    std::vector<double> ringOut = std::vector<double> (ringOutBlocks, 1e30);   // best per block
    std::vector<double> burst = std::vector<double> (ringOutBlocks, 1e30);
    Load presetLoad, heavyLoad;
    SliceTimes presetSmall[std::size (smallBlocks)], heavySmall[std::size (smallBlocks)];
};

void measureRingOut (CpuPath path, bool burst, std::vector<double>& best)
{
    RingOut scene (path, burst);
    for (int b = 0; b < ringOutBlocks; ++b)
    {
        const auto start = Clock::now();
        scene.step();
        best[(size_t) b] = std::min (best[(size_t) b], nanos (Clock::now() - start));
    }
}

std::vector<CpuPath> supportedPaths()
{
    std::vector<CpuPath> paths;
    for (int p = 0; p < cpuPaths; ++p)
        if (cpuSupports ((CpuPath) p))
            paths.push_back ((CpuPath) p);
    return paths;
}

std::vector<const bench::RefKernel*> supportedReferences()
{
    std::vector<const bench::RefKernel*> refs;
    for (auto* k : { &bench::refSse2, &bench::refAvx2, &bench::refAvx512x8, &bench::refAvx512x16, &bench::refAvx512x16Held,
                     &bench::refAvx512x16Pairs })
        if (cpuSupports (k->path))
            refs.push_back (k);
    return refs;
}

int printFigures (bool referencesOnly)
{
    const auto paths = referencesOnly ? std::vector<CpuPath> {} : supportedPaths();
    const auto refs = supportedReferences();
    std::vector<SliceTimes> refTimes (refs.size());
    std::vector<Figures> figures (paths.size());

    for (int rep = 0; rep < repetitions; ++rep)
    {
        for (size_t i = 0; i < refs.size(); ++i)
        {
            const ScopedFlushDenormals flush;   // as inside the engine
            Reference ref (*refs[i]);
            for (int k = 0; k < 32; ++k)
                ref.step();
            refTimes[i].measure (3 * (int) rate / bench::refRun, bench::refRun, [&] { ref.step(); });
        }
        for (size_t i = 0; i < paths.size(); ++i)
        {
            Figures& f = figures[i];
            {
                PresetZero p (paths[i]);
                f.preset0.measure (5 * (int) rate / block, block, [&] { p.step(); });
                if (rep == 0)
                {
                    for (int b = 0; b < 64; ++b, p.step())
                        f.presetLoad.sample (*p.player.engine);
                }
            }
            {
                Heaviest h (paths[i]);
                f.heavy.measure (3 * (int) rate / block, block, [&] { h.step(); });
                if (rep == 0)
                {
                    for (int b = 0; b < 64; ++b, h.step())
                        f.heavyLoad.sample (*h.player.engine);
                }
            }
            measureRingOut (paths[i], false, f.ringOut);
            measureRingOut (paths[i], true, f.burst);
            for (size_t k = 0; k < std::size (smallBlocks); ++k)
            {
                const int n = smallBlocks[k];
                PresetZero p (paths[i], n);
                f.presetSmall[k].measure (5 * (int) rate / n, n, [&] { p.step(); });
                Heaviest h (paths[i], n);
                f.heavySmall[k].measure (3 * (int) rate / n, n, [&] { h.step(); });
            }
        }
    }

    char date[32];
    const std::time_t now = std::time (nullptr);
    std::strftime (date, sizeof date, "%Y-%m-%d", std::localtime (&now));
    std::printf ("Ferrik engine bench, %s, 48 kHz, blocks of %d, each slice the best of %d interleaved repetitions\n\n",
                 date, block, repetitions);

    std::printf ("Reference: bare bank of %d voices x %d modes, state in registers over runs of %d samples\n",
                 bench::refVoices, bench::refModes, bench::refRun);
    size_t fastest = 0;
    for (size_t i = 0; i < refs.size(); ++i)
    {
        std::printf ("  %-34s %7.1f ns/sample\n", refs[i]->name, refTimes[i].ns());
        if (refTimes[i].ns() < refTimes[fastest].ns())
            fastest = i;
    }
    const double reference = refTimes[fastest].ns();
    std::printf ("  reference = %s: %.1f ns/sample\n\n", refs[fastest]->name, reference);

    const auto verdict = [] (bool met) { return met ? "met" : "NOT met"; };
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const Figures& f = figures[i];
        const double heavy = f.heavy.ns(), preset0 = f.preset0.ns();
        const double heavyBlock = heavy * block;
        const auto worst = std::max_element (f.ringOut.begin(), f.ringOut.end());
        const double ratio = heavy / reference;
        const double rt = 1e9 / rate / preset0;
        const double decay = *worst / heavyBlock;
        std::printf ("Engine, %s path%s\n", cpuPathName (paths[i]), paths[i] == bestCpuPath() ? " (chosen on this CPU)" : "");
        std::printf ("  heaviest load   %7.1f ns/sample  = %.2f x reference  (target <= 1.4: %s)  %.1f voices, %.0f modes\n",
                     heavy, ratio, verdict (ratio <= 1.4),
                     f.heavyLoad.voices / f.heavyLoad.samples, f.heavyLoad.modes / f.heavyLoad.samples);
        std::printf ("  preset 0        %7.1f ns/sample  = %.0f x real time  (target >= 600: %s)  %.1f voices, %.0f modes\n",
                     preset0, rt, verdict (rt >= 600.0),
                     f.presetLoad.voices / f.presetLoad.samples, f.presetLoad.modes / f.presetLoad.samples);
        std::printf ("  ring-out        worst block %.1f us (block %d, %.2f s) = %.2f x a heaviest block of %.1f us  (target <= 1.1: %s)\n",
                     *worst / 1000.0, (int) (worst - f.ringOut.begin()), (worst - f.ringOut.begin()) * block / rate,
                     decay, heavyBlock / 1000.0, verdict (decay <= 1.1));
        std::printf ("                  blocks at 1 s, 5 s, 10 s, 19.9 s: %.1f, %.1f, %.1f, %.1f us\n",
                     f.ringOut[(size_t) (rate / block)] / 1000.0, f.ringOut[(size_t) (5 * rate / block)] / 1000.0,
                     f.ringOut[(size_t) (10 * rate / block)] / 1000.0, f.ringOut.back() / 1000.0);
        std::printf ("  blocks of       preset 0 ns/sample (x blocks of %d)   heaviest ns/sample (x blocks of %d)\n", block, block);
        for (size_t k = 0; k < std::size (smallBlocks); ++k)
        {
            const int n = smallBlocks[k];
            const double p = f.presetSmall[k].ns() / preset0, h = f.heavySmall[k].ns() / heavy;
            std::printf ("  %13d   %7.1f (%.2f x%s)                   %7.1f (%.2f x%s)\n", n, f.presetSmall[k].ns(), p,
                         n == 32 ? p <= 1.5 ? ", target <= 1.5: met" : ", target <= 1.5: NOT met" : "",
                         f.heavySmall[k].ns(), h,
                         n == 32 ? h <= 1.2 ? ", target <= 1.2: met" : ", target <= 1.2: NOT met" : "");
        }
        std::printf ("  %13d   %7.1f                              %7.1f\n", block, preset0, heavy);
        const auto burstWorst = std::max_element (f.burst.begin(), f.burst.end());
        std::printf ("  all 32 strikes in one block: that block %.1f us = %.2f x a heaviest block; worst later block %.2f x\n\n",
                     *burstWorst / 1000.0, *burstWorst / heavyBlock,
                     *std::max_element (f.burst.begin() + 1, f.burst.end()) / heavyBlock);
    }
    return 0;
}

CpuPath pathNamed (const std::string& name)
{
    return name == "avx512" ? CpuPath::avx512 : name == "avx2" ? CpuPath::avx2 : CpuPath::baseline;
}

const bench::RefKernel& referenceFor (CpuPath path)
{
    return path == CpuPath::avx512 ? bench::refAvx512x16Pairs : path == CpuPath::avx2 ? bench::refAvx2 : bench::refSse2;
}

// One scenario for a profiler: the rendering only, for `seconds`.
int profile (const std::string& name, const std::string& pathName, double seconds, int length)
{
    const CpuPath path = pathNamed (pathName);
    const int blocks = (int) (seconds * rate / length);
    if (! cpuSupports (path))
        return 1;
    if (name == "reference")
    {
        Reference ref (referenceFor (path));
        for (int i = 0; i < blocks * length / bench::refRun; ++i)
            ref.step();
    }
    else if (name == "heaviest")
    {
        Heaviest h (path, length);
        for (int b = 0; b < blocks; ++b)
            h.step();
    }
    else if (name == "preset0")
    {
        PresetZero p (path, length);
        for (int b = 0; b < blocks; ++b)
            p.step();
    }
    else
    {
        for (int done = 0; done < blocks;)
        {
            RingOut r (path, false);
            for (int b = 0; b < ringOutBlocks && done < blocks; ++b, ++done)
                r.step();
        }
    }
    return 0;
}

// One scenario under callgrind: instrumentation only around the measured part.
int callgrind (const std::string& name, const std::string& pathName)
{
    const CpuPath path = pathNamed (pathName);
    if (! cpuSupports (path))
    {
        std::printf ("path %s not available\n", pathName.c_str());
        return 1;
    }
    long samples = 0;
    if (name == "reference")
    {
        Reference ref (referenceFor (path));
        CALLGRIND_START_INSTRUMENTATION;
        for (int i = 0; i < (int) rate / 2 / bench::refRun; ++i, samples += bench::refRun)
            ref.step();
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    else if (name == "heaviest" || name == "preset0")
    {
        auto run = [&] (auto& scene, int blocks)
        {
            CALLGRIND_START_INSTRUMENTATION;
            for (int b = 0; b < blocks; ++b, samples += block)
                scene.step();
            CALLGRIND_STOP_INSTRUMENTATION;
        };
        if (name == "heaviest")
        {
            Heaviest h (path);
            run (h, (int) rate / 2 / block);
        }
        else
        {
            PresetZero p (path);
            run (p, 2 * (int) rate / block);
        }
    }
    else if (name == "ringout")
    {
        RingOut scene (path, false);
        CALLGRIND_START_INSTRUMENTATION;
        for (int b = 0; b < (int) rate / block; ++b, samples += block)
            scene.step();
        CALLGRIND_STOP_INSTRUMENTATION;
    }
    else
    {
        std::printf ("unknown scenario %s\n", name.c_str());
        return 1;
    }
    std::printf ("samples %ld\n", samples);
    return 0;
}

// Renders sample by sample, so that each strike's sample can be listed next
// to the WAV (FILE.strikes: sample, smith, MIDI note) for checking onsets.
int renderWav (const char* path, int bars)
{
    const SeqPatch p = kolbadden();
    auto engine = std::make_unique<Engine>();
    engine->prepare (rate, block);
    const int total = (int) (bars * 4 * 60.0 / 128.0 * rate);
    std::vector<float> left ((size_t) total), right ((size_t) total);
    std::FILE* log = std::fopen ((std::string (path) + ".strikes").c_str(), "w");
    for (int pos = 0; pos < total; ++pos)
    {
        int before[4];
        for (int s = 0; s < 4; ++s)
            before[s] = engine->hitCount[s].load();
        engine->process (p, 128.0, pos * 128.0 / 60.0 / rate, true, left.data() + pos, right.data() + pos, 1, nullptr, 0);
        for (int s = 0; s < 4; ++s)
            if (log != nullptr && engine->hitCount[s].load() != before[s])
                std::fprintf (log, "%d %d %d\n", pos, s, engine->lastNote[s].load());
    }
    if (log != nullptr)
        std::fclose (log);
    std::printf ("%d bars, %d samples, strikes per smith: %d %d %d %d\n", bars, total,
                 engine->hitCount[0].load(), engine->hitCount[1].load(), engine->hitCount[2].load(), engine->hitCount[3].load());
    return bench::writeWav16 (path, left, right, (int) rate) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc >= 3 && std::strcmp (argv[1], "--wav") == 0)
        return renderWav (argv[2], argc >= 4 ? std::atoi (argv[3]) : 8);
    if (argc >= 5 && std::strcmp (argv[1], "--profile") == 0)
        return profile (argv[2], argv[3], std::atof (argv[4]), argc >= 6 ? std::max (std::atoi (argv[5]), 1) : block);
    if (argc >= 4 && std::strcmp (argv[1], "--callgrind") == 0)
        return callgrind (argv[2], argv[3]);
    return printFigures (argc >= 2 && std::strcmp (argv[1], "--references") == 0);
}
