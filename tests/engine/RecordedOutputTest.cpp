#include "Scenes.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace sm;
using namespace sm::test;

// The engine's output, recorded: the baseline path renders these scenes bit
// for bit as the recording says, and every path decides as it says (which
// voice, whose strike, when, which note). The recording keeps, per stretch
// of 8192 samples of a scene, a hash of the samples and of the decisions of
// the blocks that end in it, with the stretch's peak and energy, so that a
// mismatch says where it is and roughly how far off.
//
// To record anew (after a change that is meant to change the sound):
//   FERRIK_RECORD=1 build-engine/tests/engine/engine_tests --gtest_filter='RecordedOutput.*'

namespace
{
constexpr long stretch = 8192;

std::vector<Script> scenes()
{
    std::vector<Script> s;
    s.push_back (busyScene ([] { return 256; }));
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        s.push_back (randomScene (rate, 2026u + (unsigned) rate, 4.0));
    s.push_back (sweepScene());

    // Every smith on every 1/32 step of ACKORD with bounces, chains and long
    // rings, a five-key chord, the keyboard playing, every effect full; then
    // the transport stops and it all rings out.
    Script heavy { "heaviest", 48000.0, {} };
    for (int i = 0; i < 400; ++i)
    {
        Block b;
        b.n = 512;
        SeqPatch& p = b.patch;
        for (int k = 0; k < 4; ++k)
        {
            auto& r = p.rings[k];
            r.steg = r.slag = 16;
            r.takt = 3;
            r.mat = Mat::ackord;
            r.ham = k;
            r.klang = r.ljus = r.studs = r.kedja = 1.0f;
            r.okt = k == 0 ? 1 : 0;
        }
        p.keys = i == 0 ? 0 : 1;
        p.kaos = 0.0f;
        p.rost = 0.3f;
        p.sympati = p.gnistor = p.sub = p.glod = p.eko = p.rum = p.gain = 1.0f;
        b.bpm = 128.0;
        b.beat = i * 512 * 128.0 / 60.0 / 48000.0;
        b.playing = i < 200;
        if (i == 0)
            for (int k : { 48, 51, 55, 58, 62 })
                b.events.push_back (noteOn (k, 0, 1.0f));
        if (i % 32 == 1 && i < 200)
            for (int k = 0; k < 8; ++k)
                b.events.push_back (noteOn (43 + 2 * k, 8 * k, 1.0f));
        heavy.blocks.push_back (b);
    }
    s.push_back (heavy);
    return s;
}

std::uint64_t fnv (std::uint64_t h, const void* data, size_t bytes)
{
    const auto* p = static_cast<const unsigned char*> (data);
    for (size_t i = 0; i < bytes; ++i)
        h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

struct Stretch
{
    std::uint64_t audio = 0, decisions = 0;
    float peak = 0.0f;
    double energy = 0.0;
};

// The stretches of one scene's take.
std::vector<Stretch> stretchesOf (const Take& take, const Decisions& d)
{
    const long length = (long) take.left.size();
    std::vector<Stretch> out ((size_t) ((length + stretch - 1) / stretch));
    for (size_t k = 0; k < out.size(); ++k)
    {
        const long from = (long) k * stretch, to = std::min (length, from + stretch);
        Stretch& s = out[k];
        s.audio = fnv (0xcbf29ce484222325ull, take.left.data() + from, sizeof (float) * (size_t) (to - from));
        s.audio = fnv (s.audio, take.right.data() + from, sizeof (float) * (size_t) (to - from));
        for (long i = from; i < to; ++i)
            for (float v : { take.left[(size_t) i], take.right[(size_t) i] })
            {
                s.peak = std::max (s.peak, std::fabs (v));
                s.energy += (double) v * v;
            }
        s.decisions = 0xcbf29ce484222325ull;
    }
    for (size_t b = 0; b < take.blockEnds.size(); ++b)
    {
        Stretch& s = out[(size_t) ((take.blockEnds[b] - 1) / stretch)];
        s.decisions = fnv (s.decisions, d.log[b].data(), d.log[b].size());
    }
    return out;
}

std::string fixturePath() { return std::string (FERRIK_ENGINE_FIXTURES) + "/recorded-output.txt"; }

// scene name -> stretches, from the recording.
std::map<std::string, std::vector<Stretch>> readRecording()
{
    std::map<std::string, std::vector<Stretch>> r;
    std::ifstream in (fixturePath());
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        // name (may hold a space) | index audio decisions peak energy
        const auto bar = line.find ('|');
        std::istringstream rest (line.substr (bar + 1));
        std::string audio, decisions, peak, energy;
        size_t index;
        rest >> index >> audio >> decisions >> peak >> energy;
        auto& v = r[line.substr (0, bar)];
        v.resize (std::max (v.size(), index + 1));
        v[index] = { std::stoull (audio, nullptr, 16), std::stoull (decisions, nullptr, 16),
                     std::strtof (peak.c_str(), nullptr), std::strtod (energy.c_str(), nullptr) };
    }
    return r;
}

bool recording() { return std::getenv ("FERRIK_RECORD") != nullptr; }
} // namespace

