/*
 * Checks the factory library that sm::presets() and sm::presetCats() return, using fixed literals
 * as the expected values. The helpers split into two kinds. sameRing and sameSettings give one yes
 * or no so that pairs of presets can be compared cheaply. expectRing and expectPreset raise one
 * expectation per field, so a failure names the field that differs. anyRing asks whether any smith
 * that is on meets a condition, and several name promises use it. Each test only reads the
 * library, so the tests can run in any order.
 */
#include "Presets.h"

#include <gtest/gtest.h>

#include <string>

// The factory library's rules: its shape and names, the value ranges, the
// neutral unused smiths, the seeds, the two presets written out in full, and
// that every preset is a distinct, sounding setting that fits its name.

namespace
{

using sm::Preset;
using sm::PresetRing;

// The exact ring that every smith with on set to false must equal. The two presets written in full
// also use it for their unused smith.
constexpr PresetRing kNeutral { false, 16, 0, 0, 1, 0, 0, 4, 5, 0, 0.5f, 0.5f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.7f };

juce::String utf8 (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); }

// Trace text for failures; for example label (15) gives "preset 15 Lag A mot lag B".
std::string label (int i) { return "preset " + std::to_string (i) + " " + std::string (sm::presets()[(size_t) i].name); }

// Every field is compared with ==, so float values must match exactly and the on flag counts as
// well.
bool sameRing (const PresetRing& a, const PresetRing& b)
{
    return a.on == b.on && a.steg == b.steg && a.slag == b.slag && a.vrid == b.vrid && a.takt == b.takt
        && a.mat == b.mat && a.ham == b.ham && a.toner == b.toner && a.omf == b.omf && a.okt == b.okt
        && a.klang == b.klang && a.ljus == b.ljus && a.studs == b.studs && a.kedja == b.kedja
        && a.lag == b.lag && a.glid == b.glid && a.pan == b.pan && a.niva == b.niva;
}

// Everything a preset sets, apart from its name, category and seed.
bool sameSettings (const Preset& a, const Preset& b)
{
    // All four smiths are compared, off ones included; an off smith already has to equal kNeutral,
    // so this adds little noise.
    for (int s = 0; s < 4; ++s)
        if (! sameRing (a.rings[s], b.rings[s]))
            return false;
    // Leaving out the seed means two presets that differ only in seed still count as the same
    // setting in EveryPresetIsDistinctAndSounds.
    return a.skala == b.skala && a.grund == b.grund && a.ackord == b.ackord && a.ettan == b.ettan
        && a.dejavu == b.dejavu && a.kaos == b.kaos && a.sympati == b.sympati && a.gnistor == b.gnistor
        && a.hardning == b.hardning && a.rost == b.rost && a.sub == b.sub && a.hammare == b.hammare
        && a.glod == b.glod && a.eko == b.eko && a.ekotid == b.ekotid && a.rum == b.rum;
}

void expectRing (const PresetRing& got, const PresetRing& want, int smith)
{
    // Smiths are shown counted from 1, so rings[0] appears as smith 1.
    SCOPED_TRACE ("smith " + std::to_string (smith + 1));
    EXPECT_EQ (got.on, want.on);       EXPECT_EQ (got.steg, want.steg);   EXPECT_EQ (got.slag, want.slag);
    EXPECT_EQ (got.vrid, want.vrid);   EXPECT_EQ (got.takt, want.takt);   EXPECT_EQ (got.mat, want.mat);
    EXPECT_EQ (got.ham, want.ham);     EXPECT_EQ (got.toner, want.toner); EXPECT_EQ (got.omf, want.omf);
    EXPECT_EQ (got.okt, want.okt);     EXPECT_EQ (got.klang, want.klang); EXPECT_EQ (got.ljus, want.ljus);
    EXPECT_EQ (got.studs, want.studs); EXPECT_EQ (got.kedja, want.kedja); EXPECT_EQ (got.lag, want.lag);
    EXPECT_EQ (got.glid, want.glid);   EXPECT_EQ (got.pan, want.pan);     EXPECT_EQ (got.niva, want.niva);
}

