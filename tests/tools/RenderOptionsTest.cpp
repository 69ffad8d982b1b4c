#include "Lookup.h"
#include "Options.h"

#include <gtest/gtest.h>

namespace
{
juce::String parse (std::initializer_list<const char*> args, RenderOptions& options)
{
    juce::StringArray list;
    for (auto* a : args)
        list.add (juce::String::fromUTF8 (a));
    return parseOptions (list, options);
}
} // namespace

TEST (RenderOptions, ReadsEveryOption)
{
    RenderOptions o;
    ASSERT_EQ (parse ({ "--preset", "Lag A mot lag B", "--bars", "8", "--bpm=92.5", "--rate", "44100", "--block", "300",
                        "--set", "r1_steg=9", "--set", "volym = -12", "-o", "a.wav", "--format", "float", "--midi", "a.mid",
                        "--list-presets", "--list-params" },
                      o),
               "");
    EXPECT_EQ (o.preset, "Lag A mot lag B");
    EXPECT_EQ (o.bars, 8);
    EXPECT_EQ (o.bpm, 92.5);
    EXPECT_EQ (o.sampleRate, 44100.0);
    EXPECT_EQ (o.blockSize, 300);
    ASSERT_EQ (o.sets.size(), 2u);
    EXPECT_EQ (o.sets[0], std::make_pair (juce::String ("r1_steg"), juce::String ("9")));
    EXPECT_EQ (o.sets[1], std::make_pair (juce::String ("volym"), juce::String ("-12")));
    EXPECT_EQ (o.wavPath, "a.wav");
    EXPECT_TRUE (o.floatWav);
    EXPECT_EQ (o.midiPath, "a.mid");
    EXPECT_TRUE (o.listPresets && o.listParams && ! o.help);

    RenderOptions defaults;
    ASSERT_EQ (parse ({ "-o", "b.wav" }, defaults), "");
    EXPECT_EQ (defaults.bars, 4);
    EXPECT_EQ (defaults.bpm, 128.0);
    EXPECT_EQ (defaults.sampleRate, 48000.0);
    EXPECT_FALSE (defaults.floatWav);
    EXPECT_TRUE (defaults.preset.isEmpty());
}

TEST (RenderOptions, BadInputGetsOneClearLine)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] {
        { { "--bars", "4x" }, "--bars needs a whole number, got '4x'" },
        { { "--bars", "" }, "--bars needs a whole number, got ''" },
        { { "--bars", "0" }, "--bars 0 is out of range 1..1000" },
        { { "--bars", "1001" }, "--bars 1001 is out of range 1..1000" },
        { { "--bpm", "fast" }, "--bpm needs a number, got 'fast'" },
        { { "--bpm", "nan" }, "--bpm needs a number, got 'nan'" },
        { { "--bpm", "19.9" }, "--bpm 19.9 is out of range 20..400" },
        { { "--rate", "44100.5" }, "--rate needs a whole number, got '44100.5'" },
        { { "--rate", "4000" }, "--rate 4000 is out of range 8000..192000" },
        { { "--block", "0" }, "--block 0 is out of range 1..16384" },
        { { "--format", "16" }, "--format is 24 or float, got '16'" },
        { { "--set", "r1_steg" }, "--set needs id=value, got 'r1_steg'" },
        { { "--set", "=3" }, "--set needs id=value, got '=3'" },
        { { "--bars" }, "--bars needs a value (see --help)" },
        { { "--barz", "3" }, "unknown option '--barz'; did you mean --bars?" },
        { { "--list-param" }, "unknown option '--list-param'; did you mean --list-params?" },
        { { "--help=yes" }, "--help takes no value" },
        { { "render.wav" }, "unexpected argument 'render.wav' (options start with --; see --help)" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray args;
        for (auto* a : c.args)
            args.add (a);
        SCOPED_TRACE (args.joinIntoString (" "));
        RenderOptions o;
        EXPECT_EQ (parseOptions (args, o), c.error);
    }
}

TEST (RenderLookup, PresetsByIndexOrByNameWithOrWithoutMarks)
{
    struct Case
    {
        const char* given;
        int index;
    };
    for (const auto& c : { Case { "0", 0 }, Case { "35", 35 }, Case { " 15 ", 15 }, Case { "Kolbädden", 0 },
                           Case { "KOLBÄDDEN", 0 }, Case { "kolbadden", 0 }, Case { "Rörbas 5 i 16", 6 },
                           Case { "rorbas 5 i 16", 6 }, Case { "lag_a_mot_lag_b", 15 }, Case { "Ångvalsen", 21 },
                           Case { "angvalsen", 21 }, Case { "Rost och ärg", 35 } })
    {
        SCOPED_TRACE (c.given);
        juce::String error;
        EXPECT_EQ (findPreset (juce::String::fromUTF8 (c.given), error), c.index);
        EXPECT_TRUE (error.isEmpty()) << error;
    }

    struct Bad
    {
        const char* given;
        const char* error;
    };
    for (const auto& c : { Bad { "36", "preset index 36 is out of range 0..35" },
                           Bad { "-1", "preset index -1 is out of range 0..35" },
                           Bad { "Kolbaden", "unknown preset 'Kolbaden'; did you mean 'Kolbädden' (0)?" },
                           Bad { "vaxdocka", "unknown preset 'vaxdocka'; did you mean 'Vaxdockan' (24)?" } })
    {
        SCOPED_TRACE (c.given);
        juce::String error;
        EXPECT_EQ (findPreset (c.given, error), -1);
        EXPECT_EQ (error, juce::String::fromUTF8 (c.error));
    }
}

TEST (RenderLookup, SettingsAreCheckedThenSetAsAHostWould)
{
    FerrikProcessor proc;
    struct Good
    {
        const char* id;
        const char* value;
        float expected;
    };
    for (const auto& c : { Good { "r2_steg", "9", 9.0f }, Good { "R3_TAKT", "3", 3.0f }, Good { "volym", "-12.5", -12.5f },
                           Good { "r1_pan", "-1", -1.0f }, Good { "harda", "1", 1.0f }, Good { "seed", "9999", 9999.0f } })
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (applySetting (proc, c.id, c.value), "");
        EXPECT_FLOAT_EQ (pv (proc.apvts, juce::String (c.id).toLowerCase()), c.expected);
    }

    struct Bad
    {
        const char* id;
        const char* value;
        const char* error;
    };
    const Bad bad[] {
        { "r1_stegg", "3", "unknown parameter 'r1_stegg'; did you mean r1_steg? (see --list-params)" },
        { "volume", "0", "unknown parameter 'volume'; did you mean volym? (see --list-params)" },
        { "r1_steg", "17", "r1_steg=17 is out of range: r1_steg takes 1..16" },
        { "r1_steg", "2.5", "r1_steg=2.5 is not a whole number: r1_steg takes 1..16" },
        { "volym", "7", "volym=7 is out of range: volym takes -30..6" },
        { "r4_lag", "3", "r4_lag=3 is out of range: r4_lag takes a choice index 0..2 (ENSAM, LAG A, LAG B)" },
        { "kaos", "lots", "kaos needs a number, got 'lots'" },
    };
    const float before = pv (proc.apvts, "r1_steg");
    for (const auto& c : bad)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (applySetting (proc, c.id, c.value), c.error);
    }
    EXPECT_EQ (pv (proc.apvts, "r1_steg"), before);
}
