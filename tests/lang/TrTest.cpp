/*
 * These tests check sprak::tr and sprak::trU against the word list sprak::kOrdlista. A key must
 * match exactly, case-sensitively, with only the blanks around it kept. Unknown text passes
 * through unchanged. Translation happens only when both laddat() and lage() are true. The list
 * checks make translating twice a no-op and pin down the list's layout.
 */
#include "Ordlista.h"
#include "SprakFixture.h"

#include <set>
#include <string>

namespace
{
juce::String u (const char* utf8) { return juce::String::fromUTF8 (utf8); }
}

TEST_F (SprakTest, EnglishTranslatesExactKeysAndKeepsBlanksAroundThem)
{
    english();
    const std::pair<const char*, const char*> cases[] = {
        { "KAOS", "CHAOS" },
        { "  KAOS ", "  CHAOS " },
        { "kaos", "kaos" },                // keys are case-sensitive
        { "", "" },
        { "C0  SLÄCK", "C0  QUENCH" },     // two blanks are part of the key
        { "C0 SLÄCK", "C0 SLÄCK" },        // one blank is not a key
        { "DÉJÀ VU", "DÉJÀ VU" },          // not in the list: same in both languages
        { "Smed 1", "Smith 1" },
        { "Sus", "Sus" },                  // English already
        { "Eget läge", "Custom" },
        { " är smedjan i Verkstan: fyra smeder som slår skeva euklidiska mönster på glödande metall. Det går "
          "aldrig riktigt i takt, men det landar alltid på ettan.",
          " is the forge in the Verkstan: four smiths beating skewed euclidean patterns on glowing metal. It "
          "never quite runs in time, but it always lands on the one." },
        { "CHAOS", "CHAOS" },              // English passes through
    };
    for (const auto& [sv, en] : cases)
    {
        EXPECT_EQ (sprak::tr (u (sv)), u (en)) << sv;
        EXPECT_EQ (sprak::trU (sv), u (en)) << sv;
    }
    // A null C string gives an empty juce::String.
    EXPECT_EQ (sprak::trU (nullptr), juce::String());
}

TEST_F (SprakTest, SwedishOrNothingLoadedLeavesEveryTextAsItIs)
{
    const char* texts[] = { "KAOS", "  KAOS ", "C0  SLÄCK", "Eget läge", "" };
    // This covers three of the four flag pairs; laddat() and lage() both true is the translating
    // case tested above.
    for (const bool loaded : { false, true })
        for (const bool en : { false, true })
        {
            if (loaded && en)
                continue;
            sprak::laddat() = loaded;
            sprak::lage() = en;
            for (const auto* t : texts)
                EXPECT_EQ (sprak::trU (t), u (t)) << t << " loaded " << loaded << " en " << en;
        }
}

TEST_F (SprakTest, WordListHasUniqueKeysAndNoEnglishTextIsAlsoAKey)
{
    // Translating an English content again must change nothing.
    std::set<std::string> keys;
    for (const auto& [sv, en] : sprak::kOrdlista)
    {
        // insert() returns false in .second for a key already in the set, which flags the
        // duplicate.
        EXPECT_TRUE (keys.insert (sv).second) << "duplicate key " << sv;
        EXPECT_NE (std::string (en), std::string()) << sv;
    }
    // Because no English value is also a key, tr(tr(x)) equals tr(x). For example, "KAOS" gives
    // "CHAOS", and "CHAOS" is not a key, so it passes through.
    for (const auto& [sv, en] : sprak::kOrdlista)
        EXPECT_EQ (keys.count (en), 0u) << en;
    // With unique keys, the map must hold exactly one entry per pair.
    EXPECT_EQ (sprak::karta().size(), sprak::kOrdlistaLangd);
    // rfind with position 0 is a prefix test, so entry 3 must begin with "är smedjan".
    EXPECT_EQ (std::string (sprak::kOrdlista[3].first).rfind ("är smedjan", 0), 0u)
        << "the card's own three pairs come first, then the fixed list";
    // Index 3 + 145 - 1 is the last of the 145 pairs that follow the first three.
    EXPECT_EQ (std::string (sprak::kOrdlista[3 + 145 - 1].first), "NY SLINGA")
        << "the fixed list's 145 pairs, then the editor's other texts";
}
