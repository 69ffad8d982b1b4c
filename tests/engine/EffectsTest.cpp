/*
 * Tests each effect stage of the engine in isolation: the sympathetic string bank, the sub bass,
 * sparks, the dub echo, room and echo line sizes, the limiter and the hearth. Some tests build a
 * stage directly, call prepare (and reset) before feeding it, then read its coefficients or state.
 * Others strike through makeEngine and hitRing or render, then inspect the stage through the
 * engine's accessors.
 */
#include "EngineFixture.h"
#include "Hearth.h"
#include "Limiter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sm;
using namespace sm::test;

TEST (Effects, SympatheticStringsTuneToTheStruckNote)
{
    Sympathy bank;
    bank.prepare (48000.0f);
    bank.reset();
    // Smith 2 owns strings 8 to 11, tuned to note 69 (440 Hz) and its partials at 1, 2, 3 and 6
    // times that.
    bank.retune (2, 69.0f, 0.0f);
    const float freq[] = { 440.0f, 880.0f, 1320.0f, 2640.0f };
    const float ringTime[] = { 1.5f, 1.5f / 1.4f, 1.5f / 1.8f, 1.5f / 2.2f };   // 1.5, 1.07, 0.83, 0.68 s
    for (int k = 0; k < 4; ++k)
    {
        const int i = 8 + k;
        const double r = std::hypot ((double) bank.cosR (i), (double) bank.sinR (i));
        // The pole's angle times rate/2π gives its frequency, e.g. 440 Hz for string 8.
        EXPECT_NEAR (std::atan2 (bank.sinR (i), bank.cosR (i)) * 48000.0 / (2.0 * M_PI), freq[k], 0.01);
        // -6.9078 is ln(0.001), so this is the time to fall by 60 dB from the pole radius r; the
        // base 1.5 s is divided by 1, 1.4, 1.8 and 2.2 up the partials.
        EXPECT_NEAR (-6.9078 / (48000.0 * std::log (r)), ringTime[k], 2e-3 * ringTime[k]);
        // Input gain is (1 - r)·14 divided by the partial's number.
        EXPECT_NEAR (bank.inGain (i), (1.0 - r) * 14.0 / (k + 1), 1e-3 * bank.inGain (i));
    }
    for (int i : { 0, 4, 12 })
        EXPECT_EQ (bank.cosR (i), 0.0f) << "other smiths' strings are untouched";

    // Retuning keeps the strings ringing.
    std::vector<float> l (16, 0.0f), r (16, 0.0f);
    // A unit impulse on sample 0 sets the strings ringing before the retune.
    l[0] = r[0] = 1.0f;
    bank.process<Narrow> (l.data(), r.data(), 10, 1.0f);
    const float re = bank.re (8), im = bank.im (8);
    ASSERT_NE (im, 0.0f);
    // Retuning rewrites the coefficients but must leave the re/im state as it was.
    bank.retune (2, 57.0f, 1.0f);
    EXPECT_EQ (bank.re (8), re);
    EXPECT_EQ (bank.im (8), im);
}

TEST (Effects, StrikeTriggersAndTheSubBelow70Hz)
{
    // Each note's pitch is dropped by octaves until it is under 70 Hz: note 60 (261.6 Hz) falls
    // two octaves to 65.406, and note 81 (880 Hz) falls four to 55.
    const std::pair<float, float> cases[] = { { 60.0f, 65.406f }, { 45.0f, 55.0f }, { 21.0f, 27.5f }, { 81.0f, 55.0f }, { 94.0f, 58.270f } };
    for (auto [note, hz] : cases)
    {
        auto e = makeEngine();
        SeqPatch p = quietPatch();
        e->hitRing (0, note, 0.9f, 0, p, 6000.0f, false);
        EXPECT_NEAR (e->subBass().target(), hz, 0.005f) << "note " << note;
        // When the sub is silent it jumps straight to the new target instead of gliding.
        EXPECT_EQ (e->subBass().freq(), e->subBass().target()) << "a silent sub jumps";
        EXPECT_EQ (e->subBass().env(), 0.9f);
    }

    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.sub = 1.0f;
    p.gnistor = 1.0f;
    p.rings[1].on = true;
    e->hitRing (1, 45.0f, 1.0f, 0, p, 6000.0f, false);
    EXPECT_EQ (e->subBass().env(), 0.0f) << "only smith 1 drives the sub";
    EXPECT_EQ (e->sparkPool().activeCount(), 10) << "every strike sprays its sparks";
    const auto& strings = e->sympathyBank();
    EXPECT_NEAR (std::atan2 (strings.sinR (4), strings.cosR (4)) * 48000.0 / (2.0 * M_PI), 110.0, 0.01) << "the striking smith's strings";
    EXPECT_EQ (strings.cosR (0), 0.0f);

    e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, false);
    // The sub is still sounding, so this hit sets a new target and leaves freq where it was until
    // samples run.
    e->hitRing (0, 45.0f, 1.0f, 0, p, 6000.0f, false);   // still sounding: glide
    EXPECT_NEAR (e->subBass().freq(), 65.406f, 0.005f);
    render (*e, p, 1);
    // A single sample covers 0.2 % of the gap: 65.406 - 10.406·0.002 ≈ 65.385 Hz.
    EXPECT_NEAR (e->subBass().freq(), 65.406f + (55.0f - 65.406f) * 0.002f, 0.005f);
    // Per-sample decay factor for a 0.47 s time constant.
    EXPECT_FLOAT_EQ (e->subBass().decay(), std::exp (-1.0f / (0.47f * 48000.0f)));
}

