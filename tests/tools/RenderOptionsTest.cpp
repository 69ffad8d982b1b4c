/*
 * Tests the render tool's front end: parseOptions turning an argument list into RenderOptions or a
 * one-line error, isUtf8 on raw bytes, findPreset and applySetting resolving presets and parameter
 * values from text, and Progress writing its status line. The lookups fold case and marks, and
 * they suggest the nearest name on a miss. Progress is fed a fake clock, so its timing is fixed.
 */
#include "Lookup.h"
#include "Options.h"
#include "Ordlista.h"
#include "Progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace
{
// Converts each argument from UTF-8 so that names with marks reach parseOptions intact; returns
// its error, which is empty on success.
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
    // Mixes both value forms, separate and after '='; a repeated --set accumulates in order, and
    // the spaces in 'volym = -12' are trimmed from both id and value.
    ASSERT_EQ (parse ({ "--preset", "Lag A mot lag B", "--bars", "8", "--tail", "2.5", "--bpm=92.5", "--rate", "44100", "--block", "300",
                        "--set", "r1_steg=9", "--set", "volym = -12", "-o", "a.wav", "--format", "float", "--midi", "a.mid",
                        "--list-presets", "--list-params" },
                      o),
               "");
    EXPECT_EQ (o.preset, "Lag A mot lag B");
    EXPECT_EQ (o.bars, 8);
    EXPECT_EQ (o.tailSeconds, 2.5);
    EXPECT_FALSE (o.autoTail || o.allPresets || o.manPage);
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

    // With only an output path, every other field keeps its default.
    RenderOptions defaults;
    ASSERT_EQ (parse ({ "-o", "b.wav" }, defaults), "");
    EXPECT_EQ (defaults.bars, 4);
    EXPECT_EQ (defaults.bpm, 128.0);
    EXPECT_EQ (defaults.sampleRate, 48000.0);
    EXPECT_FALSE (defaults.floatWav);
    EXPECT_TRUE (defaults.preset.isEmpty());
    EXPECT_EQ (defaults.tailSeconds, 0.0);
    EXPECT_FALSE (defaults.autoTail);

    RenderOptions all;
    // 'All' in any case selects every preset, and 'AUTO' turns on the automatic tail.
    ASSERT_EQ (parse ({ "--preset", "All", "--tail=AUTO", "--manpage", "-o", "lib/" }, all), "");
    EXPECT_TRUE (all.allPresets && all.autoTail && all.manPage);
}

TEST (RenderOptions, BadInputGetsOneClearLine)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* error;
    };
    // Each bad argument gives one exact message: ranges are inclusive (bars 1..1000, bpm 20..400,
    // tail 0..60), 'nan' counts as no number, whole-number options refuse decimals, flags reject
    // '=value', and a misspelt option gets the closest known one.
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
        { { "--tail", "60.5" }, "--tail 60.5 is out of range 0..60" },
        { { "--tail", "-1" }, "--tail -1 is out of range 0..60" },
        { { "--tail", "automatic" }, "--tail needs a number of seconds or auto, got 'automatic'" },
        { { "--preset", " " }, "--preset needs an index, a name or all" },
        { { "--manpage=1" }, "--manpage takes no value" },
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
        // The joined arguments appear in any failure report.
        SCOPED_TRACE (args.joinIntoString (" "));
        RenderOptions o;
        // The parse must return exactly this text and nothing more.
        EXPECT_EQ (parseOptions (args, o), c.error);
    }
}

TEST (RenderOptions, Utf8IsReadStrictly)
{
    struct Case
    {
        std::string bytes;
        bool valid;
    };
    // Valid: empty, two-byte and four-byte sequences. Invalid: a bare 0xff, a lead byte cut off at
    // the end, a lead byte followed by a non-continuation byte, overlong, surrogate and
    // out-of-range forms, and a lone lead byte after 300 ASCII bytes, so the check runs to the end
    // of long input.
    for (const auto& c : { Case { "", true }, Case { "stål", true }, Case { "\xf0\x9f\x94\xa8", true },
                           Case { "\xff", false }, Case { "st\xc3", false }, Case { "\xc3\x28", false },
                           Case { "\xc0\xaf", false },           // an overlong "/"
                           Case { "\xed\xa0\x80", false },      // a surrogate
                           Case { "\xf4\x90\x80\x80", false }, // past U+10FFFF
                           Case { std::string (300, 'a') + "\xe5", false } })
    {
        SCOPED_TRACE (c.bytes);
        EXPECT_EQ (isUtf8 (c.bytes.data(), c.bytes.size()), c.valid);
    }
}

