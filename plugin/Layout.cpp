/*
 * Turns the rows of the parameter table into JUCE parameters and supplies the value texts and
 * choice lists the views share. createLayout walks every row through forEachParam, and
 * makeParameter picks a flag, integer, choice or float parameter from the row's kind, numbering a
 * smith's ID and name. Float and flag ranges read a NaN as the row's default. The ID lists and
 * choice lists are built once, on first call, into function-local statics and returned by
 * reference afterwards.
 */
#include "Layout.h"

#include <cmath>

namespace sm
{
namespace
{
// Reads the bytes as UTF-8, so the non-ASCII letters of the table's texts come out as the
// characters it holds.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Copies the first count texts in order, so index k of the list names choice k; a count of 0 gives
// an empty list.
juce::StringArray namesOf (ChoiceTexts choices)
{
    juce::StringArray list;
    for (int i = 0; i < choices.count; ++i)
        list.add (utf8 (choices.texts[i]));
    return list;
}

template <size_t n>
juce::StringArray namesOf (const char* const (&texts)[n])
{
    return namesOf (ChoiceTexts { texts, (int) n });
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
    // The first lambda maps 0..1 into the range and the second maps back: for -1..1, 0.75 maps to
    // -1 + 2 × 0.75 = 0.5, and 0.5 maps back to 0.75. A NaN gives the default one way and the
    // default's position the other.
    return { lo, hi,
             [def] (float start, float end, float p) { return std::isnan (p) ? def : start + (end - start) * p; },
             [def] (float start, float end, float v) { return ((std::isnan (v) ? def : v) - start) / (end - start); } };
}

// A flag whose range, like linearRange, reads a value that is not a number as
// the default; JUCE's flag would keep the NaN, report it to the host as its
// value and write it into the saved state.
class FlagParameter : public juce::AudioParameterBool
{
public:
    // The third function snaps values below 0.5 to 0 and values from 0.5 up to 1, so 0.3 gives 0
    // and 0.5 gives 1; in all three functions a NaN becomes the default's 0 or 1.
    FlagParameter (const juce::ParameterID& id, const juce::String& title, bool def)
        : juce::AudioParameterBool (id, title, def),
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

// Plain leaves the attributes empty, so JUCE's own value text is used.
Attributes attributesFor (ValueText text)
{
    switch (text)
    {
        case ValueText::percent: return withText (percentText);
        case ValueText::bipolar: return withText (bipolarText);
        case ValueText::pan: return withText (panText);
        case ValueText::decibels: return withText (decibelText);
        case ValueText::plain: break;
    }
    return {};
}

// A negative smith marks a global, whose ID is kept as it is; smith 2 with "mat" gives "r3_mat".
juce::String idOf (const char* id, int smith) { return smith < 0 ? juce::String (id) : rid (smith, id); }

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const char* id, const char* name, const ParamType& type,
                                                           float def, int smith)
{
    const juce::ParameterID pid { idOf (id, smith), 1 };
    // Smith 0 with "Pa" gives "Smed 1 Pa"; a global keeps its bare name.
    const auto title = (smith < 0 ? juce::String() : "Smed " + juce::String (smith + 1) + " ") + utf8 (name);
    switch (type.kind)
    {
        case ParamKind::flag:
            return std::make_unique<FlagParameter> (pid, title, def > 0.5f);
        case ParamKind::whole:
            return std::make_unique<juce::AudioParameterInt> (pid, title, (int) type.lo, (int) type.hi, (int) def);
        case ParamKind::choice:
            // A choice's default index is def truncated, the same way the snapshot reads a choice.
            return std::make_unique<juce::AudioParameterChoice> (pid, title, namesOf (type.choices), (int) def);
        case ParamKind::real:
            break;
    }
    return std::make_unique<juce::AudioParameterFloat> (pid, title, linearRange (type.lo, type.hi, def), def,
                                                        attributesFor (type.text));
}
} // namespace

juce::String rid (int smith, const char* name)
{
    return "r" + juce::String (smith + 1) + "_" + name;
}

const std::array<const char*, numRingParams>& ringParamNames()
{
    static const auto names = [] {
        std::array<const char*, numRingParams> list {};
        for (size_t i = 0; i < list.size(); ++i)
            list[i] = ringParams[i].id;
        return list;
    }();
    return names;
}

const juce::StringArray& paramIds()
{
    // Built by the same walk as createLayout, so position k here is host index k and also position
    // k of ParamValues.
    static const juce::StringArray ids = [] {
        juce::StringArray list;
        forEachParam ([&list] (int, const auto& row, int smith) { list.add (idOf (row.id, smith)); });
        return list;
    }();
    return ids;
}

// 0.125 gives 12.5, which rounds to the even 12, so the text is "12%".
juce::String percentText (float v) { return juce::String (nearestEven (v * 100.0f)) + "%"; }

juce::String bipolarText (float v)
{
    // 0.5 is the middle: 0.75 gives +50 and 0.25 gives -50; a result of 0 returns the fixed text
    // instead of a signed number.
    const int a = nearestEven ((v - 0.5f) * 200.0f);
    if (a == 0)
        return utf8 ("\xc2\xb1" "0");
    return a > 0 ? "+" + juce::String (a) : juce::String (a);
}

juce::String panText (float v)
{
    const int a = nearestEven (v * 100.0f);
    // -0.3 gives L30 and 0.3 gives R30; anything that rounds to 0, such as 0.004, shows C.
    if (a == 0)
        return "C";
    return a < 0 ? "L" + juce::String (-a) : "R" + juce::String (a);
}

juce::String decibelText (float v) { return juce::String (v, 1) + " dB"; }

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Each smith's row gets that smith's default from def.of; a global passes -1, which of reads
    // as the first default.
    forEachParam ([&layout] (int, const auto& row, int smith) {
        layout.add (makeParameter (row.id, row.name, row.type, row.def.of (smith), smith));
    });
    return layout;
}

const juce::StringArray& materialNames()
{
    // Built from the same arrays as the choice parameters, so index k here names choice k there.
    static const auto list = namesOf (materialTexts);
    return list;
}

const juce::StringArray& hammerNames()
{
    static const auto list = namesOf (hammerTexts);
    return list;
}

const juce::StringArray& rateNames()
{
    static const auto list = namesOf (rateTexts);
    return list;
}

const juce::StringArray& lagNames()
{
    static const auto list = namesOf (lagTexts);
    return list;
}

const juce::StringArray& scaleNames()
{
    static const auto list = namesOf (scaleTexts);
    return list;
}

const juce::StringArray& noteNames()
{
    static const auto list = namesOf (noteTexts);
    return list;
}

const juce::StringArray& chordNames()
{
    static const auto list = namesOf (chordTexts);
    return list;
}

const juce::StringArray& ettanNames()
{
    static const auto list = namesOf (ettanTexts);
    return list;
}

const juce::StringArray& keysNames()
{
    static const auto list = namesOf (keysTexts);
    return list;
}

const juce::StringArray& ekoNames()
{
    static const auto list = namesOf (ekoTexts);
    return list;
}

} // namespace sm