TEST (Effects, SparkCountsByHammer)
{
    // Hammer index paired with the number of sparks one full strike spawns.
    const std::pair<int, int> cases[] = { { 0, 10 }, { 1, 3 }, { 2, 12 }, { 3, 1 } };
    for (auto [ham, count] : cases)
    {
        Sparks sparks;
        sparks.prepare (48000.0f);
        EXPECT_EQ (sparks.spawn (1.0f, 0.5f, ham, 1.0f, 0.0f), count) << "hammer " << ham;
        EXPECT_EQ (sparks.activeCount(), count);
        EXPECT_EQ (sparks.spawn (1.0f, 0.5f, ham, 0.0f, 0.0f), 0) << "gnistor 0";
        for (int i = 0; i < count; ++i)
        {
            const auto& s = sparks.ping (i);
            EXPECT_TRUE (s.length >= 48 && s.length <= 240);
            // 0.184 s is 8832 samples at 48 kHz.
            EXPECT_TRUE (s.delay >= 0 && s.delay <= (int) (0.184f * 48000.0f));   // (0.12 A + 0.04) s, A up to 1.2
            EXPECT_TRUE (s.omega >= 2800.0f * 2.0f * (float) M_PI / 48000.0f && s.omega <= 8800.0f * 2.0f * (float) M_PI / 48000.0f);
        }
    }

    // A full pool loses the rest; sparks that have played free their slots.
    Sparks sparks;
    sparks.prepare (48000.0f);
    // Six strikes of 12 sparks ask for more than the pool holds.
    for (int i = 0; i < 6; ++i)
        sparks.spawn (1.0f, 0.5f, 2, 1.0f, 0.0f);
    EXPECT_EQ (sparks.activeCount(), Sparks::capacity);
    auto mix = std::make_unique<VoiceMix>();
    std::vector<float> l (maxRun + 8), r (maxRun + 8);
    // A second of rendering outlasts every spark's delay (at most 8832) plus its length (at most
    // 240).
    for (int i = 0; i < 48000; i += maxRun)
    {
        sparks.plan (maxRun, *mix, false);
        sparks.process<Narrow> (*mix, l.data(), r.data(), maxRun);
    }
    EXPECT_EQ (sparks.activeCount(), 0);
}

TEST (Effects, EchoDelayFollowsTempo)
{
    struct Case { int ekotid; double bpm; double rate; int delay; };
    // At 120 BPM a beat is 24000 samples: index 2 gives one beat, and indices 1 and 4 give three
    // quarters. At 20 BPM, 1.5 beats is clamped to two samples below the 96008-sample line. At 100
    // Hz the delay is raised to at least 16.
    const Case cases[] = {
        { 2, 120.0, 48000.0, 24000 },
        { 1, 120.0, 48000.0, 18000 },
        { 4, 120.0, 48000.0, 18000 },
        { 3, 20.0, 48000.0, 96006 },   // 216000 clamped to the line
        { 3, 20.0, 44100.0, 88206 },
        { 0, 400.0, 100.0, 16 },       // 7 samples is too short
        { 7, 120.0, 48000.0, 18000 },  // index clamped to 3/16
    };
    for (const auto& c : cases)
        EXPECT_EQ (DubEcho::delaySamples (c.ekotid, c.bpm, c.rate, DubEcho::lineLength (c.rate)), c.delay)
            << "ekotid " << c.ekotid << " at " << c.bpm;
}

