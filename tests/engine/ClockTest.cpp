#include "EngineFixture.h"
#include "Rings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace sm;
using namespace sm::test;

namespace
{
struct ClockCase
{
    const char* name;
    double bpm;
    int takt;
    int ettan;      // bars
    int steg, slag;
    int gesture;    // held from the first sample, -1 none
    double beat0;
    int samples;
    std::vector<long> strikes;
};

// At 48 kHz one beat is 24000 samples at 120 BPM and 12000 at 240 BPM.
const ClockCase clockCases[] = {
    { "first step strikes on sample 0, then every 6000 samples at 1/16",
      120, 1, 0, 16, 16, -1, 0.0, 24001, { 0, 6000, 12000, 18000, 24000 } },
    { "block starting at beat 0.9 at 1/8 strikes first at beat 1.0",
      120, 0, 0, 16, 16, -1, 0.9, 15000, { 2400, 14400 } },
    { "ettan 1 bar restarts the ring at every bar line",
      240, 0, 1, 7, 1, -1, 0.0, 100000, { 0, 42000, 48000, 90000, 96000 } },
    { "ettan off lets the ring run on over the bar line",
      240, 0, 0, 7, 1, -1, 0.0, 100000, { 0, 42000, 84000 } },
    { "storm halves the step",
      120, 1, 0, 16, 16, 25, 0.0, 12000, { 0, 3000, 6000, 9000 } },
    { "quench keeps only hits within half a step after a bar line",
      240, 1, 0, 16, 16, 24, 0.0, 60000, { 0, 48000 } },
};
} // namespace

TEST (EngineClock, StrikesLandOnTheirSamples)
{
    for (const auto& c : clockCases)
    {
        SCOPED_TRACE (c.name);
        auto e = makeEngine();
        SeqPatch p = quietPatch();
        p.rings[0].takt = c.takt;
        p.rings[0].steg = c.steg;
        p.rings[0].slag = c.slag;
        p.ettan = c.ettan;
        std::vector<MidiEv> events;
        if (c.gesture >= 0)
            events.push_back (noteOn (c.gesture));
        EXPECT_EQ (strikeSamples (*e, p, c.bpm, c.beat0, c.samples, 0, events), c.strikes);
    }
}

TEST (EngineClock, StopAndRestartInsideAStepDoesNotStrikeAgain)
{
    const SeqPatch p = quietPatch();   // 1/16: step 21 runs from beat 5.25 to 5.5

    auto e = makeEngine();
    EXPECT_EQ (strikeSamples (*e, p, 120, 5.25, 1200), std::vector<long> { 0 });
    render (*e, p, 1000, false, 5.3);   // stopped
    EXPECT_EQ (strikeSamples (*e, p, 120, 5.3, 6000), std::vector<long> { 4800 });

    // A fresh engine jumping to 5.3 is within the first 30 % of the step.
    auto fresh = makeEngine();
    EXPECT_EQ (strikeSamples (*fresh, p, 120, 5.3, 10), std::vector<long> { 0 });
}

// The ring clock's memory of its step means "paused here" and nothing more:
// play that starts anywhere else strikes the step it lands in (within its
// first 30 %), play that resumes where it paused never strikes twice.
TEST (EngineClock, PlayStartingWhereItDidNotStopStrikesItsStep)
{
    struct Case
    {
        const char* name;
        double bpm, from;   // the first stretch of play
        int samples;
        double resume;      // where play starts again, at 120 BPM
        std::vector<long> strikes;
    };
    // 1/16 at 120 BPM: a step is 0.25 beats or 6000 samples; step 21 runs from 5.25.
    const Case cases[] = {
        { "resumed where it paused", 120, 5.25, 1200, 5.3, { 4800 } },
        { "stopped inside the first step, back to the start", 120, 0.0, 2400, 0.0, { 0, 6000 } },
        { "located back inside the same step", 120, 5.25, 1200, 5.26, { 0, 5760 } },
        { "located into the step's later part", 120, 5.25, 1200, 5.4, { 2400 } },
        { "a free-running block at 128 BPM, then the song from its start", 128, 0.0, 512, 0.0, { 0, 6000 } },
    };
    const SeqPatch p = quietPatch();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto e = makeEngine();
        EXPECT_EQ (strikeSamples (*e, p, c.bpm, c.from, c.samples).front(), 0);
        render (*e, p, 4800, false, c.resume);   // stopped
        EXPECT_EQ (strikeSamples (*e, p, 120, c.resume, 6001), c.strikes);
    }
}

