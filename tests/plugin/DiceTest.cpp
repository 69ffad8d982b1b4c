/*
 * Checks the processor's three dice. newNoteLoops moves only the seed. randomiseRing rewrites one
 * smith's own parameters and leaves its on, pan and niva alone. randomiseForge re-rolls the whole
 * patch and keeps the player's settings. Each test seeds juce::Random so that its rolls repeat
 * from run to run. Snapshots are maps from id to value, and changed() diffs them. The Gestures
 * listener records which parameter indices the host saw gestures on, and whether every gesture was
 * closed again.
 */
#include "FerrikProcessor.h"
#include "Rings.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
std::map<juce::String, float> allValues (FerrikProcessor& p)
{
    std::map<juce::String, float> v;
    for (const auto& id : sm::paramIds())
        v[id] = pv (p.apvts, id);
    return v;
}

// Returns the ids whose value differs between the two snapshots. Both maps come from the same
// sm::paramIds(), so after.at never misses.
std::set<juce::String> changed (const std::map<juce::String, float>& before, const std::map<juce::String, float>& after)
{
    std::set<juce::String> ids;
    for (const auto& [id, value] : before)
        if (after.at (id) != value)
            ids.insert (id);
    return ids;
}

// Records which parameters had a host gesture, and that every one was closed.
struct Gestures : juce::AudioProcessorListener
{
    // open counts gesture begins minus ends per index and must return to zero. touched collects
    // the indices begun since the caller last cleared it.
    std::map<int, int> open;
    std::set<int> touched;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { ++open[i]; touched.insert (i); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { --open[i]; }
    bool allClosed() const
    {
        for (const auto& [i, n] : open)
            if (n != 0)
                return false;
        return true;
    }
};

// Per-smith suffixes combined with sm::rid, so a ring's rhythm and sound can be compared directly
// against the snapshot.
const char* const rhythmAndSound[] { "steg", "slag", "vrid", "takt", "mat", "ham", "klang", "ljus",
                                     "studs", "kedja", "glid", "pan", "niva" };
} // namespace

TEST (Dice, NewLoopsChangeOnlyTheSeed)
{
    FerrikProcessor p;
    juce::Random random (7);
    // Walks presets 0, 5, 10 … 35, with 20 rolls on each, so the dice are tried on varied starting
    // patches.
    for (int preset = 0; preset < 36; preset += 5)
    {
        p.applyPreset (preset);
        for (int roll = 0; roll < 20; ++roll)
        {
            const auto before = allValues (p);
            p.newNoteLoops (random);
            EXPECT_EQ (changed (before, allValues (p)), std::set<juce::String> { "seed" }) << preset;
            for (int s = 0; s < 4; ++s)
                for (auto* name : rhythmAndSound)
                    EXPECT_EQ (pv (p.apvts, sm::rid (s, name)), before.at (sm::rid (s, name)));
        }
        EXPECT_EQ (p.currentPreset.load(), preset);
    }
}