void expectPreset (const Preset& got, const Preset& want)
{
    // Converting to std::string compares the text itself; comparing the const char* values would
    // compare addresses.
    EXPECT_EQ (std::string (got.cat), std::string (want.cat));
    EXPECT_EQ (std::string (got.name), std::string (want.name));
    for (int s = 0; s < 4; ++s)
        expectRing (got.rings[s], want.rings[s], s);
    // Unlike sameSettings, this also checks the seed.
    EXPECT_EQ (got.skala, want.skala);       EXPECT_EQ (got.grund, want.grund);     EXPECT_EQ (got.ackord, want.ackord);
    EXPECT_EQ (got.ettan, want.ettan);       EXPECT_EQ (got.seed, want.seed);       EXPECT_EQ (got.dejavu, want.dejavu);
    EXPECT_EQ (got.kaos, want.kaos);         EXPECT_EQ (got.sympati, want.sympati); EXPECT_EQ (got.gnistor, want.gnistor);
    EXPECT_EQ (got.hardning, want.hardning); EXPECT_EQ (got.rost, want.rost);       EXPECT_EQ (got.sub, want.sub);
    EXPECT_EQ (got.hammare, want.hammare);   EXPECT_EQ (got.glod, want.glod);       EXPECT_EQ (got.eko, want.eko);
    EXPECT_EQ (got.ekotid, want.ekotid);     EXPECT_EQ (got.rum, want.rum);
}

// Smiths that are off are skipped even when they match, so a promise has to be kept by a smith
// that is on.
bool anyRing (const Preset& p, bool (*holds) (const PresetRing&))
{
    for (const auto& r : p.rings)
        if (r.on && holds (r))
            return true;
    return false;
}

// Both bounds are inclusive, and on failure it prints the expression and its value, such as
// "r.steg = 17"; v is evaluated more than once.
#define EXPECT_IN(v, lo, hi) EXPECT_TRUE ((v) >= (lo) && (v) <= (hi)) << #v << " = " << (v)

} // namespace

// Preset i belongs to category i / 6; for example preset 15 falls in category 2, KLOCKOR, which
// matches the full preset below.
TEST (PresetTable, SixCategoriesOfSixInOrderWithExactNames)
{
    const auto& cats = sm::presetCats();
    const wchar_t* const wantCats[] = { L"DUBSTABS", L"BASG\u00c5NGAR", L"KLOCKOR", L"INDUSTRI", L"HYPNOS", L"KAOS" };
    EXPECT_EQ (cats, juce::StringArray (wantCats, 6));
    // BASGÅNGAR is ten bytes in UTF-8 but nine characters, so a length of 9 shows that Å was
    // decoded as one character.
    EXPECT_EQ (cats[1].length(), 9);

    const auto& lib = sm::presets();
    // ASSERT stops the test here, so the loops below, which assume 36 entries, never index past
    // the end.
    ASSERT_EQ (lib.size(), 36u);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (utf8 (lib[(size_t) i].cat), cats[i / 6]) << label (i);

    // Wide literals with escaped letters hold whatever encoding this file is read in.
    struct Name { int index; const wchar_t* name; };
    // These are samples at fixed indices, taking the first and last of each category and a few
    // named elsewhere; the other names are only checked to be unique.
    const Name names[] = {
        { 0, L"Kolb\u00e4dden" },       { 5, L"L\u00e5nga skuggan" },       { 6, L"R\u00f6rbas 5 i 16" },
        { 11, L"Studsande bas" },       { 12, L"Gjutklockan" },             { 15, L"Lag A mot lag B" },
        { 17, L"Glas och st\u00e5l" },  { 18, L"Pl\u00e5tslagaren" },       { 23, L"Kall h\u00e4rdning" },
        { 24, L"Vaxdockan" },           { 29, L"Frygiska verkstaden" },     { 30, L"Smedjan brinner" },
        { 33, L"Minnet sviker" },       { 35, L"Rost och \u00e4rg" },
    };
    for (const auto& n : names)
        EXPECT_EQ (utf8 (lib[(size_t) n.index].name), juce::String (n.name)) << "preset " << n.index;

    // This checks every unordered pair, 36 × 35 / 2 = 630 comparisons.
    for (int i = 0; i < 36; ++i)
        for (int j = i + 1; j < 36; ++j)
            EXPECT_NE (utf8 (lib[(size_t) i].name), utf8 (lib[(size_t) j].name)) << label (i) << " / " << label (j);
}

