/*
 * Checks the voice: the mode count, ratios and coefficients that a keyboard start derives from
 * material, note, rate and chord, and the rule-built plate and chain tables. It also checks the
 * ring times and level trims, the hammer's excitation length, the hardening dip and the fall to
 * idle. Through a whole engine it checks voice choice and stealing, the glide of a gliding smith,
 * and reset. The helpers build a voice from quietPatch with smith 0's material and hammer set, and
 * read the largest ratio among the live modes.
 */
#include "EngineFixture.h"
#include "Materials.h"
#include "Tables.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sm;
using namespace sm::test;

namespace
{
// A voice of smith 0 started by a keyboard note (0.25 s hold, no glide).
Voice struck (const SeqPatch& p, float note, float sampleRate = 48000.0f, const std::vector<int>& chord = {})
{
    Voice v;
    // The rate is set on the field rather than through prepare, so the modes are derived against
    // this rate.
    v.sampleRate = sampleRate;
    VoiceStart s;
    s.note = note;
    s.keyboard = true;
    s.chord = chord.data();
    s.chordSize = (int) chord.size();
    s.stamp = 1;
    v.start (s, p);
    return v;
}

SeqPatch withMaterial (int mat, int ham = 0)
{
    SeqPatch p = quietPatch();
    p.rings[0].mat = mat;
    p.rings[0].ham = ham;
    return p;
}

float maxRatio (const Voice& v)
{
    float m = 0.0f;
    // Only the first modeCount slots are scanned, so a voice without modes yields 0.
    for (int i = 0; i < v.modeCount; ++i)
        m = std::max (m, v.ratio[i]);
    return m;
}
} // namespace

TEST (Voice, ModeCountsFollowTheAudibleRange)
{
    struct Case { int mat; float note; float rate; std::vector<int> chord; int modes; float topRatio; };
    // Per the case comments, the modes kept lie between 20 Hz and 0.45 of the rate. For example,
    // 7040 Hz × 3.011 = 21197 Hz stays under 21600 Hz, and 27.5 Hz × 0.5 = 13.75 Hz is dropped. A
    // topRatio of 0 skips the ratio check for material 5, whose modes come from the chord.
    const Case cases[] = {
        { 0, 69.0f, 48000.0f, {}, 12, 8.215f },   // STÅL at 440 Hz: all rows under 21600 Hz
        { 0, 117.0f, 48000.0f, {}, 8, 3.011f },   // at 7040 Hz only the rows up to 3.011
        { 0, 21.0f, 48000.0f, {}, 11, 8.215f },   // the 0.5 row of 27.5 Hz falls below 20 Hz
        { 1, 69.0f, 48000.0f, {}, 8, 18.64f },
        { 2, 69.0f, 48000.0f, {}, 22, 16.6577f },
        { 3, 69.0f, 48000.0f, {}, 6, 6.07f },
        { 4, 69.0f, 48000.0f, {}, 16, 18.2933f },
        { 4, 105.0f, 44100.0f, {}, 5, 5.0744f },  // 3520 Hz: 5 partials under 19845 Hz
        { 5, 48.0f, 48000.0f, { 0, 3, 7, 10, 14 }, 25, 0.0f },
        { 5, 48.0f, 48000.0f, { 0, 7 }, 10, 0.0f },
        { 5, 140.0f, 48000.0f, { 0, 7 }, 0, 0.0f },
    };
    for (const auto& c : cases)
    {
        const Voice v = struck (withMaterial (c.mat), c.note, c.rate, c.chord);
        EXPECT_EQ (v.modeCount, c.modes) << "material " << c.mat << " note " << c.note;
        if (c.topRatio > 0.0f)
        {
            EXPECT_NEAR (maxRatio (v), c.topRatio, 1e-3f) << "material " << c.mat << " note " << c.note;
        }
        // The slots past modeCount must hold zero coefficients and gain, so any loop over all
        // maxModes slots adds nothing from them.
        for (int m = v.modeCount; m < maxModes; ++m)
            ASSERT_TRUE (v.cosR[m] == 0.0f && v.sinR[m] == 0.0f && v.inGain[m] == 0.0f) << "unused slots stay silent";
    }
}

