/*
 * Tests how keyboard notes drive the engine in its keys modes and through the hardening gesture on
 * key 27. Each case renders one stopped sample with its note messages at sample 0, then checks the
 * transposition, chord and voices the engine exposes; every test builds its own engine.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

using namespace sm;
using namespace sm::test;

namespace
{
std::vector<int> chordOf (const Engine& e)
{
    std::vector<int> c;
    for (int i = 0; i < e.chordSize(); ++i)
        c.push_back (e.chordAt (i));
    return c;
}

// One row of the table: root key grund, keys pressed together, the transposition expected, and the
// chord as semitones above the lowest key.
struct TransposeCase
{
    int grund;
    std::vector<int> keys;
    int transpose;
    std::vector<int> chord;
};

// The expected transposition is the shortest move from grund to the lowest key's pitch class,
// within -5 to +6: with grund 5, key 47 gives +6 and key 48 gives -5. A lone key sets no chord.
const TransposeCase transposeCases[] = {
    { 0, { 50 }, 2, {} },
    { 0, { 45 }, -3, {} },
    { 0, { 48, 52, 55 }, 0, { 0, 4, 7 } },
    { 0, { 40, 41, 43, 45, 47, 48, 50 }, 4, { 0, 1, 3, 5, 7 } },   // seven keys: the lowest five
    { 5, { 47 }, 6, {} },     // the shortest move reaches +6 ...
    { 5, { 48 }, -5, {} },    // ... and -5
    { 5, { 29, 53 }, 0, {} }, // keys below 36 are not the keyboard
};
} // namespace

TEST (EngineKeyboard, TransponeraFollowsTheLowestKeyAndSetsTheChord)
{
    for (const auto& c : transposeCases)
    {
        auto e = makeEngine();
        SeqPatch p = quietPatch();
        p.grund = c.grund;
        std::vector<MidiEv> on;
        for (int k : c.keys)
            on.push_back (noteOn (k));
        render (*e, p, 1, false, 0.0, 120.0, on);
        EXPECT_EQ (e->transposition(), c.transpose) << "first key " << c.keys[0];
        EXPECT_EQ (e->uiTranspose.load(), c.transpose);
        EXPECT_EQ (chordOf (*e), c.chord) << "first key " << c.keys[0];

        std::vector<MidiEv> off;
        for (int k : c.keys)
            off.push_back (noteOff (k));
        render (*e, p, 1, false, 0.0, 120.0, off);
        EXPECT_EQ (e->transposition(), 0);
        EXPECT_EQ (e->chordSize(), 0);
    }
}

TEST (EngineKeyboard, OtherModesKeepTheTransposition)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.grund = 0;
    // The chord 0, 3 is set in TRANSPONERA; the loop then shows that in SPELA (1) and AV (2)
    // releases and new keys leave it and the transposition alone.
    render (*e, p, 1, false, 0.0, 120.0, { noteOn (48), noteOn (51) });
    for (int keys : { 1, 2 })
    {
        p.keys = keys;
        render (*e, p, 1, false, 0.0, 120.0, { noteOff (48), noteOff (51), noteOn (62) });
        EXPECT_EQ (e->transposition(), 0);
        EXPECT_EQ (chordOf (*e), (std::vector<int> { 0, 3 }));
    }
    // The press of key 62 in SPELA took voice 24; the same press in AV started nothing on voice
    // 25.
    EXPECT_TRUE (e->voice (24).active()) << "SPELA played the key";
    EXPECT_FALSE (e->voice (25).active()) << "AV plays nothing";
}

TEST (EngineKeyboard, SpelaRotatesEightVoicesWithAFloorOnVelocity)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.keys = 1;
    p.spel = 2;
    p.rings[2].mat = 3;
    p.gnistor = 1.0f;
    p.sub = 1.0f;
    p.rings[2].studs = 1.0f;
    std::vector<MidiEv> notes;
    // Nine presses over eight voices: the ninth, key 68 at velocity 0.1, wraps to voice 24 and is
    // raised to 0.3.
    for (int i = 0; i < 9; ++i)
        notes.push_back (noteOn (60 + i, 0, i == 8 ? 0.1f : 0.9f));
    render (*e, p, 1, false, 0.0, 120.0, notes);

    EXPECT_EQ (e->voice (24).note(), 68.0f) << "the ninth note takes voice 24 again";
    EXPECT_EQ (e->voice (24).velocity(), 0.3f);
    for (int v = 25; v < 32; ++v)
    {
        EXPECT_EQ (e->voice (v).note(), (float) (60 + v - 24));
        EXPECT_EQ (e->voice (v).owner(), 2);
        EXPECT_EQ (e->voice (v).material(), 3);
        EXPECT_FLOAT_EQ (e->voice (v).velocity(), 0.9f);
    }
    for (int v = 0; v < 24; ++v)
        EXPECT_FALSE (e->voice (v).active());
    EXPECT_FLOAT_EQ (e->meter[2].load(), 0.85f);
    // No ring strike: no counter, sparks, sub, bounce or chain.
    EXPECT_EQ (e->hitCount[2].load(), 0);
    EXPECT_EQ (e->sparkPool().activeCount(), 0);
    EXPECT_EQ (e->subBass().env(), 0.0f);
    EXPECT_EQ (e->pendingSize(), 0);
}

TEST (EngineKeyboard, HardeningGestureDipsOnlyRingingVoices)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();

    render (*e, p, 1, false, 0.0, 120.0, { noteOn (27) });   // nothing rings: nothing changes
    for (int v = 0; v < Engine::numVoices; ++v)
    {
        EXPECT_FALSE (e->voice (v).active());
        EXPECT_EQ (e->voice (v).hardening(), 0.0f);
        EXPECT_EQ (e->voice (v).dipIn(), -1);
    }

    p.hardning = 0.3f;
    // Striking voice 0 with hardning 0.3 schedules a dip (dipIn above zero); the gesture below
    // must bring it forward.
    e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, false);
    ASSERT_GT (e->voice (0).dipIn(), 0);
    // Key 27 is still held from the first press, so it is released and pressed again in the same
    // sample.
    render (*e, p, 1, false, 0.0, 120.0, { noteOff (27), noteOn (27) });

    const Voice& v = e->voice (0);
    EXPECT_EQ (v.dipIn(), -1) << "dipped on the very sample of the note";
    EXPECT_EQ (v.hardening(), 0.85f);
    EXPECT_LT (v.damp(), 1.0f);
    EXPECT_NEAR (v.hiss(), 0.85f * 0.5f * 0.99985f, 1e-6f);
    // Voice 1 was never struck, so the gesture leaves it untouched.
    EXPECT_EQ (e->voice (1).hardening(), 0.0f);
    EXPECT_EQ (e->voice (1).damp(), 1.0f);
}
