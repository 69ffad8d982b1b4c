// What the editor's three dice do to the forge. Every draw comes from JUCE's
// random generator (the system one when the dice are clicked), every change
// goes through setParam as a host gesture, and none touches currentPreset.

#include "FerrikProcessor.h"

#include <initializer_list>
#include <utility>

namespace
{
// A value drawn from (value, weight) pairs.
int weighted (juce::Random& random, std::initializer_list<std::pair<int, int>> table)
{
    int total = 0;
    for (const auto& entry : table)
        total += entry.second;
    int x = random.nextInt (total);
    for (const auto& [value, weight] : table)
    {
        if (x < weight)
            return value;
        x -= weight;
    }
    return table.begin()->first;
}

float between (juce::Random& random, float lo, float hi)
{
    return lo + random.nextFloat() * (hi - lo);
}

// A value of lo..hi, or 0 most of the time.
float sometimes (juce::Random& random, float chance, float lo, float hi)
{
    return random.nextFloat() < chance ? between (random, lo, hi) : 0.0f;
}

// One smith's rhythm, metal and note loop. Hits spread between the given
// shares of the steps, at least one except for a rare empty ring; smith 1
// carries the bass and never goes below its own octave.
void drawRing (FerrikProcessor& p, int smith, juce::Random& random, float densityLo, float densityHi)
{
    auto set = [&p, smith] (const char* name, float v) { p.setParam (sm::rid (smith, name), v); };

    const int steps = weighted (random, { { 16, 8 }, { 12, 3 }, { 8, 3 }, { 7, 2 }, { 5, 2 }, { 13, 2 },
                                          { 9, 1 }, { 10, 1 }, { 11, 1 }, { 6, 1 }, { 14, 1 }, { 15, 1 } });
    const int hits = random.nextInt (25) == 0
                         ? 0
                         : juce::jlimit (1, steps, juce::roundToInt ((float) steps * between (random, densityLo,
                                                                                                 densityHi)));
    set ("steg", (float) steps);
    set ("slag", (float) hits);
    set ("vrid", (float) random.nextInt (steps));
    set ("takt", (float) weighted (random, { { 1, 14 }, { 0, 3 }, { 2, 2 }, { 3, 1 } }));
    set ("mat", (float) weighted (random, { { 0, 3 }, { 1, 3 }, { 2, 2 }, { 3, 3 }, { 4, 2 }, { 5, 1 } }));
    set ("ham", (float) weighted (random, { { 0, 4 }, { 1, 4 }, { 2, 2 }, { 3, 1 } }));
    set ("toner", (float) (random.nextInt (10) == 0 ? 9 + random.nextInt (5) : 2 + random.nextInt (7)));
    set ("omf", (float) (2 + random.nextInt (7)));
    set ("okt", (float) (smith == 0 ? random.nextInt (2) : random.nextInt (3) - 1));
    set ("klang", between (random, 0.2f, 0.85f));
    set ("ljus", between (random, 0.2f, 0.85f));
}

// Any value of a whole-number or choice parameter's range.
int anyOf (juce::Random& random, const sm::GlobalParam& row)
{
    return (int) row.type.lo + random.nextInt ((int) (row.type.hi - row.type.lo) + 1);
}

// Any seed but the current one.
int freshSeed (juce::Random& random, float current)
{
    constexpr auto& seed = sm::globalParam ("seed");
    const int lo = (int) seed.type.lo, count = (int) (seed.type.hi - seed.type.lo) + 1;
    return lo + (juce::roundToInt (current) - lo + 1 + random.nextInt (count - 1)) % count;
}
} // namespace

void FerrikProcessor::randomiseRing (int smith)
{
    randomiseRing (smith, juce::Random::getSystemRandom());
}

void FerrikProcessor::randomiseRing (int smith, juce::Random& random)
{
    if (smith < 0 || smith > 3)
        return;
    drawRing (*this, smith, random, 0.18f, 0.55f);
}

void FerrikProcessor::newNoteLoops()
{
    newNoteLoops (juce::Random::getSystemRandom());
}

void FerrikProcessor::newNoteLoops (juce::Random& random)
{
    // The note loops are drawn from the seed alone: a new one gives new
    // melodies over the very same rhythms and metals.
    setParam ("seed", (float) freshSeed (random, pv (apvts, "seed")));
}

void FerrikProcessor::randomiseForge()
{
    randomiseForge (juce::Random::getSystemRandom());
}

void FerrikProcessor::randomiseForge (juce::Random& random)
{
    // Two to four smiths: the first always, as it carries the bass and the sub.
    int others[3] { 1, 2, 3 };
    for (int i = 2; i > 0; --i)
        std::swap (others[i], others[random.nextInt (i + 1)]);
    bool on[4] { true, false, false, false };
    const int count = 2 + random.nextInt (3);
    for (int i = 0; i < count - 1; ++i)
        on[others[i]] = true;

    for (int s = 0; s < 4; ++s)
    {
        auto set = [this, s] (const char* name, float v) { setParam (sm::rid (s, name), v); };
        set ("on", on[s] ? 1.0f : 0.0f);
        if (s == 0)
            drawRing (*this, s, random, 0.15f, 0.35f); // a sparse bass under the others
        else
            drawRing (*this, s, random, 0.2f, 0.5f);
        set ("studs", sometimes (random, 0.3f, 0.1f, 0.4f));
        set ("kedja", sometimes (random, 0.2f, 0.1f, 0.5f));
        set ("lag", random.nextInt (7) == 0 && s > 0 ? 1.0f : 0.0f);
        set ("glid", sometimes (random, 0.25f, 0.05f, 0.3f));
        set ("pan", s == 0 ? 0.0f : between (random, -0.45f, 0.45f));
        set ("niva", s == 0 ? between (random, 0.7f, 0.85f) : between (random, 0.45f, 0.8f));
    }

    auto setAny = [this, &random] (const char* id) { setParam (id, (float) anyOf (random, sm::globalParam (id))); };

    // One scale and root for everyone; the chromatic scale is left out.
    setParam ("skala", (float) weighted (random, { { 0, 3 }, { 1, 2 }, { 2, 2 }, { 3, 3 }, { 4, 1 }, { 5, 1 },
                                                   { 6, 1 }, { 7, 2 } }));
    setAny ("grund");
    setAny ("ackord");
    setParam ("ettan", (float) weighted (random, { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 1 } }));
    setParam ("seed", (float) freshSeed (random, pv (apvts, "seed")));
    setParam ("dejavu", between (random, 0.65f, 0.95f));
    setParam ("kaos", between (random, 0.0f, 0.3f));
    setParam ("harda", 0.0f);
    setParam ("sympati", between (random, 0.1f, 0.45f));
    setParam ("gnistor", between (random, 0.05f, 0.35f));
    setParam ("hardning", sometimes (random, 0.3f, 0.05f, 0.3f));
    setParam ("rost", between (random, 0.0f, 0.3f));
    setParam ("sub", between (random, 0.1f, 0.4f));
    setParam ("hammare", between (random, 0.4f, 0.6f));
    setParam ("glod", between (random, 0.35f, 0.65f));
    setParam ("eko", between (random, 0.15f, 0.55f));
    setAny ("ekotid");
    setParam ("rum", between (random, 0.15f, 0.5f));
}