// Everything inside the engine runs per sample, so cutting the same run into
// other blocks must not move a strike or change a single output bit.
TEST (EngineClock, BlockSizeDoesNotChangeTheOutput)
{
    SeqPatch p;   // every smith playing with all effects, bounces and a chain
    p.rings[0].studs = 0.6f;
    p.rings[1].kedja = 0.7f;
    p.rings[2].mat = 5;
    p.rings[3].glid = 0.4f;
    p.sub = 0.5f;
    p.gnistor = 0.8f;
    p.eko = 0.6f;
    p.rum = 0.5f;
    p.hardning = 0.4f;
    p.rost = 0.3f;

    const int n = 48000;
    const double bpm = 133.0, beat0 = 3.7;
    const double bps = bpm / 60.0 / 48000.0;
    auto run = [&] (auto nextBlock)
    {
        auto e = makeEngine();
        std::vector<float> l ((size_t) n), r ((size_t) n);
        for (int pos = 0; pos < n;)
        {
            const int len = std::min (nextBlock(), n - pos);
            e->process (p, bpm, beat0 + pos * bps, true, l.data() + pos, r.data() + pos, len, nullptr, 0);
            pos += len;
        }
        l.insert (l.end(), r.begin(), r.end());
        return l;
    };

    const auto whole = run ([] { return 4096; });
    std::mt19937 rng (7);
    const auto random = run ([&] { return (int) (rng() % 700) + 1; });
    const auto single = run ([] { return 1; });
    EXPECT_EQ (std::memcmp (whole.data(), random.data(), whole.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (whole.data(), single.data(), whole.size() * sizeof (float)), 0);
}

TEST (EngineClock, EventsAreTakenOnTheirSampleAndNeverBeyondTheBlock)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.keys = 1;   // SPELA: each note-on starts the next keyboard voice
    render (*e, p, 4, false, 0.0, 120.0, { noteOn (60, 0), noteOn (64, 0), noteOn (67, 5) });

    const int held = (int) (0.25f * 48000.0f);
    for (int v : { 24, 25 })
    {
        EXPECT_TRUE (e->voice (v).active);
        EXPECT_EQ (e->voice (v).holdLeft, held - 4) << "voice " << v << " started on sample 0";
    }
    EXPECT_FALSE (e->voice (26).active);
    EXPECT_FALSE (e->isHeld (67));
}

TEST (EngineClock, TranspositionRaisesTheRingNotes)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.harda = true;
    render (*e, p, 1, false, 0.0, 120.0, { noteOn (50) });   // grund 5: pitch class 2 is -3
    ASSERT_EQ (e->transposition(), -3);
    strikeSamples (*e, p, 120, 0.0, 1);
    const auto info = rings::info (0, 0, 0, p);
    EXPECT_EQ (e->lastNote[0].load(), rings::hitNote (0, info, p) - 3);
    EXPECT_EQ (e->lastLoopPos[0].load(), info.loopPos);
}

TEST (EngineClock, PublishesTransportAndGestures)
{
    auto e = makeEngine();
    const SeqPatch p = quietPatch();
    render (*e, p, 16, true, 12.5, 97.0, { noteOn (25), noteOn (24, 3) });
    EXPECT_EQ (e->uiBeat.load(), 12.5);
    EXPECT_EQ (e->uiBpm.load(), 97.0);
    EXPECT_TRUE (e->uiPlaying.load());
    EXPECT_FALSE (e->uiStorm.load()) << "storm is published at block start";
    EXPECT_EQ (e->uiGesture.load(), 25);
    EXPECT_GT (e->meter[0].load(), 0.0f);

    render (*e, p, 16, false, 12.5, 97.0, { noteOn (27), noteOff (25) });
    EXPECT_TRUE (e->uiStorm.load());
    EXPECT_FALSE (e->uiPlaying.load());
    EXPECT_EQ (e->uiGesture.load(), 27);
}
