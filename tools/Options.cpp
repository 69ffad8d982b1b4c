#include "Options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace
{
const juce::StringArray& optionNames()
{
    static const juce::StringArray names { "--preset", "--bars", "--bpm", "--rate", "--block", "--set", "-o",
                                           "--output", "--format", "--midi", "--list-presets", "--list-params",
                                           "--help", "-h" };
    return names;
}

bool takesValue (const juce::String& option)
{
    return ! (option == "--list-presets" || option == "--list-params" || option == "--help" || option == "-h");
}

juce::String quoted (const juce::String& text) { return "'" + text + "'"; }

juce::String intOption (const juce::String& option, const juce::String& text, int lo, int hi, int& value)
{
    if (! parseInt (text, value))
        return option + " needs a whole number, got " + quoted (text);
    if (value < lo || value > hi)
        return option + " " + text + " is out of range " + juce::String (lo) + ".." + juce::String (hi);
    return {};
}

juce::String realOption (const juce::String& option, const juce::String& text, double lo, double hi, double& value)
{
    if (! parseDouble (text, value))
        return option + " needs a number, got " + quoted (text);
    if (value < lo || value > hi)
        return option + " " + text + " is out of range " + formatNumber (lo) + ".." + formatNumber (hi);
    return {};
}
} // namespace

bool parseInt (const juce::String& text, int& value)
{
    const auto s = text.toStdString();
    if (s.empty() || std::isspace ((unsigned char) s[0]))
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol (s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < INT_MIN || v > INT_MAX)
        return false;
    value = (int) v;
    return true;
}

bool parseDouble (const juce::String& text, double& value)
{
    const auto s = text.toStdString();
    if (s.empty() || std::isspace ((unsigned char) s[0]))
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod (s.c_str(), &end);
    if (errno != 0 || *end != 0 || ! std::isfinite (v))
        return false;
    value = v;
    return true;
}

juce::String formatNumber (double value)
{
    std::ostringstream out;
    out << std::setprecision (6) << value;
    return out.str();
}

int editDistance (const juce::String& a, const juce::String& b)
{
    const int n = a.length(), m = b.length();
    std::vector<int> row ((size_t) m + 1);
    for (int j = 0; j <= m; ++j)
        row[(size_t) j] = j;
    for (int i = 1; i <= n; ++i)
    {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= m; ++j)
        {
            const int above = row[(size_t) j];
            row[(size_t) j] = std::min ({ above + 1, row[(size_t) j - 1] + 1,
                                          diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[(size_t) m];
}

juce::String nearest (const juce::String& word, const juce::StringArray& candidates)
{
    juce::String best;
    int bestDistance = INT_MAX;
    for (const auto& c : candidates)
    {
        const int d = editDistance (word, c);
        if (d < bestDistance)
            best = c, bestDistance = d;
    }
    return best;
}

juce::String parseOptions (const juce::StringArray& args, RenderOptions& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        juce::String option = args[i];
        juce::String value;
        bool hasValue = false;
        if (option.startsWith ("--") && option.containsChar ('='))
        {
            value = option.fromFirstOccurrenceOf ("=", false, false);
            option = option.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        if (! optionNames().contains (option))
        {
            if (! option.startsWith ("-"))
                return "unexpected argument " + quoted (option) + " (options start with --; see --help)";
            return "unknown option " + quoted (option) + "; did you mean " + nearest (option, optionNames()) + "?";
        }
        if (takesValue (option) && ! hasValue)
        {
            if (i + 1 >= args.size())
                return option + " needs a value (see --help)";
            value = args[++i];
        }
        else if (! takesValue (option) && hasValue)
            return option + " takes no value";

        juce::String error;
        if (option == "--preset")
        {
            if (value.trim().isEmpty())
                return "--preset needs an index or a name";
            options.preset = value;
        }
        else if (option == "--bars")
            error = intOption (option, value, renderlimits::minBars, renderlimits::maxBars, options.bars);
        else if (option == "--bpm")
            error = realOption (option, value, renderlimits::minBpm, renderlimits::maxBpm, options.bpm);
        else if (option == "--rate")
        {
            int rate = 0;
            error = intOption (option, value, (int) renderlimits::minRate, (int) renderlimits::maxRate, rate);
            options.sampleRate = rate;
        }
        else if (option == "--block")
            error = intOption (option, value, renderlimits::minBlock, renderlimits::maxBlock, options.blockSize);
        else if (option == "--set")
        {
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            if (! value.containsChar ('=') || id.isEmpty())
                return "--set needs id=value, got " + quoted (value);
            options.sets.emplace_back (id, value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (option == "-o" || option == "--output")
        {
            if (value.isEmpty())
                return option + " needs a file name";
            options.wavPath = value;
        }
        else if (option == "--format")
        {
            if (value != "24" && value != "float")
                return "--format is 24 or float, got " + quoted (value);
            options.floatWav = value == "float";
        }
        else if (option == "--midi")
        {
            if (value.isEmpty())
                return "--midi needs a file name";
            options.midiPath = value;
        }
        else if (option == "--list-presets")
            options.listPresets = true;
        else if (option == "--list-params")
            options.listParams = true;
        else
            options.help = true;

        if (error.isNotEmpty())
            return error;
    }
    return {};
}

juce::String usageText()
{
    return "Usage: ferrik-render [options] -o out.wav [--midi out.mid]\n"
           "Renders the FERRIK plug-in offline: the plug-in's own processor, a factory\n"
           "preset and any parameter changes, played from beat 0 with the transport running.\n"
           "\n"
           "  --preset P        factory preset by index (0..35) or name; case and the\n"
           "                    marks on å, ä, ö may be left out (default: 0)\n"
           "  --bars N          length in bars of 4 beats, 1..1000 (default 4)\n"
           "  --bpm X           tempo, 20..400 (default 128)\n"
           "  --rate SR         sample rate in Hz, 8000..192000 (default 48000)\n"
           "  --block N         samples per processed block, 1..16384 (default 512)\n"
           "  --set ID=VALUE    set a parameter after the preset, as a host would: plain\n"
           "                    values, choices by index; repeatable (see --list-params)\n"
           "  -o, --output F    write the audio to F as a stereo WAV file\n"
           "  --format 24|float WAV sample format (default 24-bit integer)\n"
           "  --midi F          write the rings' four-bar pattern export to F\n"
           "  --list-presets    list the factory presets: index, category, name\n"
           "  --list-params     list the parameters: ID, name, range, default\n"
           "  -h, --help        show this text\n"
           "\n"
           "Exit status: 0 done, 1 a file could not be written, 2 bad input,\n"
           "128 + signal number when interrupted. A file is only ever replaced whole.\n";
}
