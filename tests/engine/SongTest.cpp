#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace sm;
using namespace sm::test;

namespace
{
// A song whose every strike draws randomness: detuned rusty modes, a chain
// that fires on some strikes only, bounces, sparks, a gliding smith, glow
// and volume away from the engine's starting values, and the keyboard
// playing the second smith's metal at fixed places in the song.
SeqPatch song()
{
    SeqPatch p;
    p.rings[0].studs = 0.6f;
    p.rings[1].kedja = 0.5f;
    p.rings[2].kedja = 0.4f;
    p.rings[2].mat = 5;
    p.rings[3].glid = 0.4f;
    p.rost = 0.8f;
    p.sub = 0.5f;
    p.gnistor = 0.9f;
    p.sympati = 0.4f;
    p.eko = 0.6f;
    p.rum = 0.5f;
    p.glod = 0.8f;
    p.gain = 0.9f;
    p.keys = 1;
    p.spel = 1;
    return p;
}

constexpr double bpm = 133.0;
constexpr int block = 512;

// Renders seconds of the song from beat 0 in blocks, with three keyboard
// notes in the first second; returns left then right.
std::vector<float> play (Engine& e, double seconds)
{
    const SeqPatch p = song();
    const int n = (int) (seconds * 48000.0);
    const double bps = bpm / 60.0 / 48000.0;
    std::vector<float> l ((size_t) n), r ((size_t) n);
    for (int pos = 0; pos < n; pos += block)
    {
        std::vector<MidiEv> events;
        for (int at : { 3000, 20000, 41000 })
            if (at >= pos && at < pos + block)
                events.push_back (noteOn (60 + at % 7, at - pos, 0.7f));
        e.process (p, bpm, pos * bps, true, l.data() + pos, r.data() + pos, std::min (block, n - pos),
                   events.data(), (int) events.size());
    }
    l.insert (l.end(), r.begin(), r.end());
    return l;
}

// The host standing stopped for a while, as before an export.
void stand (Engine& e, double seconds, double beat = 0.0)
{
    std::vector<float> l (block), r (block);
    for (int pos = 0; pos < (int) (seconds * 48000.0); pos += block)
        e.process (song(), bpm, beat, false, l.data(), r.data(), block, nullptr, 0);
}

// Something else entirely: another seed on free-running defaults, a note
// played on the keyboard, then a key held down (it transposes the forge).
void noodle (Engine& e, double seconds)
{
    SeqPatch p = song();
    p.seed = 4242;
    p.rings[3].glid = 0.0f;
    std::vector<float> l (block), r (block);
    for (int pos = 0; pos < (int) (seconds * 48000.0); pos += block)
    {
        p.keys = pos == 0 ? 1 : 0;
        const MidiEv key = noteOn (pos == 0 ? 62 : 50);
        e.process (p, 128.0, pos * 128.0 / 60.0 / 48000.0, true, l.data(), r.data(), block, &key, pos <= block);
    }
}
} // namespace

// Every random draw of a strike comes from its place in the song, and a reset
// leaves nothing of what was played before: the song renders bit for bit
// alike after pre-rolls of any length, after other music and a reset, on
// every CPU path.
TEST (EngineSong, RendersAlikeWhateverCameBefore)
{
    std::vector<CpuPath> paths = vectorPaths();
    paths.insert (paths.begin(), CpuPath::baseline);
    for (CpuPath path : paths)
    {
        SCOPED_TRACE (cpuPathName (path));
        auto fresh = makeEngine();
        fresh->setCpuPath (path);
        const auto reference = play (*fresh, 3.0);

        struct Before
        {
            const char* name;
            double noodling, standing;
        };
        for (const Before& before : { Before { "a pre-roll of 1 s", 0.0, 1.0 },
                                      Before { "a pre-roll of 2.3 s", 0.0, 2.3 },
                                      Before { "other music, a reset, a pre-roll of 0.5 s", 1.7, 0.5 },
                                      Before { "other music and a reset", 2.0, 0.0 } })
        {
            SCOPED_TRACE (before.name);
            auto e = makeEngine();
            e->setCpuPath (path);
            if (before.noodling > 0.0)
            {
                noodle (*e, before.noodling);
                ASSERT_NE (e->transposition(), 0);
                e->reset();
            }
            stand (*e, before.standing, 7.5);
            const auto take = play (*e, 3.0);
            ASSERT_EQ (take.size(), reference.size());
            EXPECT_EQ (std::memcmp (take.data(), reference.data(), take.size() * sizeof (float)), 0);
        }
    }
}

// The chain's draw, taken from the strike's place in the song, keeps its
// distribution: a chain of 0.3 follows about 30 % of the strikes.
TEST (EngineSong, ChainFollowsItsShareOfTheStrikes)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.rings[0].kedja = 0.3f;
    p.rings[1].on = true;
    p.rings[1].slag = 0;   // smith 2 sounds only when chained
    std::vector<float> l (4096), r (4096);
    const int steps = 1200;   // 6000 samples each at 1/16 and 120 BPM
    for (int pos = 0; pos < steps * 6000; pos += 4096)
        e->process (p, 120.0, pos / 24000.0, true, l.data(), r.data(), 4096, nullptr, 0);
    const int strikes = e->hitCount[0].load(), chained = e->hitCount[1].load();
    ASSERT_GE (strikes, steps);
    EXPECT_NEAR ((double) chained / strikes, 0.3, 0.05);
}