TEST (PresetTable, EveryValueLiesInsideItsParameterRange)
{
    const auto& lib = sm::presets();
    for (int i = 0; i < (int) lib.size(); ++i)
    {
        SCOPED_TRACE (label (i));
        const auto& p = lib[(size_t) i];
        for (int s = 0; s < 4; ++s)
        {
            SCOPED_TRACE ("smith " + std::to_string (s + 1));
            const auto& r = p.rings[s];
            EXPECT_IN (r.steg, 1, 16);   EXPECT_IN (r.slag, 0, 16);   EXPECT_IN (r.vrid, 0, 15);
            EXPECT_IN (r.takt, 0, 3);    EXPECT_IN (r.mat, 0, 5);     EXPECT_IN (r.ham, 0, 3);
            EXPECT_IN (r.toner, 1, 16);  EXPECT_IN (r.omf, 1, 14);    EXPECT_IN (r.okt, -2, 2);
            EXPECT_IN (r.klang, 0.0f, 1.0f); EXPECT_IN (r.ljus, 0.0f, 1.0f); EXPECT_IN (r.studs, 0.0f, 1.0f);
            EXPECT_IN (r.kedja, 0.0f, 1.0f); EXPECT_IN (r.lag, 0, 2);        EXPECT_IN (r.glid, 0.0f, 1.0f);
            EXPECT_IN (r.pan, -1.0f, 1.0f);  EXPECT_IN (r.niva, 0.0f, 1.0f);
            // Only smiths that are on must have no more hits than steps.
            if (r.on)
            {
                EXPECT_LE (r.slag, r.steg);
            }
        }
        // The whole-number settings each have their own range, and the seed may run up to 9999.
        EXPECT_IN (p.skala, 0, 8);   EXPECT_IN (p.grund, 0, 11); EXPECT_IN (p.ackord, 0, 7);
        EXPECT_IN (p.ettan, 0, 4);   EXPECT_IN (p.seed, 0, 9999); EXPECT_IN (p.ekotid, 0, 4);
        // These are the eleven global amounts, each between 0 and 1.
        for (float v : { p.dejavu, p.kaos, p.sympati, p.gnistor, p.hardning, p.rost, p.sub, p.hammare, p.glod, p.eko, p.rum })
            EXPECT_IN (v, 0.0f, 1.0f);
    }
}

TEST (PresetTable, SeedsTeamsAndUnusedSmithsFollowTheLibraryRules)
{
    const auto& lib = sm::presets();
    for (int i = 0; i < (int) lib.size(); ++i)
    {
        SCOPED_TRACE (label (i));
        const auto& p = lib[(size_t) i];
        // Seeds go up by 101, so preset 0 has seed 101 and preset 15 has seed 1616, as the full
        // presets below state.
        EXPECT_EQ (p.seed, 101 * (i + 1));

        for (int s = 0; s < 4; ++s)
        {
            // An unused smith must equal kNeutral in every field, not just be switched off.
            if (! p.rings[s].on)
                expectRing (p.rings[s], kNeutral, s);
            // Only preset 15 may split its smiths into teams; every other preset keeps lag at 0 on
            // all four smiths.
            if (i != 15)
            {
                EXPECT_EQ (p.rings[s].lag, 0) << "smith " << s + 1;
            }
        }
    }
    // Smiths 2 and 3 form team 1 and smiths 1 and 4 stay in team 0, matching the lag column of
    // lagMotLag.
    const int teams[] = { 0, 1, 1, 0 };
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ (lib[15].rings[s].lag, teams[s]) << "smith " << s + 1;
}

TEST (PresetTable, FreshInstancePresetAndTeamExampleAreExact)
{
    const Preset kolbadden {
        "DUBSTABS", "Kolb\xc3\xa4" "dden",
        { { true, 16, 5, 0, 1, 3, 1, 3, 3, 0, 0.35f, 0.3f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.8f },
          kNeutral,
          { true, 16, 3, 2, 1, 5, 2, 2, 2, 0, 0.75f, 0.45f, 0.0f, 0.0f, 0, 0.0f, 0.1f, 0.75f },
          { true, 7, 2, 1, 1, 2, 0, 4, 6, 1, 0.3f, 0.7f, 0.0f, 0.0f, 0, 0.0f, 0.4f, 0.35f } },
        0, 5, 2, 3, 101,
        0.9f, 0.15f, 0.35f, 0.1f, 0.0f, 0.15f, 0.3f, 0.45f, 0.45f, 0.55f, 1, 0.35f
    };
    const Preset lagMotLag {
        "KLOCKOR", "Lag A mot lag B",
        { { true, 16, 6, 0, 1, 3, 1, 3, 3, 0, 0.3f, 0.3f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.75f },
          { true, 16, 8, 0, 1, 0, 0, 4, 6, 0, 0.5f, 0.6f, 0.0f, 0.0f, 1, 0.0f, -0.4f, 0.6f },
          { true, 16, 8, 1, 1, 4, 0, 5, 6, 1, 0.45f, 0.6f, 0.0f, 0.0f, 1, 0.0f, 0.4f, 0.55f },
          kNeutral },
        0, 7, 0, 3, 1616,
        0.85f, 0.15f, 0.3f, 0.15f, 0.0f, 0.0f, 0.25f, 0.5f, 0.5f, 0.3f, 1, 0.3f
    };
    {
        // Each comparison sits in its own block, so its trace covers only that preset.
        SCOPED_TRACE ("preset 0");
        expectPreset (sm::presets()[0], kolbadden);
    }
    {
        SCOPED_TRACE ("preset 15");
        expectPreset (sm::presets()[15], lagMotLag);
    }
}