TEST (Voice, SteelAt440HasTheTableFrequencies)
{
    const Voice v = struck (withMaterial (0), 69.0f);
    ASSERT_EQ (v.modeCount, 12);
    const auto& rows = materialModes (0);
    for (int m = 0; m < 12; ++m)
    {
        // The angle of the rotation (cosR, sinR) is the mode's step per sample. Multiplied by
        // 48000 and divided by 2π, it gives Hz, so the row of ratio 1 must come out at 440 Hz.
        const float w = std::atan2 (v.sinR[m], v.cosR[m]);
        EXPECT_NEAR (w * 48000.0f / 6.2831853f, 440.0f * rows[(size_t) m].ratio, 0.05f);
        // A rotation radius below 1 makes every mode decay rather than ring forever.
        EXPECT_LT (std::hypot (v.cosR[m], v.sinR[m]), 1.0f);
    }
}

TEST (Voice, RuleBuiltTables)
{
    const auto& plate = materialModes (2);
    const auto& chain = materialModes (4);
    ASSERT_EQ (plate.size(), 22u);
    ASSERT_EQ (chain.size(), 16u);
    const Mode expected[] = {
        { 1.0f, 0.85f, 1.0f }, { 2.0428f, 0.4554f, 0.9346f }, { 2.9572f, 0.6855f, 0.8772f },
        { 3.7808f, 0.625f, 0.8264f }, { 4.0f, 0.3446f, 0.7812f }, plate[21],
        { 1.0006f, 1.0f, 1.0f }, { 2.0048f, 0.5359f, 0.885f }, { 18.2933f, 0.0825f, 0.339f },
    };
    // The two arrays are paired by index. The last plate row, plate[21], sits on the expected side
    // while its wanted values sit on the actual side.
    const Mode actual[] = { plate[0], plate[1], plate[2], plate[3], plate[4],
                            { 16.6577f, 0.2415f, 0.4049f }, chain[0], chain[1], chain[15] };
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_NEAR (actual[i].ratio, expected[i].ratio, 1e-4f) << "row " << i;
        EXPECT_NEAR (actual[i].weight, expected[i].weight, 1e-4f) << "row " << i;
        EXPECT_NEAR (actual[i].decay, expected[i].decay, 1e-4f) << "row " << i;
    }
    EXPECT_TRUE (materialModes (5).empty());
    // Index 9 clamps to material 5, which has no rows; index -1 clamps to material 0, with its 12
    // rows.
    EXPECT_EQ (materialModes (9).size(), 0u) << "index clamped to ACKORD";
    EXPECT_EQ (materialModes (-1).size(), 12u) << "index clamped to STÅL";
}