TEST (Dice, TheSmithDieTouchesOnlyItsSmith)
{
    FerrikProcessor p;
    Gestures gestures;
    p.addListener (&gestures);
    juce::Random random (11);
    std::map<int, int> rates, steps;
    int silent = 0, rolls = 0;
    for (int smith = 0; smith < 4; ++smith)
    {
        // 4 smiths × 150 rolls gives 600 rolls in all. The distribution checks after the loop use
        // this total.
        for (int roll = 0; roll < 150; ++roll, ++rolls)
        {
            const auto before = allValues (p);
            gestures.touched.clear();
            p.randomiseRing (smith, random);
            for (const int index : gestures.touched)
                EXPECT_TRUE (sm::paramIds()[index].startsWith (sm::rid (smith, ""))) << sm::paramIds()[index];
            for (const auto& id : changed (before, allValues (p)))
            {
                EXPECT_TRUE (id.startsWith (sm::rid (smith, ""))) << id;
                EXPECT_FALSE (id.endsWith ("_on") || id.endsWith ("_pan") || id.endsWith ("_niva")) << id;
            }
            const auto ring = p.readPatch().rings[smith];
            EXPECT_LE (pv (p.apvts, sm::rid (smith, "slag")), (float) ring.steg);
            EXPECT_GE (ring.okt, smith == 0 ? 0 : -1);
            EXPECT_LE (ring.okt, 1);
            EXPECT_GE (ring.toner, 2);
            EXPECT_GE (ring.omf, 2);
            ++rates[ring.takt];
            ++steps[ring.steg];
            silent += ring.slag == 0 ? 1 : 0;
        }
    }
    EXPECT_TRUE (gestures.allClosed());
    // rates[1] counts rings that landed on index 1 of rateNames (1/16), which must be more than
    // 300 of the 600 rolls. More than two rates, more than five step counts and fewer than 60
    // silent rings keep the die from collapsing onto a few outcomes.
    EXPECT_GT (rates[1], rolls / 2) << "mostly 1/16";
    EXPECT_GT ((int) rates.size(), 2);
    EXPECT_GT ((int) steps.size(), 5);
    EXPECT_LT (silent, rolls / 10) << "an empty ring is rare";
    EXPECT_EQ (p.currentPreset.load(), 0);
    p.removeListener (&gestures);

    const auto before = allValues (p);
    // Smith indices 4 and -1 are outside 0..3 and must change nothing.
    p.randomiseRing (4, random);
    p.randomiseRing (-1, random);
    EXPECT_TRUE (changed (before, allValues (p)).empty());
}

TEST (Dice, AWholeNewForgeKeepsThePlayersSettings)
{
    FerrikProcessor p;
    p.setParam ("keys", 1.0f);
    p.setParam ("spel", 3.0f);
    p.setParam ("volym", -12.0f);
    p.setParam ("harda", 1.0f);
    juce::Random random (3);
    std::set<int> counts;
    // 200 rolls, each starting from the previous roll's result. The seed must differ from the
    // value before that roll.
    for (int roll = 0; roll < 200; ++roll)
    {
        const int seed = (int) pv (p.apvts, "seed");
        p.randomiseForge (random);
        const auto patch = p.readPatch();
        EXPECT_EQ (pv (p.apvts, "keys"), 1.0f);
        EXPECT_EQ (pv (p.apvts, "spel"), 3.0f);
        EXPECT_EQ (pv (p.apvts, "volym"), -12.0f);
        EXPECT_NE (patch.seed, seed);
        EXPECT_FALSE (patch.harda);
        EXPECT_LT (patch.skala, 8) << "never the chromatic scale";
        EXPECT_GE (patch.ettan, 1);
        EXPECT_LE (patch.kaos, 0.3f);
        EXPECT_NEAR (patch.hammare, 0.5f, 0.1f);

        int on = 0;
        for (int s = 0; s < 4; ++s)
        {
            const auto& ring = patch.rings[s];
            on += ring.on ? 1 : 0;
            EXPECT_LE (pv (p.apvts, sm::rid (s, "slag")), (float) ring.steg);
            // The hit limit is (steg*2+2)/3 in integer division: 16 steps allows 11 effective
            // hits, and 7 steps allows 5.
            EXPECT_LE (sm::rings::effectiveHits (ring.steg, ring.slag, patch.hammare), (ring.steg * 2 + 2) / 3)
                << "no ring is crowded";
        }
        EXPECT_TRUE (patch.rings[0].on) << "the bass smith always plays";
        EXPECT_GE (on, 2);
        EXPECT_LE (on, 4);
        counts.insert (on);
    }
    // All of 2, 3 and 4 active smiths must appear over the 200 rolls, not just fall within the
    // range.
    EXPECT_EQ (counts, (std::set<int> { 2, 3, 4 }));
    EXPECT_EQ (p.currentPreset.load(), 0);
}
