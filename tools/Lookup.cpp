/*
 * Turns the command line's preset and parameter texts into the processor's values, and lists
 * presets and parameters for the user. Names are compared after foldName, which lowercases ASCII,
 * maps the listed accented letters to plain ones, and turns hyphens and underscores into spaces. A
 * choice matches its Swedish text or, through the editor's word list, its English one. A failed
 * lookup returns an error message that names the nearest known spelling or what the parameter
 * accepts.
 */
#include "Lookup.h"

#include "Options.h"
#include "Ordlista.h"
#include "Presets.h"

namespace
{
juce::String quoted (const juce::String& text) { return "'" + text + "'"; }

// Maps the listed Latin-1 letters, in both cases, to a plain ASCII letter (å, ä, æ and others to
// a; ö and ø to o; é and è to e; ü to u). It also maps '_' and '-' to a space and lowercases
// ASCII; any other character passes through unchanged.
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
    // At least one space always follows, so an overlong column still stays apart from the next
    // one.
    return text + juce::String::repeatedString (" ", juce::jmax (1, width - text.length()));
}

const juce::AudioParameterChoice* asChoice (const juce::RangedAudioParameter& p)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&p);
}

bool isFlag (const juce::RangedAudioParameter& p) { return dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr; }

// A choice's English text from the editor's word list; empty where it reads
// the same in both languages.
juce::String englishOf (const juce::String& swedish)
{
    const auto& words = sprak::karta();
    const auto found = words.find (swedish.toStdString());
    return found != words.end() ? juce::String::fromUTF8 (found->second) : juce::String();
}

// "STÅL (STEEL), GJUTJÄRN (CAST IRON), ..."
juce::String choicesOf (const juce::RangedAudioParameter& p)
{
    juce::StringArray names;
    if (auto* choice = asChoice (p))
        for (const auto& c : choice->choices)
        {
            const auto english = englishOf (c);
            names.add (english.isEmpty() ? c : c + " (" + english + ")");
        }
    return names.joinIntoString (", ");
}

// The index of the choice whose Swedish or English text folds to the same
// as `text`, or -1.
int findChoice (const juce::AudioParameterChoice& choice, const juce::String& text)
{
    const auto wanted = foldName (text);
    for (int i = 0; i < choice.choices.size(); ++i)
    {
        const auto english = englishOf (choice.choices[i]);
        // The first choice whose folded Swedish or English text matches wins; a choice with no
        // English entry matches only in Swedish.
        if (foldName (choice.choices[i]) == wanted || (english.isNotEmpty() && foldName (english) == wanted))
            return i;
    }
    return -1;
}

// on/off, true/false, 1/0 as 1 or 0; -1 for anything else.
int parseFlag (const juce::String& text)
{
    // Folding first lets "ON", "True" and " 1 " match as well.
    const auto folded = foldName (text);
    for (const char* on : { "on", "true", "1" })
        if (folded == on)
            return 1;
    for (const char* off : { "off", "false", "0" })
        if (folded == off)
            return 0;
    return -1;
}

juce::String rangeOf (const juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    return formatNumber (range.start) + ".." + formatNumber (range.end);
}

// What a parameter accepts, for the error messages.
juce::String whatItTakes (const juce::String& id, const juce::RangedAudioParameter& p)
{
    if (isFlag (p))
        return id + " takes on/off, true/false or 1/0";
    if (asChoice (p) != nullptr)
        return id + " takes an index " + rangeOf (p) + " or a name: " + choicesOf (p);
    return id + " takes " + rangeOf (p);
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
    // Trimming also drops a leading or trailing '_' or '-', since these were folded to spaces:
    // "_Stål-" gives "stal".
    return folded.trim();
}

int findPreset (const juce::String& indexOrName, juce::String& error)
{
    const auto& library = sm::presets();
    const int count = (int) library.size();

    int index = -1;
    // Text that parses as an integer is read only as an index, never as a name, and it must lie in
    // 0..count-1.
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
    // The match is exact after folding; if two folded names are the same, the first preset wins.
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
    // Ids match regardless of case, and the canonical spelling from the list is used from here on.
    const int known = sm::paramIds().indexOf (givenId, true);
    if (known < 0)
        return "unknown parameter " + quoted (givenId) + "; did you mean " + nearest (givenId.toLowerCase(), sm::paramIds())
               + "? (see --list-params)";
    const auto id = sm::paramIds()[known];
    auto* param = processor.apvts.getParameter (id);
    const auto given = id + "=" + valueText;

    double value = 0.0;
    // A number is tried first, so a choice or a flag also accepts its index; only text that is not
    // a number is looked up as a choice name or a flag word.
    if (! parseDouble (valueText, value))
    {
        if (auto* choice = asChoice (*param))
        {
            value = findChoice (*choice, valueText);
            if (value < 0)
                return given + " is not a choice: " + whatItTakes (id, *param);
        }
        else if (isFlag (*param))
        {
            value = parseFlag (valueText);
            if (value < 0)
                return given + " is not a flag: " + whatItTakes (id, *param);
        }
        else
            return id + " needs a number, got " + quoted (valueText);
    }

    const auto& range = param->getNormalisableRange();
    // The check uses the parameter's plain units: for a choice of four, "2.5" passes the range
    // 0..3 but fails the whole-number test below.
    if (value < range.start || value > range.end)
        return given + " is out of range: " + whatItTakes (id, *param);
    if (isWhole (*param) && value != std::floor (value))
        return given + " is not a whole number: " + whatItTakes (id, *param);

    processor.setParam (id, (float) value);
    // An empty string means the setting was applied; any other return value is the error message.
    return {};
}

juce::String presetFileStem (int index)
{
    // The index is padded to at least two digits, and the name is folded. Each run of characters
    // outside a-z and 0-9 becomes one dash: preset 3, "Lag A mot lag B", gives
    // "03-lag-a-mot-lag-b".
    juce::String stem = juce::String (index).paddedLeft ('0', 2) + "-";
    for (const auto c : foldName (juce::String::fromUTF8 (sm::presets()[(size_t) index].name)))
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain)
            stem += juce::String::charToString (c);
        else if (! stem.endsWithChar ('-'))
            stem += "-";
    }
    // Drops the dash left by characters at the end of the name.
    return stem.trimCharactersAtEnd ("-");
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
        // The columns are the id, the name cut to 64 characters, the range, and the default in
        // plain units. After them comes "off, on" for a flag or the choice list for a choice; a
        // bool has no choice list, so at most one of the two is added.
        auto line = padded (id, 11) + padded (p->getName (64), 20) + padded (rangeOf (*p), 10)
                    + padded (formatNumber (p->convertFrom0to1 (p->getDefaultValue())), 6);
        if (isFlag (*p))
            line += "off, on";
        line += choices;
        // Removes the padding left at the end when the last columns are empty.
        lines.add (line.trimEnd());
    }
    return lines;
}
