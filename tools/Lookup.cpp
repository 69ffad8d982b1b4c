#include "Lookup.h"

#include "Options.h"
#include "Presets.h"

namespace
{
juce::String quoted (const juce::String& text) { return "'" + text + "'"; }

juce::juce_wchar foldChar (juce::juce_wchar c)
{
    switch (c)
    {
        case 0xe5: case 0xc5: case 0xe4: case 0xc4: case 0xe0: case 0xc0: case 0xe1: case 0xc1:
        case 0xe2: case 0xc2: case 0xe6: case 0xc6:
            return 'a';
        case 0xf6: case 0xd6: case 0xf8: case 0xd8: case 0xf3: case 0xd3: case 0xf4: case 0xd4:
            return 'o';
        case 0xe9: case 0xc9: case 0xe8: case 0xc8: case 0xea: case 0xca:
            return 'e';
        case 0xfc: case 0xdc:
            return 'u';
        case '_': case '-':
            return ' ';
        default:
            return c < 128 ? (juce::juce_wchar) std::tolower ((int) c) : c;
    }
}

juce::String padded (const juce::String& text, int width)
{
    return text + juce::String::repeatedString (" ", juce::jmax (1, width - text.length()));
}

juce::String choicesOf (const juce::RangedAudioParameter& p)
{
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&p))
        return choice->choices.joinIntoString (", ");
    return {};
}

juce::String rangeOf (const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    return formatNumber (range.start) + ".." + formatNumber (range.end);
}

bool isWhole (const juce::RangedAudioParameter& p)
{
    return dynamic_cast<const juce::AudioParameterInt*> (&p) != nullptr
        || dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr
        || dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr;
}
} // namespace

juce::String foldName (const juce::String& name)
{
    juce::String folded;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        folded += juce::String::charToString (foldChar (*p));
    return folded.trim();
}

int findPreset (const juce::String& indexOrName, juce::String& error)
{
    const auto& library = sm::presets();
    const int count = (int) library.size();

    int index = -1;
    if (parseInt (indexOrName.trim(), index))
    {
        if (index >= 0 && index < count)
            return index;
        error = "preset index " + indexOrName.trim() + " is out of range 0.." + juce::String (count - 1);
        return -1;
    }

    juce::StringArray folded;
    for (const auto& p : library)
        folded.add (foldName (juce::String::fromUTF8 (p.name)));
    const auto wanted = foldName (indexOrName);
    const int found = folded.indexOf (wanted);
    if (found >= 0)
        return found;

    const int near = folded.indexOf (nearest (wanted, folded));
    error = "unknown preset " + quoted (indexOrName) + "; did you mean "
            + quoted (juce::String::fromUTF8 (library[(size_t) near].name)) + " (" + juce::String (near) + ")?";
    return -1;
}

juce::String applySetting (FerrikProcessor& processor, const juce::String& givenId, const juce::String& valueText)
{
    const int known = sm::paramIds().indexOf (givenId, true);
    if (known < 0)
        return "unknown parameter " + quoted (givenId) + "; did you mean " + nearest (givenId.toLowerCase(), sm::paramIds())
               + "? (see --list-params)";
    const auto id = sm::paramIds()[known];
    auto* param = processor.apvts.getParameter (id);

    double value = 0.0;
    if (! parseDouble (valueText, value))
        return id + " needs a number, got " + quoted (valueText);

    const auto& range = param->getNormalisableRange();
    const auto choices = choicesOf (*param);
    const auto takes = id + " takes " + (choices.isNotEmpty() ? "a choice index " : "") + rangeOf (*param)
                       + (choices.isNotEmpty() ? " (" + choices + ")" : juce::String());
    if (value < range.start || value > range.end)
        return id + "=" + valueText + " is out of range: " + takes;
    if (isWhole (*param) && value != std::floor (value))
        return id + "=" + valueText + " is not a whole number: " + takes;

    processor.setParam (id, (float) value);
    return {};
}

juce::StringArray presetLines()
{
    const auto& library = sm::presets();
    juce::StringArray lines;
    int catWidth = 0;
    for (const auto& p : library)
        catWidth = juce::jmax (catWidth, juce::String::fromUTF8 (p.cat).length() + 2);
    for (size_t i = 0; i < library.size(); ++i)
        lines.add (padded (juce::String ((int) i), 4) + padded (juce::String::fromUTF8 (library[i].cat), catWidth)
                   + juce::String::fromUTF8 (library[i].name));
    return lines;
}

juce::StringArray paramLines (FerrikProcessor& processor)
{
    juce::StringArray lines;
    for (const auto& id : sm::paramIds())
    {
        auto* p = processor.apvts.getParameter (id);
        if (p == nullptr)
            continue;
        const auto choices = choicesOf (*p);
        auto line = padded (id, 11) + padded (p->getName (64), 20) + padded (rangeOf (*p), 10)
                    + padded (formatNumber (p->convertFrom0to1 (p->getDefaultValue())), 6);
        if (choices.isNotEmpty())
            line += "(" + choices + ")";
        lines.add (line.trimEnd());
    }
    return lines;
}