TEST (Voice, RingTimesAndTrims)
{
    EXPECT_FLOAT_EQ (baseT60 (0, 0.0f), 0.25f);
    EXPECT_NEAR (baseT60 (0, 1.0f), 7.0f, 1e-5f);
    // The value for material 3 at 0.5 is the geometric mean of 0.06 and 1.6, that is √0.096 ≈
    // 0.310.
    EXPECT_NEAR (baseT60 (3, 0.5f), std::sqrt (0.06f * 1.6f), 1e-6f);

    // Note 51 gets the mean of two neighbouring trims, and note 63 of material 2 lies halfway
    // between 0.3327 and 0.3075, so trims are interpolated linearly between table notes. Notes 81
    // and 100 both give the last trim, 0.937.
    EXPECT_NEAR (levelTrim (0, 1, 51.0f), (0.041f + 0.0996f) / 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ (levelTrim (0, 1, 20.0f), 0.0299f);
    EXPECT_FLOAT_EQ (levelTrim (0, 1, 100.0f), 0.937f);
    EXPECT_FLOAT_EQ (levelTrim (0, 1, 81.0f), 0.937f);
    EXPECT_FLOAT_EQ (levelTrim (0, 1, 69.0f), 0.3872f);
    EXPECT_FLOAT_EQ (levelTrim (5, 3, 33.0f), 0.4864f);
    EXPECT_NEAR (levelTrim (2, 2, 63.0f), 0.3327f + (0.3075f - 0.3327f) * 0.5f, 1e-6f);

    // Rust 1 shortens every mode's ring time by 55 %.
    SeqPatch p = withMaterial (0);
    const Voice clean = struck (p, 60.0f);
    p.rost = 1.0f;
    const Voice rusty = struck (p, 60.0f);
    ASSERT_EQ (clean.modeCount, rusty.modeCount);
    for (int m = 0; m < clean.modeCount; ++m)
        EXPECT_NEAR (std::log ((double) clean.radius[m]) / std::log ((double) rusty.radius[m]), 0.45, 2e-3);
    EXPECT_NE (clean.ratio[1], rusty.ratio[1]) << "rust detunes the modes";
    EXPECT_NEAR (rusty.ratio[1], 1.0f, 0.03f);
}

TEST (Voice, ExcitationLengthsByHammer)
{
    // At 48 kHz these lengths are about 0.7 ms, 6 ms, 35 ms and 0.4 s. Whatever the hammer,
    // holdLeft stays 12000 samples, the helper's 0.25 s hold.
    const std::pair<int, int> cases[] = { { 0, 33 }, { 1, 288 }, { 2, 1680 }, { 3, 19200 } };
    for (auto [ham, len] : cases)
    {
        const Voice v = struck (withMaterial (0, ham), 60.0f);
        EXPECT_EQ (v.excLen, len) << "hammer " << ham;
        EXPECT_EQ (v.holdLeft, 12000);
    }
}

TEST (Voice, DippedSixtyMillisecondsAfterAStrikeAtFullHardening)
{
    SeqPatch p = withMaterial (0);
    p.hardning = 1.0f;
    Voice v = struck (p, 60.0f);
    float l = 0.0f, r = 0.0f;
    // 2880 samples are 60 ms at 48 kHz, and damp stays at 1 through all of them.
    for (int i = 0; i < 2880; ++i)
        v.render (l, r);
    EXPECT_EQ (v.damp, 1.0f);
    v.render (l, r);   // sample 2880 = 60 ms
    // One sample into the dip, damp has taken one step of a 30 ms decay, exp(-1 / 1440), and hiss
    // one step of 0.99985 from 0.5. A dipIn of -1 means no dip is left pending.
    EXPECT_FLOAT_EQ (v.damp, std::exp (-1.0f / (0.03f * 48000.0f)));
    EXPECT_FLOAT_EQ (v.hiss, 0.5f * 0.99985f);
    EXPECT_EQ (v.dipIn, -1);

    p.hardning = 0.0f;
    EXPECT_EQ (struck (p, 60.0f).dipIn, -1) << "no hardening, no dip";
}

TEST (Voice, FallsIdleAfterItsHoldAndAQuietRun)
{
    // Above the audible range: no modes, silence, idle after hold + 257 samples.
    Voice v = struck (withMaterial (0), 150.0f);
    ASSERT_EQ (v.modeCount, 0);
    float l = 0.0f, r = 0.0f;
    // The voice has no modes, so only the hold and the quiet count keep it active: it is still
    // active after 12255 renders and idle after the 12256th.
    for (int i = 0; i < 12255; ++i)
        v.render (l, r);
    EXPECT_TRUE (v.active);
    v.render (l, r);
    EXPECT_FALSE (v.active);
    EXPECT_EQ (l, 0.0f);

    // A short steel strike rings out and falls idle within two seconds.
    SeqPatch p = withMaterial (0);
    p.rings[0].klang = 0.0f;
    Voice w = struck (p, 60.0f);
    int n = 0;
    // The loop stops at the fall to idle, or at 96000 samples, two seconds at 48 kHz.
    for (; w.active && n < 96000; ++n)
        w.render (l, r);
    EXPECT_FALSE (w.active);
    // The ringing voice must outlast the silent one's 12256 samples, and its level reaches exactly
    // zero.
    EXPECT_GT (n, 12256);
    EXPECT_EQ (w.level, 0.0f);
}

TEST (Voice, ChoiceFillsIdleVoicesThenStealsTheQuietest)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.rings[1].on = true;
    for (int i = 0; i < 6; ++i)
    {
        e->hitRing (1, 60.0f + i, i == 2 ? 0.3f : 1.0f, 0, p, 6000.0f, false);
        // Smith 1 owns voices 6 to 11, so its six strikes take them in order while they are idle.
        EXPECT_EQ (e->lastVoiceOf (1), 6 + i);
    }
    render (*e, p, 500);
    e->hitRing (1, 70.0f, 1.0f, 0, p, 6000.0f, false);
    // After 500 samples the third strike, at velocity 0.3, is the quietest, so its voice 8 is
    // stolen.
    EXPECT_EQ (e->lastVoiceOf (1), 8) << "the softly struck voice is the quietest";
    EXPECT_EQ (e->voice (8).note, 70.0f);

    // Equal levels: the age term decides, so the voice struck last is taken.
    auto f = makeEngine();
    for (int i = 0; i < 7; ++i)
        f->hitRing (1, 60.0f, 1.0f, 0, p, 6000.0f, false);
    EXPECT_EQ (f->lastVoiceOf (1), 11);
    EXPECT_EQ (f->voice (11).stamp, 7);

    // Six identical loud strikes ring identically; at their level the age
    // term vanishes in rounding, and the tie goes to the lower index.
    auto t = makeEngine();
    for (int i = 0; i < 6; ++i)
        t->hitRing (1, 48.0f, 1.0f, 0, p, 6000.0f, false);
    render (*t, p, 2000);
    for (int v = 7; v < 12; ++v)
        ASSERT_EQ (t->voice (v).level, t->voice (6).level);
    ASSERT_EQ (t->voice (6).level + 5e-7f, t->voice (6).level) << "a real tie";
    t->hitRing (1, 60.0f, 1.0f, 0, p, 6000.0f, false);
    EXPECT_EQ (t->lastVoiceOf (1), 6);
}