TEST (RecordedOutput, BaselineRendersTheRecordingBitForBit)
{
    const auto all = scenes();
    if (recording())
    {
        std::FILE* f = std::fopen (fixturePath().c_str(), "w");
        ASSERT_NE (f, nullptr) << fixturePath();
        std::fprintf (f, "# scene|stretch audio-hash decisions-hash peak energy (stretches of %ld samples; "
                         "see RecordedOutputTest.cpp)\n", stretch);
        for (const auto& scene : all)
        {
            Decisions d;
            const auto st = stretchesOf (play (scene, CpuPath::baseline, &d), d);
            for (size_t k = 0; k < st.size(); ++k)
                std::fprintf (f, "%s|%zu %016" PRIx64 " %016" PRIx64 " %a %a\n", scene.name.c_str(), k, st[k].audio,
                              st[k].decisions, (double) st[k].peak, st[k].energy);
        }
        std::fclose (f);
        GTEST_SKIP() << "recorded to " << fixturePath();
    }

    const auto recorded = readRecording();
    ASSERT_EQ (recorded.size(), all.size()) << "a recording of every scene in " << fixturePath();
    for (const auto& scene : all)
    {
        Decisions d;
        const auto now = stretchesOf (play (scene, CpuPath::baseline, &d), d);
        const auto& then = recorded.at (scene.name);
        ASSERT_EQ (now.size(), then.size()) << scene.name;
        for (size_t k = 0; k < now.size(); ++k)
        {
            const std::string where = scene.name + ", samples " + std::to_string (k * stretch) + " to "
                                    + std::to_string ((k + 1) * stretch - 1);
            ASSERT_EQ (now[k].decisions, then[k].decisions) << where << ": other decisions";
            ASSERT_EQ (now[k].audio, then[k].audio) << where << ": other samples (peak " << now[k].peak << ", recorded "
                                                    << then[k].peak << "; energy " << now[k].energy << ", recorded "
                                                    << then[k].energy << ")";
        }
    }
}

// The vector paths round differently (PathTest.cpp) but decide the same.
TEST (RecordedOutput, EveryPathDecidesAsRecorded)
{
    if (recording())
        GTEST_SKIP();
    const auto recorded = readRecording();
    for (CpuPath path : vectorPaths())
        for (const auto& scene : scenes())
        {
            Decisions d;
            const auto now = stretchesOf (play (scene, path, &d), d);
            const auto& then = recorded.at (scene.name);
            ASSERT_EQ (now.size(), then.size()) << scene.name;
            for (size_t k = 0; k < now.size(); ++k)
                ASSERT_EQ (now[k].decisions, then[k].decisions)
                    << cpuPathName (path) << ", " << scene.name << ", samples " << k * stretch << " on";
        }
}