TEST (RenderLookup, PresetsByIndexOrByNameWithOrWithoutMarks)
{
    struct Case
    {
        const char* given;
        int index;
    };
    // Indices may carry spaces; names match in any case, with marks dropped (ä, ö and Å read as a,
    // o and A) and underscores standing for spaces.
    for (const auto& c : { Case { "0", 0 }, Case { "35", 35 }, Case { " 15 ", 15 }, Case { "Kolbädden", 0 },
                           Case { "KOLBÄDDEN", 0 }, Case { "kolbadden", 0 }, Case { "Rörbas 5 i 16", 6 },
                           Case { "rorbas 5 i 16", 6 }, Case { "lag_a_mot_lag_b", 15 }, Case { "Ångvalsen", 21 },
                           Case { "angvalsen", 21 }, Case { "Rost och ärg", 35 } })
    {
        SCOPED_TRACE (c.given);
        juce::String error;
        EXPECT_EQ (findPreset (juce::String::fromUTF8 (c.given), error), c.index);
        // A found preset leaves the error empty.
        EXPECT_TRUE (error.isEmpty()) << error;
    }

    struct Bad
    {
        const char* given;
        const char* error;
    };
    // Index errors give the valid range 0..35; a near-miss name gets the closest preset together
    // with its index.
    for (const auto& c : { Bad { "36", "preset index 36 is out of range 0..35" },
                           Bad { "-1", "preset index -1 is out of range 0..35" },
                           Bad { "Kolbaden", "unknown preset 'Kolbaden'; did you mean 'Kolbädden' (0)?" },
                           Bad { "vaxdocka", "unknown preset 'vaxdocka'; did you mean 'Vaxdockan' (24)?" } })
    {
        SCOPED_TRACE (c.given);
        juce::String error;
        // A miss returns -1, and the error says what went wrong.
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
    // Ids match in any case, and the check below reads the id in lower case, so 'R3_TAKT' sets
    // r3_takt; choice texts may use hyphens or underscores for spaces, as in 'harmonisk-moll' and
    // 'cast_iron'.
    const Good good[] {
        { "r2_steg", "9", 9.0f }, { "R3_TAKT", "3", 3.0f }, { "volym", "-12.5", -12.5f }, { "r1_pan", "-1", -1.0f },
        { "harda", "1", 1.0f }, { "seed", "9999", 9999.0f },
        // Choices by their Swedish or English text, any case, marks optional.
        { "r1_mat", "STÅL", 0.0f }, { "r1_mat", "stal", 0.0f }, { "r1_mat", "Steel", 0.0f },
        { "r2_mat", "gjutjärn", 1.0f }, { "r2_mat", "cast_iron", 1.0f }, { "r3_ham", "Bälg", 3.0f },
        { "r3_ham", "bellows", 3.0f }, { "skala", "dorian", 2.0f }, { "skala", "harmonisk-moll", 4.0f },
        { "ackord", "DUB STAB", 2.0f }, { "ettan", "every 2nd bar", 2.0f }, { "ekotid", "1/8 Dotted", 1.0f },
        { "r4_takt", "1/16t", 2.0f }, { "grund", "c#", 1.0f }, { "keys", "off", 2.0f }, { "r2_lag", "team b", 2.0f },
        { "spel", "smed 3", 2.0f },
        // Flags.
        { "harda", "on", 1.0f }, { "harda", "OFF", 0.0f }, { "r1_on", "false", 0.0f }, { "r1_on", "True", 1.0f },
        { "r2_on", "0", 0.0f },
    };
    for (const auto& c : good)
    {
        SCOPED_TRACE (juce::String (c.id) + "=" + juce::String::fromUTF8 (c.value));
        EXPECT_EQ (applySetting (proc, c.id, juce::String::fromUTF8 (c.value)), "");
        EXPECT_FLOAT_EQ (pv (proc.apvts, juce::String (c.id).toLowerCase()), c.expected);
    }

    struct Bad
    {
        const char* id;
        const char* value;
        const char* error;
    };
    // Messages name the accepted form: the numeric range, every choice as Swedish (English), or
    // the flag spellings; a whole-number parameter refuses 2.5, and a flag refuses 2 as out of
    // range.
    const Bad bad[] {
        { "r1_stegg", "3", "unknown parameter 'r1_stegg'; did you mean r1_steg? (see --list-params)" },
        { "volume", "0", "unknown parameter 'volume'; did you mean volym? (see --list-params)" },
        { "r1_steg", "17", "r1_steg=17 is out of range: r1_steg takes 1..16" },
        { "r1_steg", "2.5", "r1_steg=2.5 is not a whole number: r1_steg takes 1..16" },
        { "volym", "7", "volym=7 is out of range: volym takes -30..6" },
        { "r4_lag", "3", "r4_lag=3 is out of range: r4_lag takes an index 0..2 or a name: ENSAM (ALONE), LAG A (TEAM A), "
                         "LAG B (TEAM B)" },
        { "r4_lag", "lag c", "r4_lag=lag c is not a choice: r4_lag takes an index 0..2 or a name: ENSAM (ALONE), "
                             "LAG A (TEAM A), LAG B (TEAM B)" },
        { "ekotid", "1/16", "ekotid=1/16 is not a choice: ekotid takes an index 0..4 or a name: 1/8, 1/8 punkt (1/8 dotted), "
                            "1/4, 1/4 punkt (1/4 dotted), 3/16" },
        { "r1_on", "yes", "r1_on=yes is not a flag: r1_on takes on/off, true/false or 1/0" },
        { "r1_on", "2", "r1_on=2 is out of range: r1_on takes on/off, true/false or 1/0" },
        { "kaos", "lots", "kaos needs a number, got 'lots'" },
    };
    // A rejected setting must leave the parameter as it was.
    const float before = pv (proc.apvts, "r1_steg");
    for (const auto& c : bad)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (applySetting (proc, c.id, c.value), c.error);
    }
    EXPECT_EQ (pv (proc.apvts, "r1_steg"), before);
}

