/*
 * Tests how a preset index and single parameter writes land in the processor's parameter tree.
 * Each test builds its own FerrikProcessor and reads values back with pv over sm::paramIds().
 * Out-of-range indices must leave every value and currentPreset alone. A valid preset writes its
 * values as host gestures, but keys, spel and volym are kept and harda is reset. Every library
 * entry must show up in readPatch(). setParam ignores unknown ids and clamps values to each
 * parameter's range.
 */
#include "FerrikProcessor.h"
#include "Presets.h"
#include "Tables.h"
#include "../support/GestureCounter.h"

#include <gtest/gtest.h>

namespace
{

// Collects every parameter in sm::paramIds() order, so two snapshots compare element by element
// with one EXPECT_EQ.
std::vector<float> allValues (FerrikProcessor& p)
{
    std::vector<float> v;
    for (const auto& id : sm::paramIds())
        v.push_back (pv (p.apvts, id));
    return v;
}
} // namespace

TEST (ApplyPreset, OutOfRangeIndicesChangeNothing)
{
    FerrikProcessor p;
    p.setParam ("kaos", 0.9f);
    p.applyPreset (3);
    const auto before = allValues (p);
    // Indices 36 and -1 fall outside the library; neither may move a value or the current preset
    // away from 3.
    p.applyPreset (36);
    p.applyPreset (-1);
    EXPECT_EQ (allValues (p), before);
    EXPECT_EQ (p.currentPreset.load(), 3);
}

TEST (ApplyPreset, WritesNinetyParametersAsGesturesAndLeavesThePlayersSettings)
{
    FerrikProcessor p;
    p.setParam ("harda", 1);
    p.setParam ("keys", 2);
    p.setParam ("spel", 3);
    p.setParam ("volym", -12);

    GestureCounter counter;
    p.addListener (&counter);
    p.applyPreset (15);
    p.removeListener (&counter);

    // Exactly 90 parameter indices must open a gesture, each begun and ended once, so the host
    // sees one undoable change per parameter.
    EXPECT_EQ (counter.begins.size(), 90u);
    for (const auto& [index, count] : counter.begins)
    {
        EXPECT_EQ (count, 1) << index;
        EXPECT_EQ (counter.ends[index], 1) << index;
    }
    const auto keys = p.apvts.getParameter ("keys")->getParameterIndex();
    EXPECT_EQ (counter.begins.count (keys), 0u);

    // harda is reset to 0 by the preset, while keys, spel and volym keep the values set above.
    EXPECT_EQ (pv (p.apvts, "harda"), 0.0f);
    EXPECT_EQ (pv (p.apvts, "keys"), 2.0f);
    EXPECT_EQ (pv (p.apvts, "spel"), 3.0f);
    EXPECT_EQ (pv (p.apvts, "volym"), -12.0f);
    EXPECT_EQ (p.currentPreset.load(), 15);
}

TEST (ApplyPreset, EveryPresetLandsInTheSnapshot)
{
    FerrikProcessor p;
    const auto& library = sm::presets();
    for (int i = 0; i < (int) library.size(); ++i)
    {
        p.applyPreset (i);
        const auto& want = library[(size_t) i];
        const auto got = p.readPatch();
        EXPECT_EQ (got.seed, want.seed) << i;
        // The snapshot gives ettan as bars via sm::ettanBars, not as the stored choice. A ring's
        // slag reads back capped at its steg: for example, slag 9 on a 7-step ring gives 7.
        EXPECT_EQ (got.ettan, sm::ettanBars (want.ettan)) << i;
        EXPECT_EQ (got.skala, want.skala) << i;
        EXPECT_FLOAT_EQ (got.eko, want.eko) << i;
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ (got.rings[s].on, want.rings[s].on) << i << "/" << s;
            EXPECT_EQ (got.rings[s].steg, want.rings[s].steg) << i << "/" << s;
            EXPECT_EQ (got.rings[s].slag, std::min (want.rings[s].slag, want.rings[s].steg)) << i << "/" << s;
            EXPECT_EQ (got.rings[s].lag, want.rings[s].lag) << i << "/" << s;
            EXPECT_NEAR (got.rings[s].pan, want.rings[s].pan, 1e-6f) << i << "/" << s;
        }
    }
    p.applyPreset (0);
    // Preset 0 gives an ettan of 4 bars.
    EXPECT_EQ (p.readPatch().ettan, 4);
}

TEST (SetParam, UnknownIdsAreIgnoredAndValuesClamped)
{
    FerrikProcessor p;
    const auto before = allValues (p);
    p.setParam ("nothing", 1.0f);
    EXPECT_EQ (allValues (p), before);
    p.setParam ("r1_steg", 40.0f);
    // Each out-of-range value is clamped to its range end: 40 steps becomes 16, -80 dB becomes
    // -30. ekotid 2.4 lands on 2.0.
    EXPECT_EQ (pv (p.apvts, "r1_steg"), 16.0f);
    p.setParam ("volym", -80.0f);
    EXPECT_EQ (pv (p.apvts, "volym"), -30.0f);
    p.setParam ("ekotid", 2.4f);
    EXPECT_EQ (pv (p.apvts, "ekotid"), 2.0f);
}
