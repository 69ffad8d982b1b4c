/*
 * Pins the processor's parameter layout as hosts see it: 93 parameters in a fixed order, with ids,
 * names, ranges and defaults. Every parameter must turn a NaN into a value in range. The text
 * formatters and choice lists must produce the exact strings shown. The helpers fetch a parameter
 * by id and convert its normalised default back to a plain value, so cases can be written in plain
 * units. The last test shows that a fresh instance starts from preset 0, not from the declared
 * defaults.
 */
#include "FerrikProcessor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Reads the literal as UTF-8, so expected texts with non-ASCII letters compare equal to
// juce::String results.
juce::String utf8 (const char* t) { return juce::String (juce::CharPointer_UTF8 (t)); }

// Throws on an unknown id, so a mistyped case fails its test instead of dereferencing a null
// parameter.
juce::RangedAudioParameter& param (FerrikProcessor& p, const juce::String& id)
{
    auto* found = p.apvts.getParameter (id);
    if (found == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *found;
}

// getDefaultValue is normalised 0..1, so it is converted back to the parameter's own range.
float defaultOf (juce::RangedAudioParameter& p) { return p.convertFrom0to1 (p.getDefaultValue()); }
} // namespace

TEST (Layout, NinetyThreeParametersInHostOrder)
{
    FerrikProcessor p;
    const auto& params = p.getParameters();
    // Each smith takes 18 consecutive indices: r1 is 0..17, r2 18..35, r3 36..53 and r4 54..71.
    // The globals follow at 72..92. Host automation is stored by index, so this order must not
    // change.
    ASSERT_EQ (params.size(), 93);
    auto idAt = [&] (int i) { return dynamic_cast<juce::RangedAudioParameter*> (params[i])->getParameterID(); };
    struct Case { int index; const char* id; const char* name; };
    const Case cases[] = {
        { 0, "r1_on", "Smed 1 Pa" }, { 8, "r1_omf", "Smed 1 Omfang" }, { 17, "r1_niva", "Smed 1 Niva" },
        { 18, "r2_on", "Smed 2 Pa" }, { 50, "r3_lag", "Smed 3 Lag" }, { 51, "r3_glid", "Smed 3 Glid" }, { 71, "r4_niva", "Smed 4 Niva" },
        { 72, "skala", "Skala" }, { 77, "spel", "Spela med" }, { 79, "dejavu", "Deja vu" },
        { 87, "hammare", "Hammare" }, { 92, "volym", "Volym" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (idAt (c.index), c.id) << c.index;
        EXPECT_EQ (params[c.index]->getName (100), c.name) << c.index;
    }
    for (int i = 0; i < 93; ++i)
        EXPECT_EQ (idAt (i), sm::paramIds()[i]) << i;
    // rid takes a zero-based smith, so smith 3 gives the prefix r4_.
    EXPECT_EQ (sm::rid (3, "lag"), "r4_lag");
}

TEST (Layout, RangesAndDefaults)
{
    FerrikProcessor p;
    struct Case { const char* id; float lo, hi, def; };
    const Case cases[] = {
        { "r1_on", 0, 1, 1 }, { "r4_on", 0, 1, 0 }, { "r1_steg", 1, 16, 16 }, { "r2_steg", 1, 16, 7 },
        { "r4_steg", 1, 16, 5 }, { "r1_slag", 0, 16, 5 }, { "r4_slag", 0, 16, 2 }, { "r3_vrid", 0, 15, 0 },
        { "r2_takt", 0, 3, 1 }, { "r1_mat", 0, 5, 3 }, { "r2_mat", 0, 5, 0 }, { "r3_mat", 0, 5, 5 },
        { "r4_mat", 0, 5, 2 }, { "r1_ham", 0, 3, 1 }, { "r3_ham", 0, 3, 2 }, { "r1_toner", 1, 16, 3 },
        { "r2_toner", 1, 16, 5 }, { "r4_toner", 1, 16, 7 }, { "r1_omf", 1, 14, 3 }, { "r3_omf", 1, 14, 6 },
        { "r4_okt", -2, 2, 1 }, { "r1_klang", 0, 1, 0.35f }, { "r2_klang", 0, 1, 0.55f },
        { "r1_ljus", 0, 1, 0.3f }, { "r4_ljus", 0, 1, 0.6f }, { "r2_studs", 0, 1, 0 }, { "r2_kedja", 0, 1, 0 },
        { "r1_lag", 0, 2, 0 }, { "r1_glid", 0, 1, 0 }, { "r2_pan", -1, 1, -0.3f }, { "r3_pan", -1, 1, 0.15f },
        { "r4_pan", -1, 1, 0.35f }, { "r2_niva", 0, 1, 0.75f },
        { "skala", 0, 8, 0 }, { "grund", 0, 11, 5 }, { "ackord", 0, 7, 0 }, { "ettan", 0, 4, 3 },
        { "keys", 0, 2, 0 }, { "spel", 0, 3, 1 }, { "seed", 0, 9999, 2026 }, { "dejavu", 0, 1, 0.8f },
        { "kaos", 0, 1, 0.2f }, { "harda", 0, 1, 0 }, { "sympati", 0, 1, 0.25f }, { "gnistor", 0, 1, 0.2f },
        { "hardning", 0, 1, 0 }, { "rost", 0, 1, 0 }, { "sub", 0, 1, 0 }, { "hammare", 0, 1, 0.5f },
        { "glod", 0, 1, 0.5f }, { "eko", 0, 1, 0.2f }, { "ekotid", 0, 4, 1 }, { "rum", 0, 1, 0.2f },
        { "volym", -30, 6, -3 },
    };
    for (const auto& c : cases)
    {
        auto& prm = param (p, c.id);
        EXPECT_EQ (prm.getNormalisableRange().start, c.lo) << c.id;
        EXPECT_EQ (prm.getNormalisableRange().end, c.hi) << c.id;
        // The defaults are compared with a tolerance because of the float round trip through the
        // normalised range.
        EXPECT_NEAR (defaultOf (prm), c.def, 1e-6f) << c.id;
    }
}

// Hosts can send anything: a parameter given a value that is not a number
// keeps a finite value in its range (floats and flags their default) rather
// than passing the NaN on to the sound, the host and the saved state.
TEST (Layout, NotANumberNeverBecomesAValue)
{
    FerrikProcessor p;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (auto* base : p.getParameters())
    {
        auto& prm = *dynamic_cast<juce::RangedAudioParameter*> (base);
        const auto id = prm.getParameterID();
        const bool continuousOrFlag = dynamic_cast<juce::AudioParameterFloat*> (&prm) != nullptr
                                      || dynamic_cast<juce::AudioParameterBool*> (&prm) != nullptr;
        if (continuousOrFlag)
        {
            // The conversion itself must map NaN to the default for floats and flags, before any
            // value is stored.
            EXPECT_EQ (prm.convertFrom0to1 (prm.convertTo0to1 (nan)), defaultOf (prm)) << id;
        }
        // Choice and integer parameters only have to stay within range; floats and flags must also
        // land exactly on their default.
        prm.setValueNotifyingHost (nan);
        const float v = pv (p.apvts, id);
        EXPECT_TRUE (v >= prm.getNormalisableRange().start && v <= prm.getNormalisableRange().end) << id << ": " << v;
        if (continuousOrFlag)
        {
            EXPECT_EQ (v, defaultOf (prm)) << id;
        }
    }
}

TEST (Layout, ValueTexts)
{
    struct Case { juce::String (*format) (float); float v; const char* text; };
    // Worked cases: panText maps -1..1 to L100..R100, with values within rounding of zero shown as
    // C. bipolarText maps 0..1 to -100..+100, so 0.25 gives -50 and 0.7 gives +40. decibelText
    // keeps one decimal, so -2.96 shows as -3.0 dB.
    const Case cases[] = {
        { sm::panText, -1.0f, "L100" }, { sm::panText, 0.004f, "C" }, { sm::panText, 0.996f, "R100" },
        { sm::panText, -0.3f, "L30" }, { sm::panText, 0.15f, "R15" },
        { sm::bipolarText, 0.5f, "\xc2\xb1" "0" }, { sm::bipolarText, 0.505f, "+1" },
        { sm::bipolarText, 0.25f, "-50" }, { sm::bipolarText, 0.7f, "+40" }, { sm::bipolarText, 0.0f, "-100" },
        { sm::percentText, 0.125f, "12%" }, { sm::percentText, 0.135f, "14%" }, { sm::percentText, 0.2f, "20%" },
        { sm::percentText, 1.0f, "100%" },
        { sm::decibelText, -30.0f, "-30.0 dB" }, { sm::decibelText, -2.96f, "-3.0 dB" },
        { sm::decibelText, 6.0f, "6.0 dB" }, { sm::decibelText, -3.0f, "-3.0 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.v), utf8 (c.text)) << c.v;

    // The parameters carry their formatters.
    FerrikProcessor p;
    auto textOf = [&p] (const char* id, float plain) {
        auto& prm = param (p, id);
        // Converts the plain value to normalised first, since getText expects a 0..1 value.
        return prm.getText (prm.convertTo0to1 (plain), 100);
    };
    EXPECT_EQ (textOf ("r3_pan", -0.3f), "L30");
    EXPECT_EQ (textOf ("hammare", 0.25f), "-50");
    EXPECT_EQ (textOf ("volym", -30.0f), "-30.0 dB");
    EXPECT_EQ (textOf ("kaos", 0.2f), "20%");
    EXPECT_EQ (textOf ("r1_mat", 1.0f), utf8 ("GJUTJÄRN"));
    EXPECT_EQ (textOf ("spel", 3.0f), "Smed 4");
    EXPECT_EQ (textOf ("ekotid", 1.0f), "1/8 punkt");
}

TEST (Layout, ChoiceLists)
{
    // The order of each list is the order of the stored choice indices. For example, index 1 of
    // rateNames is the 1/16 that the dice test counts, and index 8 of scaleNames is the scale the
    // forge die avoids. Reordering a list changes saved patches.
    EXPECT_EQ (sm::materialNames().joinIntoString (","), utf8 ("STÅL,GJUTJÄRN,PLÅT,RÖR,KEDJA,ACKORD"));
    EXPECT_EQ (sm::hammerNames().joinIntoString (","), utf8 ("HÅRD,MJUK,GNISTA,BÄLG"));
    EXPECT_EQ (sm::rateNames().joinIntoString (","), "1/8,1/16,1/16T,1/32");
    EXPECT_EQ (sm::lagNames().joinIntoString (","), "ENSAM,LAG A,LAG B");
    EXPECT_EQ (sm::scaleNames().joinIntoString (","),
               "Moll,Frygisk,Dorisk,Moll penta,Harmonisk moll,Kvinter,Oktaver,Dur,Kromatisk");
    EXPECT_EQ (sm::noteNames().joinIntoString (","), "C,C#,D,D#,E,F,F#,G,G#,A,A#,B");
    EXPECT_EQ (sm::chordNames().joinIntoString (","), "Moll7,Moll9,Dubstab,Kvart,Sus,Kvint,Dur7,Moll11");
    EXPECT_EQ (sm::ettanNames().joinIntoString (","),
               "ETTAN AV,varje takt,var 2:a takt,var 4:e takt,var 8:e takt");
    EXPECT_EQ (sm::keysNames().joinIntoString (","), "TRANSPONERA,SPELA,AV");
    EXPECT_EQ (sm::ekoNames().joinIntoString (","), "1/8,1/8 punkt,1/4,1/4 punkt,3/16");
}

TEST (Layout, DefaultsDifferFromTheFreshInstance)
{
    FerrikProcessor p;
    EXPECT_EQ (p.currentPreset.load(), 0);
    // A fresh processor has preset 0 applied, which leaves smith 2 off even though its declared
    // default is on.
    EXPECT_FALSE (p.readPatch().rings[1].on); // preset 0 leaves smith 2 out

    // Resetting every parameter to its declared default shows the layout's own defaults, which
    // differ from preset 0.
    for (auto* prm : p.getParameters())
        prm->setValueNotifyingHost (prm->getDefaultValue());
    const auto patch = p.readPatch();
    EXPECT_FALSE (patch.rings[3].on);
    EXPECT_EQ (patch.rings[3].steg, 5);
    EXPECT_EQ (patch.rings[3].slag, 2);
    EXPECT_TRUE (patch.rings[1].on);
    // The material default 3 is index 3 of materialNames, and the hammer default 1 is index 1 of
    // hammerNames.
    EXPECT_EQ (sm::materialNames()[patch.rings[0].mat], utf8 ("RÖR"));
    EXPECT_EQ (sm::hammerNames()[patch.rings[0].ham], "MJUK");
}
