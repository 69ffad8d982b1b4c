/*
 * Checks the lookup tables by index: the scales and chords, with indexes beyond either end
 * clamped, the fifth held by every scale but one, and the beat lengths of rates and echoes, the
 * bar counts of ettan and the base MIDI notes of the rings.
 */
#include "Tables.h"

#include <gtest/gtest.h>

using Ints = std::vector<int>;

TEST (Tables, ScalesAndChordsClampTheirIndex)
{
    EXPECT_EQ (sm::scale (-1), (Ints { 0, 2, 3, 5, 7, 8, 10 }));
    EXPECT_EQ (sm::scale (5), (Ints { 0, 7 }));
    EXPECT_EQ (sm::scale (6), (Ints { 0 }));
    EXPECT_EQ (sm::scale (9).size(), 12u);
    // Comparing addresses shows that an index past the end hands back the very vector stored for
    // the last index, not a copy of it.
    EXPECT_EQ (&sm::scale (9), &sm::scale (8));
    EXPECT_EQ (sm::scale (3), (Ints { 0, 3, 5, 7, 10 }));
    EXPECT_EQ (sm::chord (8), (Ints { 0, 3, 10, 14, 17 }));
    EXPECT_EQ (sm::chord (-5), (Ints { 0, 3, 7, 10 }));
    EXPECT_EQ (sm::chord (2), (Ints { 0, 7, 10, 15 }));
}

TEST (Tables, EveryScaleButOctavesHoldsTheFifth)
{
    for (int i = 0; i < 9; ++i)
    {
        const auto& s = sm::scale (i);
        EXPECT_EQ (s.front(), 0);
        EXPECT_LT (s.back(), 12);
        EXPECT_TRUE (std::is_sorted (s.begin(), s.end()));
        // Scale 6 is the bare root {0}, so it is the one scale without the fifth; every other
        // scale must hold 7 exactly once.
        EXPECT_EQ (std::count (s.begin(), s.end(), 7), i == 6 ? 0 : 1) << "scale " << i;
    }
}

TEST (Tables, RatesEchoesEttanAndBaseNotes)
{
    // Every result is widened to double so one table can hold them all, and EXPECT_EQ then demands
    // exact values, even for 1.0 / 6.0.
    struct Case { double got, want; };
    const Case cases[] = {
        { sm::rateBeats (0), 0.5 }, { sm::rateBeats (1), 0.25 }, { sm::rateBeats (2), 1.0 / 6.0 },
        { sm::rateBeats (7), 0.125 }, { sm::rateBeats (-2), 0.5 },
        { sm::ekoBeats (-1), 0.5 }, { sm::ekoBeats (1), 0.75 }, { sm::ekoBeats (4), 0.75 },
        { sm::ekoBeats (3), 1.5 }, { sm::ekoBeats (12), 0.75 },
        { (double) sm::ettanBars (0), 0 }, { (double) sm::ettanBars (3), 4 }, { (double) sm::ettanBars (9), 8 },
        { (double) sm::ettanBars (-3), 0 },
        { (double) sm::rings::baseMidi (0), 36 }, { (double) sm::rings::baseMidi (1), 60 },
        { (double) sm::rings::baseMidi (2), 48 }, { (double) sm::rings::baseMidi (3), 60 },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (cases[i].got, cases[i].want) << "case " << i;
}