TEST (Effects, EchoAnswersOnTheOtherSide)
{
    // The left line takes the first 1000 floats and the right line starts at float 1000.
    std::vector<float> lines (2008);
    DubEcho echo;
    echo.prepare (lines.data(), lines.data() + 1000, 1000);
    const int d = 100;
    std::vector<float> outL (2 * d + 8), outR (2 * d + 8);
    outL[0] = 1.0f;
    echo.process<Narrow> (outL.data(), outR.data(), 2 * d + 1, 1.0f, d);
    // The unit impulse is taken back out of sample 0, so only what the echo added is left.
    outL[0] -= 1.0f;
    // The first repeat reaches the right side after d samples, at 0.8·0.6 = 0.48.
    EXPECT_NEAR (outR[d], 0.8f * 0.6f, 1e-6f);
    EXPECT_EQ (outL[d], 0.0f);
    // The second repeat crosses back to the left at 2d, quieter than the first.
    EXPECT_NE (outL[2 * d], 0.0f);
    EXPECT_LT (std::fabs (outL[2 * d]), 0.48f);
    EXPECT_EQ (outR[2 * d], 0.0f);
    for (int i = 1; i < d; ++i)
        ASSERT_TRUE (outL[i] == 0.0f && outR[i] == 0.0f);
}

TEST (Effects, RoomAndEchoLinesScaleWithTheSampleRate)
{
    struct Case { double rate; int room[4]; int echo; };
    // The echo line is 2 s plus 8 samples at every rate, e.g. 88208 at 44.1 kHz, and the room
    // lines grow in proportion to the rate.
    const Case cases[] = {
        { 44100.0, { 948, 1220, 1400, 1719 }, 88208 },
        { 48000.0, { 1032, 1328, 1524, 1872 }, 96008 },
        { 96000.0, { 2063, 2655, 3047, 3743 }, 192008 },
    };
    for (const auto& c : cases)
    {
        auto e = makeEngine (c.rate);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (e->roomLines().length (k), c.room[k]) << c.rate << " line " << k;
        EXPECT_EQ (e->dubEcho().length(), c.echo);
    }
}

TEST (Effects, LimiterCurve)
{
    // Inputs up to 0.9 in size pass unchanged, and above that they bend towards ±1.
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 0.9f, 0.9f }, { -0.9f, -0.9f },
        { 1.0f, 0.937995f }, { -1.0f, -0.937995f }, { 1.5f, 0.998367f },
    };
    for (auto [in, out] : cases)
        EXPECT_NEAR (Limiter::limit (in), out, 1e-5f) << in;
    // Even inputs near the float maximum stay inside ±1.
    for (float x : { 2.0f, 10.0f, 1e6f, 3e38f })
    {
        EXPECT_LE (Limiter::limit (x), 1.0f);
        EXPECT_GE (Limiter::limit (-x), -1.0f);
        EXPECT_GT (Limiter::limit (x), 0.99f);
    }
}

TEST (Effects, HearthSaturatesOnlyAboveQuarterGlow)
{
    // At a glow of 0.25 or below, saturate returns its input exactly.
    for (float g : { 0.0f, 0.1f, 0.25f })
        for (float x : { 0.01f, 0.5f, -2.0f })
            EXPECT_EQ (Hearth::saturate (x, g), x);
    EXPECT_NEAR (Hearth::saturate (0.01f, 1.0f) / 0.01f, 1.49f, 0.02f);
    EXPECT_LT (Hearth::saturate (2.0f, 1.0f), 0.6f);

    // The hearth gesture lifts the smoothed glow towards 1 with a 30 ms time constant.
    auto e = makeEngine();
    const SeqPatch p = quietPatch();
    // The note-26 gesture sets glow to 0.5 within the first sample.
    render (*e, p, 1, false, 0.0, 120.0, { noteOn (26) });
    EXPECT_FLOAT_EQ (e->glowLevel(), 0.5f);
    // 1440 samples is 30 ms at 48 kHz, one time constant: 1 - 0.5·e⁻¹ ≈ 0.816.
    render (*e, p, 1440);
    EXPECT_NEAR (e->glowLevel(), 1.0f - 0.5f * std::exp (-1.0f), 2e-3f);
}
