#include "Layout.h"

#include <cmath>

namespace sm
{
namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

juce::StringArray utf8List (std::initializer_list<const char*> texts)
{
    juce::StringArray list;
    for (auto* t : texts)
        list.add (utf8 (t));
    return list;
}

// Nearest integer with ties to the even one (the default rounding mode).
int nearestEven (float x) { return static_cast<int> (std::nearbyint (x)); }

using Attributes = juce::AudioParameterFloatAttributes;

Attributes withText (juce::String (*format) (float))
{
    return Attributes().withStringFromValueFunction ([format] (float v, int) { return format (v); });
}

// A linear range on which a value that is not a number counts as the default.
// Hosts can send one (an LV2 patch:Set carries any float) and JUCE's own
// linear range would store it, to ring through every voice and effect.
juce::NormalisableRange<float> linearRange (float lo, float hi, float def)
{
    return { lo, hi,
             [def] (float start, float end, float p) { return std::isnan (p) ? def : start + (end - start) * p; },
             [def] (float start, float end, float v) { return ((std::isnan (v) ? def : v) - start) / (end - start); } };
}

std::unique_ptr<juce::AudioParameterFloat> floatParam (const juce::String& id, const juce::String& name,
                                                       float lo, float hi, float def, const Attributes& attrs)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, linearRange (lo, hi, def),
                                                        def, attrs);
}

std::unique_ptr<juce::AudioParameterInt> intParam (const juce::String& id, const juce::String& name,
                                                   int lo, int hi, int def)
{
    return std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, lo, hi, def);
}

std::unique_ptr<juce::AudioParameterChoice> choiceParam (const juce::String& id, const juce::String& name,
                                                         const juce::StringArray& choices, int def)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, def);
}

// A flag whose range, like linearRange, reads a value that is not a number as
// the default; JUCE's flag would keep the NaN, report it to the host as its
// value and write it into the saved state.
class FlagParameter : public juce::AudioParameterBool
{
public:
    FlagParameter (const juce::String& id, const juce::String& title, bool def)
        : juce::AudioParameterBool (juce::ParameterID { id, 1 }, title, def),
          flagRange (0.0f, 1.0f,
                     [def] (float, float, float p) { return std::isnan (p) ? (def ? 1.0f : 0.0f) : p; },
                     [def] (float, float, float v) { return std::isnan (v) ? (def ? 1.0f : 0.0f) : v; },
                     [def] (float, float, float v) { return std::isnan (v) ? (def ? 1.0f : 0.0f) : v < 0.5f ? 0.0f : 1.0f; })
    {
        flagRange.interval = 1.0f;
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return flagRange; }

private:
    juce::NormalisableRange<float> flagRange;
};

std::unique_ptr<juce::AudioParameterBool> boolParam (const juce::String& id, const juce::String& name, bool def)
{
    return std::make_unique<FlagParameter> (id, name, def);
}
} // namespace

juce::String rid (int smith, const char* name)
{
    return "r" + juce::String (smith + 1) + "_" + name;
}

const std::array<const char*, numRingParams>& ringParamNames()
{
    static const std::array<const char*, numRingParams> names {
        "on", "steg", "slag", "vrid", "takt", "mat", "ham", "toner", "omf",
        "okt", "klang", "ljus", "studs", "kedja", "lag", "glid", "pan", "niva"
    };
    return names;
}

const juce::StringArray& paramIds()
{
    static const juce::StringArray ids = [] {
        juce::StringArray list;
        for (int s = 0; s < 4; ++s)
            for (auto* name : ringParamNames())
                list.add (rid (s, name));
        for (auto* name : { "skala", "grund", "ackord", "ettan", "keys", "spel", "seed", "dejavu", "kaos",
                            "harda", "sympati", "gnistor", "hardning", "rost", "sub", "hammare", "glod",
                            "eko", "ekotid", "rum", "volym" })
            list.add (name);
        return list;
    }();
    return ids;
}

juce::String percentText (float v) { return juce::String (nearestEven (v * 100.0f)) + "%"; }

juce::String bipolarText (float v)
{
    const int a = nearestEven ((v - 0.5f) * 200.0f);
    if (a == 0)
        return utf8 ("\xc2\xb1" "0");
    return a > 0 ? "+" + juce::String (a) : juce::String (a);
}

juce::String panText (float v)
{
    const int a = nearestEven (v * 100.0f);
    if (a == 0)
        return "C";
    return a < 0 ? "L" + juce::String (-a) : "R" + juce::String (a);
}