TEST (Voice, GlidingSmithKeepsOneVoiceAndSlides)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    // 0.1 s is 4800 samples at 48 kHz, which is the time constant expected of glideRate below.
    p.rings[0].glid = 0.5f;   // glide time 0.1 s
    p.rings[0].klang = 1.0f;
    e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, false);
    render (*e, p, 100);
    const float re = e->voice (0).re[1];
    e->hitRing (0, 67.0f, 1.0f, 0, p, 6000.0f, false);

    const Voice& v = e->voice (0);
    EXPECT_EQ (e->lastVoiceOf (0), 0);
    EXPECT_FALSE (e->voice (1).active);
    EXPECT_EQ (v.re[1], re) << "modes keep ringing";
    // The voice is not restarted: the pitch still sits at MIDI 60 (261.626 Hz) and only the target
    // moves to MIDI 67 (391.995 Hz).
    EXPECT_NEAR (v.freq, 261.626f, 0.01f);
    EXPECT_NEAR (v.targetFreq, 391.995f, 0.01f);
    EXPECT_NEAR (v.glideRate, 1.0 - std::exp (-1.0 / 4800.0), 1e-7);

    render (*e, p, 31);
    const float before = v.freq;
    render (*e, p, 1);
    // Counting from the second strike, 31 samples leave freq unchanged and the 32nd moves it.
    EXPECT_GT (v.freq, before) << "the pitch moves every 32 samples";
    render (*e, p, 60000);
    // Once the glide has reached its target, glideRate is set to 0.
    EXPECT_EQ (v.glideRate, 0.0f);
    EXPECT_NEAR (v.freq, v.targetFreq, 0.01f);
}

TEST (Voice, ResetReturnsEveryVoiceToIdle)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.keys = 1;
    e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, true);
    render (*e, p, 10, false, 0.0, 120.0, { noteOn (64) });
    e->reset();
    for (int i = 0; i < Engine::numVoices; ++i)
    {
        EXPECT_FALSE (e->voice (i).active);
        EXPECT_EQ (e->voice (i).modeCount, 0);
        // The rate set by prepare survives reset, while the count of samples rendered starts again
        // at zero.
        EXPECT_EQ (e->voice (i).sampleRate, 48000.0f);
    }
    EXPECT_EQ (e->samplesRendered(), 0);
    EXPECT_EQ (e->lastVoiceOf (0), -1) << "a gliding smith starts afresh";
}
