/*
 * Builds the program's two help texts from one set of fixed strings and the option table.
 * usageText wraps them into a plain listing 79 columns wide, with option texts starting at column
 * 22. manPage writes the same content as roff source for man(1) and leaves line filling to the
 * formatter. Both give the synopsis, description and options in that order; the usage text then
 * ends with examples and exit status, while the man page puts exit status before examples.
 */
#include "Help.h"

#include "Options.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace
{
const char* const programName = "ferrik-render";
const char* const summary = "render the Ferrik plug-in offline to WAV and MIDI files";

// After the program's name.
const std::vector<std::string> synopsis {
    "[options] -o out.wav [--midi out.mid]",
    "--preset all [options] -o DIR/ [--midi DIR/]",
    "--list-presets | --list-params | --help | --manpage",
};

const std::vector<std::string> description {
    "Renders the FERRIK plug-in offline: the plug-in's own processor, a factory preset and any parameter "
    "changes, played from beat 0 with the transport running, to a stereo WAV file, and the rings' four-bar "
    "pattern export (the file the editor's drag offers) to a MIDI file.",
    "Progress shows on standard error when a render takes more than a second: one line, rewritten in place "
    "on a terminal.",
};

const std::string exitStatus =
    "0 done, 1 a file could not be written, 2 bad input, 128 + the signal's number when interrupted "
    "(Ctrl-C, SIGTERM). An error is one line on standard error. Each file is written beside its name and "
    "renamed over it only when complete, so a failed or interrupted render never leaves a partial file "
    "under the name.";

const std::vector<std::string> examples {
    "ferrik-render --preset \"Lag A mot lag B\" --bars 8 --bpm 110 -o take.wav",
    "ferrik-render --set r2_mat=kedja --set skala=dorian --tail auto -o take.wav",
    "ferrik-render --preset all --format float -o presets/ --midi presets/",
};

// Joins an option's names with commas and appends its value name, so the names -o and --out with
// the value FILE give "-o, --out FILE".
std::string optionHeading (const OptionInfo& option)
{
    std::string heading;
    for (const auto& name : option.names)
        heading += (heading.empty() ? "" : ", ") + name;
    return option.value.empty() ? heading : heading + " " + option.value;
}

// Characters, not bytes: what a UTF-8 terminal's columns count.
size_t columns (const std::string& utf8)
{
    size_t n = 0;
    for (const char c : utf8)
        n += ((unsigned char) c & 0xc0) != 0x80 ? 1 : 0;
    return n;
}

// Wraps greedily at single spaces. A word moves to a new line only when the current line is not
// empty and the word plus a space would pass the width, so a word longer than the width stands
// alone and unbroken. Empty text gives one empty line.
std::vector<std::string> wrap (const std::string& text, size_t width)
{
    std::vector<std::string> lines { "" };
    size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find (' ', start);
        if (end == std::string::npos)
            end = text.size();
        const auto word = text.substr (start, end - start);
        if (! lines.back().empty() && columns (lines.back()) + 1 + columns (word) > width)
            lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + word;
        start = end + 1;
    }
    return lines;
}

std::string indented (const std::string& text, const std::string& first, const std::string& rest, size_t width)
{
    std::string out;
    // Lines are wrapped to the width left after the continuation prefix; the first line gets
    // `first` in place of that prefix.
    const auto lines = wrap (text, width - columns (rest));
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? first : rest) + lines[i] + "\n";
    return out;
}

// One line of roff text: the escape character and dashes escaped (so options
// stay plain hyphen-minus), everything outside ASCII as \[uXXXX], and a line
// that would start with a control character guarded.
std::string roff (const std::string& utf8)
{
    std::string out;
    const auto text = juce::String::fromUTF8 (utf8.c_str());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else if (c < 128)
            out += (char) c;
        else
            out += "\\[u" + juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4).toStdString() + "]";
    }
    // roff reads a line that starts with . or ' as a request; the zero-width \& in front keeps it
    // as text.
    if (! out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}
} // namespace

std::string usageText()
{
    constexpr size_t width = 79, column = 22;
    std::string text;
    for (size_t i = 0; i < synopsis.size(); ++i)
        text += std::string (i == 0 ? "Usage: " : "       ") + programName + " " + synopsis[i] + "\n";
    for (const auto& paragraph : description)
        text += "\n" + indented (paragraph, "", "", width);

    text += "\nOptions:\n";
    for (const auto& option : optionTable())
    {
        auto heading = "  " + optionHeading (option);
        // Pads the heading to column 22; a heading already that wide gets a single space, and its
        // text still wraps to the 22-column indent after the first line.
        heading += std::string (heading.size() < column ? column - heading.size() : 1, ' ');
        text += indented (option.text, heading, std::string (column, ' '), width);
    }

    text += "\nExamples:\n";
    for (const auto& example : examples)
        text += "  " + example + "\n";
    text += "\nExit status:\n" + indented (exitStatus, "  ", "  ", width);
    return text;
}

std::string manPage()
{
    // The version is pasted in from the JucePlugin_VersionString macro by string-literal
    // concatenation; the date field is left empty.
    std::string page = ".TH FERRIK-RENDER 1 \"\" \"Ferrik " JucePlugin_VersionString "\" \"User Commands\"\n";
    page += ".SH NAME\n" + roff (std::string (programName) + " - " + summary) + "\n";

    page += ".SH SYNOPSIS\n";
    for (size_t i = 0; i < synopsis.size(); ++i)
        page += (i == 0 ? "" : ".br\n") + std::string (".B ") + programName + "\n" + roff (synopsis[i]) + "\n";

    page += ".SH DESCRIPTION\n";
    for (size_t i = 0; i < description.size(); ++i)
        page += (i == 0 ? "" : ".PP\n") + roff (description[i]) + "\n";

    page += ".SH OPTIONS\n";
    for (const auto& option : optionTable())
    {
        std::string heading;
        for (const auto& name : option.names)
            heading += (heading.empty() ? "" : ", ") + ("\\fB" + roff (name) + "\\fR");
        if (! option.value.empty())
            heading += " \\fI" + roff (option.value) + "\\fR";
        page += ".TP\n" + heading + "\n" + roff (option.text) + "\n";
    }

    page += ".SH EXIT STATUS\n" + roff (exitStatus) + "\n";
    page += ".SH EXAMPLES\n";
    for (const auto& example : examples)
        page += ".PP\n.nf\n" + roff (example) + "\n.fi\n";
    return page;
}