juce::String decibelText (float v) { return juce::String (v, 1) + " dB"; }

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    const auto percent = withText (percentText);
    const auto bipolar = withText (bipolarText);
    const auto pan = withText (panText);
    const auto decibels = withText (decibelText);

    static constexpr bool ons[] { true, true, true, false };
    static constexpr int steps[] { 16, 7, 16, 5 };
    static constexpr int hits[] { 5, 3, 3, 2 };
    static constexpr int mats[] { 3, 0, 5, 2 };
    static constexpr int hams[] { 1, 0, 2, 0 };
    static constexpr int octs[] { 0, 0, 0, 1 };
    static constexpr float pans[] { 0.0f, -0.3f, 0.15f, 0.35f };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int s = 0; s < 4; ++s)
    {
        const juce::String prefix = "Smed " + juce::String (s + 1) + " ";
        const bool first = s == 0;
        auto id = [s] (const char* n) { return rid (s, n); };
        layout.add (boolParam (id ("on"), prefix + "Pa", ons[s]),
                    intParam (id ("steg"), prefix + "Steg", 1, 16, steps[s]),
                    intParam (id ("slag"), prefix + "Slag", 0, 16, hits[s]),
                    intParam (id ("vrid"), prefix + "Vrid", 0, 15, 0),
                    choiceParam (id ("takt"), prefix + "Takt", rateNames(), 1),
                    choiceParam (id ("mat"), prefix + "Material", materialNames(), mats[s]),
                    choiceParam (id ("ham"), prefix + "Hammare", hammerNames(), hams[s]),
                    intParam (id ("toner"), prefix + "Toner", 1, 16, first ? 3 : s + 4),
                    intParam (id ("omf"), prefix + "Omfang", 1, 14, first ? 3 : 6),
                    intParam (id ("okt"), prefix + "Oktav", -2, 2, octs[s]),
                    floatParam (id ("klang"), prefix + "Klang", 0.0f, 1.0f, first ? 0.35f : 0.55f, percent),
                    floatParam (id ("ljus"), prefix + "Ljus", 0.0f, 1.0f, first ? 0.3f : 0.6f, percent),
                    floatParam (id ("studs"), prefix + "Studs", 0.0f, 1.0f, 0.0f, percent),
                    floatParam (id ("kedja"), prefix + "Kedja", 0.0f, 1.0f, 0.0f, percent),
                    choiceParam (id ("lag"), prefix + "Lag", lagNames(), 0),
                    floatParam (id ("glid"), prefix + "Glid", 0.0f, 1.0f, 0.0f, percent),
                    floatParam (id ("pan"), prefix + "Pan", -1.0f, 1.0f, pans[s], pan),
                    floatParam (id ("niva"), prefix + "Niva", 0.0f, 1.0f, 0.75f, percent));
    }

    layout.add (choiceParam ("skala", "Skala", scaleNames(), 0),
                choiceParam ("grund", "Grundton", noteNames(), 5),
                choiceParam ("ackord", "Ackord", chordNames(), 0),
                choiceParam ("ettan", "Ettan", ettanNames(), 3),
                choiceParam ("keys", "Klaviatur", keysNames(), 0),
                choiceParam ("spel", "Spela med", { "Smed 1", "Smed 2", "Smed 3", "Smed 4" }, 1),
                intParam ("seed", "Slinga", 0, 9999, 2026),
                floatParam ("dejavu", "Deja vu", 0.0f, 1.0f, 0.8f, percent),
                floatParam ("kaos", "Kaos", 0.0f, 1.0f, 0.2f, percent),
                boolParam ("harda", "Harda", false),
                floatParam ("sympati", "Sympati", 0.0f, 1.0f, 0.25f, percent),
                floatParam ("gnistor", "Gnistor", 0.0f, 1.0f, 0.2f, percent),
                floatParam ("hardning", "Hardning", 0.0f, 1.0f, 0.0f, percent),
                floatParam ("rost", "Rost", 0.0f, 1.0f, 0.0f, percent),
                floatParam ("sub", "Sub", 0.0f, 1.0f, 0.0f, percent),
                floatParam ("hammare", "Hammare", 0.0f, 1.0f, 0.5f, bipolar),
                floatParam ("glod", "Glod", 0.0f, 1.0f, 0.5f, percent),
                floatParam ("eko", "Eko", 0.0f, 1.0f, 0.2f, percent),
                choiceParam ("ekotid", "Ekotid", ekoNames(), 1),
                floatParam ("rum", "Rum", 0.0f, 1.0f, 0.2f, percent),
                floatParam ("volym", "Volym", -30.0f, 6.0f, -3.0f, decibels));
    return layout;
}

const juce::StringArray& materialNames()
{
    static const auto list = utf8List ({ "STÅL", "GJUTJÄRN", "PLÅT", "RÖR", "KEDJA", "ACKORD" });
    return list;
}

const juce::StringArray& hammerNames()
{
    static const auto list = utf8List ({ "HÅRD", "MJUK", "GNISTA", "BÄLG" });
    return list;
}

const juce::StringArray& rateNames()
{
    static const auto list = utf8List ({ "1/8", "1/16", "1/16T", "1/32" });
    return list;
}

const juce::StringArray& lagNames()
{
    static const auto list = utf8List ({ "ENSAM", "LAG A", "LAG B" });
    return list;
}

const juce::StringArray& scaleNames()
{
    static const auto list = utf8List ({ "Moll", "Frygisk", "Dorisk", "Moll penta", "Harmonisk moll",
                                         "Kvinter", "Oktaver", "Dur", "Kromatisk" });
    return list;
}

const juce::StringArray& noteNames()
{
    static const auto list = utf8List ({ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" });
    return list;
}

const juce::StringArray& chordNames()
{
    static const auto list = utf8List ({ "Moll7", "Moll9", "Dubstab", "Kvart", "Sus", "Kvint", "Dur7", "Moll11" });
    return list;
}

const juce::StringArray& ettanNames()
{
    static const auto list = utf8List ({ "ETTAN AV", "varje takt", "var 2:a takt", "var 4:e takt", "var 8:e takt" });
    return list;
}

const juce::StringArray& keysNames()
{
    static const auto list = utf8List ({ "TRANSPONERA", "SPELA", "AV" });
    return list;
}

const juce::StringArray& ekoNames()
{
    static const auto list = utf8List ({ "1/8", "1/8 punkt", "1/4", "1/4 punkt", "3/16" });
    return list;
}

} // namespace sm
