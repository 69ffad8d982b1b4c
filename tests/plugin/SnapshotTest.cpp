/*
 * Checks readPatch, which turns the processor's parameter values into an sm::SeqPatch snapshot:
 * whole-number fields rounded and kept in range, switches on only above one half, hit counts
 * limited by the steps read in the same snapshot, and volume in decibels turned into linear gain.
 * putRaw writes values that would not survive the parameter's own snapping, so the conversion
 * itself is what gets checked.
 */
#include "FerrikProcessor.h"

#include <gtest/gtest.h>


namespace
{
// Writes a plain value straight into the parameter's raw store, as a host
// automation value would land, bypassing the parameter's own snapping.
void putRaw (FerrikProcessor& p, const char* id, float v) { p.apvts.getRawParameterValue (id)->store (v); }
} // namespace

TEST (Snapshot, ConvertsEveryKindOfValue)
{
    FerrikProcessor p;
    // field reads the one member a case is about, so cases for rings, switches and global fields
    // share one table.
    struct Case { const char* id; float raw; int (*field) (const sm::SeqPatch&); int want; };
    // Halves round away from zero (2.5 to 3, -1.5 to -2, 3.5 to 4), values past a field's range
    // come back inside it (7 to 5, -1 to 0), a switch needs more than 0.5, and ettan's choices 0
    // to 4 read as 0, 1, 2, 4 and 8.
    const Case cases[] = {
        { "r1_steg", 2.5f, [] (const sm::SeqPatch& s) { return s.rings[0].steg; }, 3 },
        { "r1_steg", 0.4f, [] (const sm::SeqPatch& s) { return s.rings[0].steg; }, 1 },
        { "r2_vrid", 2.5f, [] (const sm::SeqPatch& s) { return s.rings[1].vrid; }, 3 },
        { "r2_okt", -1.5f, [] (const sm::SeqPatch& s) { return s.rings[1].okt; }, -2 },
        { "r3_takt", 2.9f, [] (const sm::SeqPatch& s) { return s.rings[2].takt; }, 2 },
        { "r3_mat", 7.0f, [] (const sm::SeqPatch& s) { return s.rings[2].mat; }, 5 },
        { "r4_ham", -1.0f, [] (const sm::SeqPatch& s) { return s.rings[3].ham; }, 0 },
        { "r4_lag", 1.99f, [] (const sm::SeqPatch& s) { return s.rings[3].lag; }, 1 },
        { "r1_toner", 3.5f, [] (const sm::SeqPatch& s) { return s.rings[0].toner; }, 4 },
        { "r1_on", 0.5f, [] (const sm::SeqPatch& s) { return (int) s.rings[0].on; }, 0 },
        { "r1_on", 0.51f, [] (const sm::SeqPatch& s) { return (int) s.rings[0].on; }, 1 },
        { "harda", 0.5f, [] (const sm::SeqPatch& s) { return (int) s.harda; }, 0 },
        { "seed", 2.5f, [] (const sm::SeqPatch& s) { return s.seed; }, 3 },
        { "skala", 8.7f, [] (const sm::SeqPatch& s) { return s.skala; }, 8 },
        { "ekotid", 3.2f, [] (const sm::SeqPatch& s) { return s.ekotid; }, 3 },
        { "ettan", 0.0f, [] (const sm::SeqPatch& s) { return s.ettan; }, 0 },
        { "ettan", 1.0f, [] (const sm::SeqPatch& s) { return s.ettan; }, 1 },
        { "ettan", 2.0f, [] (const sm::SeqPatch& s) { return s.ettan; }, 2 },
        { "ettan", 3.0f, [] (const sm::SeqPatch& s) { return s.ettan; }, 4 },
        { "ettan", 4.0f, [] (const sm::SeqPatch& s) { return s.ettan; }, 8 },
    };
    // The same processor serves every case; each writes only its own parameter and takes a new
    // snapshot.
    for (const auto& c : cases)
    {
        putRaw (p, c.id, c.raw);
        EXPECT_EQ (c.field (p.readPatch()), c.want) << c.id << " = " << c.raw;
    }
}

TEST (Snapshot, HitsAreClampedAgainstTheStepsJustRead)
{
    FerrikProcessor p;
    struct Case { float steg, slag; int want; };
    // slag ends within 0..steg: 12 hits on 7 steps read as 7, -0.5 as 0, and 5 hits on 4.5 steps
    // stay 5 because the steps round to 5 first.
    const Case cases[] = { { 7, 12, 7 }, { 16, 0, 0 }, { 16, -0.5f, 0 }, { 4.5f, 5, 5 }, { 16, 16, 16 } };
    for (const auto& c : cases)
    {
        putRaw (p, "r2_steg", c.steg);
        putRaw (p, "r2_slag", c.slag);
        EXPECT_EQ (p.readPatch().rings[1].slag, c.want) << c.steg << " / " << c.slag;
    }
}

TEST (Snapshot, VolumeBecomesLinearGain)
{
    FerrikProcessor p;
    struct Case { float db, gain, tolerance; };
    // gain = 10^(dB / 20): -30 dB gives 0.031623, 6 dB gives 1.995262, and 0 dB must be exactly 1.
    const Case cases[] = { { -30, 0.031623f, 1e-6f }, { -3, 0.707946f, 1e-6f }, { 0, 1.0f, 0.0f }, { 6, 1.995262f, 1e-6f } };
    for (const auto& c : cases)
    {
        p.setParam ("volym", c.db);
        EXPECT_NEAR (p.readPatch().gain, c.gain, c.tolerance) << c.db;
    }
}

// Turning a ring off keeps its steps and sound settings in the snapshot rather than clearing them.
TEST (Snapshot, AnOffSmithKeepsItsFields)
{
    FerrikProcessor p;
    p.setParam ("r4_on", 0);
    p.setParam ("r4_steg", 9);
    p.setParam ("r4_klang", 0.25f);
    const auto a = p.readPatch();
    EXPECT_FALSE (a.rings[3].on);
    EXPECT_EQ (a.rings[3].steg, 9);
    EXPECT_FLOAT_EQ (a.rings[3].klang, 0.25f);
    // Checked at compile time: the snapshot can be copied as plain bytes.
    static_assert (std::is_trivially_copyable_v<sm::SeqPatch>);
}