TEST (PresetTable, EveryPresetIsDistinctAndSounds)
{
    const auto& lib = sm::presets();
    for (int i = 0; i < (int) lib.size(); ++i)
    {
        const auto& p = lib[(size_t) i];
        // A preset sounds when at least one smith is on, has hits and has a level of at least 0.2.
        bool sounds = false;
        for (const auto& r : p.rings)
            sounds = sounds || (r.on && r.slag > 0 && r.niva >= 0.2f);
        EXPECT_TRUE (sounds) << label (i);

        for (int j = i + 1; j < (int) lib.size(); ++j)
            EXPECT_FALSE (sameSettings (p, lib[(size_t) j])) << label (i) << " / " << label (j);
    }
}

TEST (PresetTable, PresetsUseWhatTheirNamesPromise)
{
    using Holds = bool (*) (const Preset&);
    // The lambdas capture nothing, so they convert to the plain function pointers that Holds and
    // anyRing's parameter require.
    struct Case { int index; const char* what; Holds holds; };
    const Case cases[] = {
        { 2, "rust", [] (const Preset& p) { return p.rost > 0.0f; } },
        { 6, "a pipe bass on smith 1, 5 hits in 16", [] (const Preset& p) {
              const auto& r = p.rings[0];
              return r.on && r.mat == 3 && r.steg == 16 && r.slag == 5; } },
        { 7, "a gliding steel smith", [] (const Preset& p) {
              return anyRing (p, [] (const PresetRing& r) { return r.mat == 0 && r.glid > 0.001f; }); } },
        { 11, "a bouncing bass", [] (const Preset& p) { return p.rings[0].on && p.rings[0].studs > 0.0f; } },
        { 13, "5 in 16 against 7-step rings", [] (const Preset& p) {
              return anyRing (p, [] (const PresetRing& r) { return r.steg == 16 && r.slag == 5; })
                  && anyRing (p, [] (const PresetRing& r) { return r.steg == 7 && r.slag > 0; }); } },
        { 16, "a chain into a smith that is on", [] (const Preset& p) {
              // (s + 1) % 4 wraps around, so smith 4 chaining into smith 1 also counts.
              for (int s = 0; s < 4; ++s)
                  if (p.rings[s].on && p.rings[s].kedja > 0.001f && p.rings[(s + 1) % 4].on)
                      return true;
              return false; } },
        { 19, "hardening", [] (const Preset& p) { return p.hardning > 0.0f; } },
        { 23, "hardening", [] (const Preset& p) { return p.hardning > 0.0f; } },
        { 26, "the 1/16T rate", [] (const Preset& p) {
              return anyRing (p, [] (const PresetRing& r) { return r.takt == 2; }); } },
        { 27, "all four smiths", [] (const Preset& p) {
              return p.rings[0].on && p.rings[1].on && p.rings[2].on && p.rings[3].on; } },
        { 28, "the Kvinter scale", [] (const Preset& p) { return p.skala == 5; } },
        { 29, "the Phrygian scale", [] (const Preset& p) { return p.skala == 1; } },
        { 32, "bouncing hammers", [] (const Preset& p) {
              return anyRing (p, [] (const PresetRing& r) { return r.studs > 0.0f; }); } },
        { 33, "a failing memory", [] (const Preset& p) { return p.dejavu <= 0.3f; } },
        { 34, "every smith chained", [] (const Preset& p) {
              // A single smith that is off or not chained fails the promise.
              for (const auto& r : p.rings)
                  if (! r.on || r.kedja <= 0.001f)
                      return false;
              return true; } },
        { 35, "rust", [] (const Preset& p) { return p.rost > 0.0f; } },
    };
    const auto& lib = sm::presets();
    for (const auto& c : cases)
        EXPECT_TRUE (c.holds (lib[(size_t) c.index])) << label (c.index) << ": " << c.what;

    // Categories follow from index ranges (0–5 DUBSTABS, 6–11 BASGÅNGAR, 30–35 KAOS); per the
    // message, this test takes mat 5 with hits to mean the smith plays a chord.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (anyRing (lib[(size_t) i], [] (const PresetRing& r) { return r.mat == 5 && r.slag > 0; }))
            << label (i) << ": a dub stab needs a chord";
    for (int i = 6; i < 12; ++i)
        EXPECT_TRUE (lib[(size_t) i].rings[0].on && lib[(size_t) i].rings[0].slag > 0) << label (i) << ": smith 1 plays the bass";
    for (int i = 30; i < 36; ++i)
        EXPECT_GE (lib[(size_t) i].kaos, 0.3f) << label (i) << ": chaos";
}