// Each text of every choice list, Swedish or English, in any case and with or
// without marks, must select that choice and no other: a folding that made two
// texts alike would pick the first.
TEST (RenderLookup, EveryChoiceIsFoundByEachOfItsTexts)
{
    FerrikProcessor proc;
    int checked = 0;
    for (auto* p : proc.getParameters())
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
            for (int i = 0; i < choice->choices.size(); ++i)
            {
                // Tries the choice text as it stands, in lower case, as foldName gives it, and,
                // when sprak::karta maps it, the English text in lower case.
                juce::StringArray texts { choice->choices[i], choice->choices[i].toLowerCase(),
                                          foldName (choice->choices[i]) };
                if (const auto english = sprak::karta().find (choice->choices[i].toStdString());
                    english != sprak::karta().end())
                    texts.add (juce::String::fromUTF8 (english->second).toLowerCase());
                for (const auto& text : texts)
                {
                    SCOPED_TRACE (choice->getParameterID() + "=" + text);
                    ASSERT_EQ (applySetting (proc, choice->getParameterID(), text), "");
                    // Setting the text must land on this very index, not on an earlier choice
                    // whose text folds alike.
                    EXPECT_EQ (choice->getIndex(), i);
                    ++checked;
                }
            }
    // Guards against the loop finding few or no choice parameters.
    EXPECT_GT (checked, 150);
}

// On a terminal the progress is one line, rewritten in place; in a log, a
// line per tenth. Nothing shows before a second has passed.
TEST (RenderProgress, OneLineOnATerminal)
{
    for (const bool terminal : { true, false })
    {
        SCOPED_TRACE (terminal);
        double now = 0.0;
        std::ostringstream out;
        // The clock is the lambda, so the test sets the time by hand instead of waiting.
        Progress progress (out, terminal, [&now] { return now; });
        for (int step = 0; step <= 1000; ++step)
        {
            // The clock is in milliseconds: step 200 is at 1000, so 19 % (step 190, at 950) falls
            // inside the first second and is never shown.
            now = step * 5.0; // 5 s in all
            progress (step / 1000.0, " (preset 1 of 36)");
        }
        progress.finish();

        const auto text = out.str();
        const auto lines = (size_t) std::count (text.begin(), text.end(), '\n');
        // Traced: a log gets one line at each tenth from 20 % to 100 %, nine in all; a terminal
        // rewrites one line with carriage returns and ends it once.
        EXPECT_EQ (lines, terminal ? 1u : 9u) << text; // 20 %, 30 % ... 100 %
        EXPECT_EQ (text.find ("rendering 19 %"), std::string::npos); // within the first second
        EXPECT_NE (text.find ("ferrik-render: rendering 100 % (preset 1 of 36)"), std::string::npos);
        if (terminal)
        {
            EXPECT_GT (std::count (text.begin(), text.end(), '\r'), 20);
        }
    }
}
