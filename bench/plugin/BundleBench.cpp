// The built LV2 bundle as a host runs it: loaded with lilv through the
// tests' host (tests/lv2/LilvHost.h), and run in blocks of 16, 32,
// 64 and 512 frames at 48 kHz. Two scenes, as in engine_bench: preset 0 (a
// fresh instance, which plays it on its own clock) and the heaviest load
// (its parameters sent as patch:Set messages, a five-key chord, then the
// keyboard re-striking eight voices every 16384 frames), in ns per frame, so
// that the cost of every block shows as the difference between lengths.
//
//   bundle_bench    (the build tree's Ferrik.lv2, or the one FERRIK_LV2_BUNDLE names)

#include "BundleParameters.h"
#include "FerrikBundle.h"
#include "LilvHost.h"
#include "../HeaviestLoad.h"
#include "../SliceTimes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockLengths[] = { 16, 32, 64, 512 };
constexpr int repetitions = 7;

// The heaviest load (bench/HeaviestLoad.h) as patch:Set messages, every
// parameter of the table with its ID as the host knows it.
std::vector<std::pair<std::string, float>> heaviestParams (int keys)
{
    const auto values = sm::bench::heaviestLoad (keys);
    std::vector<std::pair<std::string, float>> p;
    sm::forEachParam ([&] (int i, const auto& row, int smith) {
        p.push_back ({ smith < 0 ? std::string (row.id) : "r" + std::to_string (smith + 1) + "_" + row.id, values[(size_t) i] });
    });
    return p;
}

// An ID the bundle does not describe would be dropped without a word, and
// the scene played with that parameter at whatever the instance held.
bool bundleDescribes (const std::vector<std::pair<std::string, float>>& params)
{
    std::set<std::string> known;
    for (const auto& b : ferrik::bundleParameters())
        known.insert (b.id);
    bool all = true;
    for (const auto& [id, value] : params)
        if (known.count (id) == 0)
        {
            std::fprintf (stderr, "the bundle has no parameter %s\n", id.c_str());
            all = false;
        }
    return all;
}

struct Note
{
    int frame, key;
};

// One instance of the bundle (the tests' lilv host) in blocks of n frames.
struct Player
{
    lv2host::Instance instance;
    const int n;
    long frames = 0;

    Player (int length) : instance (ferrik::world(), plugin(), rate, (uint32_t) length), n (length) { instance.activate(); }

    static const LilvPlugin* plugin() { return ferrik::world().plugin (ferrik::pluginUri); }

    void run (const std::vector<std::pair<std::string, float>>& params = {}, const std::vector<Note>& notes = {})
    {
        for (const auto& [id, value] : params)
            instance.patchSet (0, ferrik::parameterUri (id), value);
        for (const auto& note : notes)
            instance.noteOn ((uint32_t) note.frame, 0, note.key, 127);
        instance.run ((uint32_t) n);
        frames += n;
    }

    // The loudest sample of both outputs over the next `blocks` blocks.
    template <class Step>
    float peakOver (int blocks, Step&& step)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            step();
            for (uint32_t o = 0; o < instance.numAudioOutputs(); ++o)
                for (int i = 0; i < n; ++i)
                    peak = std::max (peak, std::abs (instance.audioOutput (o)[i]));
        }
        return peak;
    }
};

using timing::SliceTimes;

// `seconds` after two seconds of warming up; false if it played silence.
bool presetZero (int n, double seconds, SliceTimes& times)
{
    Player p (n);
    while (p.frames < 2 * (long) rate)
        p.run();
    times.measure ((long) (seconds * rate) / n, n, [&] { p.run(); });
    return p.peakOver ((int) rate / n, [&] { p.run(); }) > 1e-3f;
}

bool heaviest (int n, double seconds, SliceTimes& times)
{
    Player p (n);
    const std::vector<Note> chord = { { 0, 48 }, { 0, 51 }, { 0, 55 }, { 0, 58 }, { 0, 62 } };
    std::vector<Note> keyboard;
    for (int i = 0; i < 8; ++i)
        keyboard.push_back ({ i * 8, 43 + 2 * i });
    // The keyboard's notes fall in the block that starts on a multiple of
    // 16384 frames, and in the few after it when blocks are short.
    std::vector<Note> notes;
    notes.reserve (keyboard.size());
    const auto step = [&]
    {
        const long at = p.frames % 16384;
        notes.clear();
        for (const auto& k : keyboard)
            if (k.frame >= at && k.frame < at + n)
                notes.push_back ({ (int) (k.frame - at), k.key });
        p.run ({}, notes);
    };
    p.run (heaviestParams (0), chord);
    p.run (heaviestParams (1));
    while (p.frames < 2 * (long) rate)
        step();
    times.measure ((long) (seconds * rate) / n, n, step);
    return p.peakOver ((int) rate / n, step) > 1e-3f;
}
} // namespace

int main()
{
    constexpr int sizes = (int) std::size (blockLengths);
    SliceTimes presetTimes[sizes], heavyTimes[sizes];
    try
    {
        if (Player::plugin() == nullptr)
        {
            std::fprintf (stderr, "no %s in %s\n", ferrik::pluginUri.c_str(), ferrik::bundleDir().c_str());
            return 1;
        }
        if (! bundleDescribes (heaviestParams (0)))
            return 1;
        for (int rep = 0; rep < repetitions; ++rep)
            for (int k = 0; k < sizes; ++k)
                if (! presetZero (blockLengths[k], 3.0, presetTimes[k]) || ! heaviest (blockLengths[k], 2.0, heavyTimes[k]))
                {
                    std::fprintf (stderr, "the bundle played silence\n");
                    return 1;
                }
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "%s\n", e.what());
        return 1;
    }
    double preset[sizes], heavy[sizes];
    for (int k = 0; k < sizes; ++k)
    {
        preset[k] = presetTimes[k].ns();
        heavy[k] = heavyTimes[k].ns();
    }

    char date[32];
    const std::time_t now = std::time (nullptr);
    std::strftime (date, sizeof date, "%Y-%m-%d", std::localtime (&now));
    std::printf ("Ferrik through the LV2 bundle, %s, 48 kHz, each slice the best of %d interleaved repetitions\n", date, repetitions);
    std::printf ("  %s\n", ferrik::bundleDir().c_str());
    const int last = sizes - 1;
    std::printf ("  block   preset 0 ns/frame (x %d)   heaviest ns/frame (x %d)\n", blockLengths[last], blockLengths[last]);
    for (int k = 0; k < sizes; ++k)
        std::printf ("  %5d   %8.1f (%.2f x, %.0f x real time)   %8.1f (%.2f x)\n", blockLengths[k], preset[k],
                     preset[k] / preset[last], 1e9 / rate / preset[k], heavy[k], heavy[k] / heavy[last]);
    // From c(n) = a + F / n at 16 and 512 frames.
    const double perBlock = blockLengths[0] / (1.0 - (double) blockLengths[0] / blockLengths[last]) / 1000.0;
    std::printf ("  fixed cost per block (from %d and %d frames): preset 0 %.2f us, heaviest %.2f us\n", blockLengths[0],
                 blockLengths[last], (preset[0] - preset[last]) * perBlock, (heavy[0] - heavy[last]) * perBlock);
    return 0;
}
