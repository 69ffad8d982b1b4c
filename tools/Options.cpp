/*
 * Turns the renderer's arguments into a RenderOptions, checking each option's form and numeric
 * range, and holds small text helpers shared by the tool. optionTable is built once and is read by
 * parseOptions, through findOption, and by the unknown-option message, which suggests the nearest
 * name by edit distance. parseOptions walks the arguments left to right, taking a value from
 * --name=value or from the next argument, and stops at the first error. A repeated option
 * overwrites the earlier value, except --set, whose pairs accumulate in order.
 */
#include "Options.h"

#include "Presets.h"
#include "Render.h"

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
// The help text shows numbers in the same shortest form as the error messages, so 48000 reads
// "48000" and 0.1 reads "0.1".
std::string number (double value) { return formatNumber (value).toStdString(); }

std::string range (double lo, double hi) { return number (lo) + ".." + number (hi); }

// Every name of a row, short or long, is compared exactly and case-sensitively; nullptr means no
// row matched, which parseOptions reports as unknown.
const OptionInfo* findOption (const juce::String& name)
{
    for (const auto& option : optionTable())
        for (const auto& n : option.names)
            if (name == juce::String (n))
                return &option;
    return nullptr;
}

// Every short and long name in table order, used as the candidates for the "did you mean"
// suggestion.
juce::StringArray allOptionNames()
{
    juce::StringArray names;
    for (const auto& option : optionTable())
        for (const auto& n : option.names)
            names.add (n);
    return names;
}

juce::String quoted (const juce::String& text) { return "'" + text + "'"; }

// Parses and range-checks in one step, with inclusive bounds; `value` is written even when out of
// range, so callers go by the returned error. Example: --bars 0 against 1..1000 gives "--bars 0 is
// out of range 1..1000".
juce::String intOption (const juce::String& option, const juce::String& text, int lo, int hi, int& value)
{
    if (! parseInt (text, value))
        return option + " needs a whole number, got " + quoted (text);
    if (value < lo || value > hi)
        return option + " " + text + " is out of range " + juce::String (lo) + ".." + juce::String (hi);
    return {};
}

// The real-valued form of intOption, also inclusive: --tail 60 passes and 60.5 does not.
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
    // strtol would skip leading whitespace, so it is refused here to keep the whole text the
    // number; errno is cleared because strtol only sets it on failure.
    if (s.empty() || std::isspace ((unsigned char) s[0]))
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol (s.c_str(), &end, 10);
    // *end != 0 rejects trailing text such as "12x"; the int bounds matter where long is wider
    // than int, as with "3000000000" on a 64-bit long.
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
    // strtod accepts "inf" and "nan", which isfinite turns away; an overflowing text such as
    // "1e999" sets errno to ERANGE.
    if (errno != 0 || *end != 0 || ! std::isfinite (v))
        return false;
    value = v;
    return true;
}

bool isUtf8 (const char* bytes, size_t size)
{
    // The well-formed sequences of the Unicode standard (table 3-7): the
    // second byte's range depends on the first, which rules out overlong
    // forms, surrogates and code points past U+10FFFF.
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    const auto* end = p + size;
    while (p < end)
    {
        const unsigned char b = *p++;
        if (b < 0x80)
            continue;
        // Lead bytes outside the three accepted ranges reach the else branch and fail, as does a
        // continuation byte met where a lead byte is expected.
        int more = 0;
        unsigned char lo = 0x80, hi = 0xbf;
        if (b >= 0xc2 && b <= 0xdf)
            more = 1;
        else if (b >= 0xe0 && b <= 0xef)
            more = 2, lo = b == 0xe0 ? 0xa0 : 0x80, hi = b == 0xed ? 0x9f : 0xbf;
        else if (b >= 0xf0 && b <= 0xf4)
            more = 3, lo = b == 0xf0 ? 0x90 : 0x80, hi = b == 0xf4 ? 0x8f : 0xbf;
        else
            return false;
        for (int i = 0; i < more; ++i)
        {
            // p == end catches a sequence cut short by the end of the data.
            if (p == end || *p < lo || *p > hi)
                return false;
            ++p;
            // Only the first continuation byte gets the narrowed range. Example: C3 A9 passes as
            // one two-byte sequence, while E0 80 80 fails because 80 is below A0.
            lo = 0x80, hi = 0xbf;
        }
    }
    return true;
}

juce::String formatNumber (double value)
{
    std::ostringstream out;
    // Precision 6 with the default float field gives the %g form: 0.35 prints "0.35" and 48000
    // "48000", but 1234567 prints "1.23457e+06".
    out << std::setprecision (6) << value;
    return out.str();
}

// Keeps a single row of the table: before row[j] is overwritten, `above` holds the previous row's
// value at j and `diagonal` its value at j-1. Example: "--bar" against "--bars" gives 1, one
// insertion.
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
        // The strict < keeps the first of equal distances; with no candidates the result is an
        // empty string.
        if (d < bestDistance)
            best = c, bestDistance = d;
    }
    return best;
}

const std::vector<OptionInfo>& optionTable()
{
    using namespace renderlimits;
    // Built on first use from a default RenderOptions, so the defaults printed by --help follow
    // the struct's initialisers; the preset range ends at the number of factory presets minus one.
    static const std::vector<OptionInfo> table = [] {
        const RenderOptions defaults;
        const auto lastPreset = (double) sm::presets().size() - 1.0;
        return std::vector<OptionInfo> {
            { { "--preset" }, "P|all",
              "factory preset by index " + range (0, lastPreset) + " or by name; case, _ or - for spaces "
              "and the marks on å, ä, ö may be left out (default 0). all renders every preset into the folder "
              "that -o names (and --midi names) as NN-name.wav (and NN-name.mid), NN its index and the name "
              "in lower case, without the marks and with - for spaces" },
            { { "--bars" }, "N", "length in bars of 4 beats, " + range (minBars, maxBars) + " (default "
                                     + number (defaults.bars) + ")" },
            { { "--tail" }, "S|auto",
              "after the last bar the transport stops and the forge rings out for S seconds, "
              + range (minTail, maxTail) + ": no new strikes, but queued bounces and chains still fire, as "
              "in a host. auto ends the file once the output has stayed below " + number (autotail::floorDb)
              + " dBFS for " + number (autotail::quietSeconds * 1000.0) + " ms, after at most "
              + number (maxTail) + " s (default " + number (defaults.tailSeconds) + ": the file ends on the last bar)" },
            { { "--bpm" }, "X", "tempo, " + range (minBpm, maxBpm) + " (default " + number (defaults.bpm) + ")" },
            { { "--rate" }, "SR", "sample rate in Hz, " + range (minRate, maxRate) + " (default "
                                      + number (defaults.sampleRate) + ")" },
            { { "--block" }, "N", "samples per processed block, " + range (minBlock, maxBlock) + " (default "
                                      + number (defaults.blockSize) + ")" },
            { { "--set" }, "ID=VALUE",
              "set a parameter after the preset, as a host would: a number in its range; a choice by index or "
              "by its text in Swedish or English (case and the marks on å, ä, ö may be left out); a flag as "
              "on/off, true/false or 1/0. Repeatable (see --list-params)" },
            { { "-o", "--output" }, "F", "write the audio to F as a stereo WAV file (with --preset all: into the folder F)" },
            { { "--format" }, "24|float", "WAV sample format: 24-bit integer or 32-bit float (default 24)" },
            { { "--midi" }, "F",
              "write the rings' four-bar pattern export to F as a MIDI file (with --preset all: into the folder F)" },
            { { "--list-presets" }, "", "list the factory presets: index, category, name" },
            { { "--list-params" }, "", "list the parameters: ID, name, range, default and choices" },
            { { "--manpage" }, "", "print the manual page ferrik-render(1) as roff source" },
            { { "-h", "--help" }, "", "show the options" },
        };
    }();
    return table;
}

juce::String parseOptions (const juce::StringArray& args, RenderOptions& options)
{
    for (int i = 0; i < args.size(); ++i)
    {
        juce::String option = args[i];
        juce::String value;
        bool hasValue = false;
        // Only names starting with -- are split, at the first =: "--bars=8" gives --bars and 8,
        // "--set=a=1" gives the value "a=1", and "-o=F" is looked up whole and reported as an
        // unknown option.
        if (option.startsWith ("--") && option.containsChar ('='))
        {
            value = option.fromFirstOccurrenceOf ("=", false, false);
            option = option.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        const auto* info = findOption (option);
        if (info == nullptr)
        {
            // Text without a leading - is an argument with no option before it, such as a file
            // name given without -o.
            if (! option.startsWith ("-"))
                return "unexpected argument " + quoted (option) + " (options start with --; see --help)";
            return "unknown option " + quoted (option) + "; did you mean " + nearest (option, allOptionNames()) + "?";
        }
        // An empty placeholder marks a switch; a valued option written without = takes the next
        // argument, even one that starts with -.
        const bool takesValue = ! info->value.empty();
        if (takesValue && ! hasValue)
        {
            if (i + 1 >= args.size())
                return option + " needs a value (see --help)";
            value = args[++i];
        }
        else if (! takesValue && hasValue)
            return option + " takes no value";

        // Options are told apart by their last (long) name.
        const juce::String key (info->names.back());
        juce::String error;
        if (key == "--preset")
        {
            // The value is stored untrimmed; only the emptiness test and the test for all ignore
            // surrounding spaces.
            if (value.trim().isEmpty())
                return "--preset needs an index, a name or all";
            options.preset = value;
            options.allPresets = value.trim().equalsIgnoreCase ("all");
        }
        else if (key == "--bars")
            error = intOption (option, value, renderlimits::minBars, renderlimits::maxBars, options.bars);
        else if (key == "--tail")
        {
            // auto is tested before any parsing and leaves tailSeconds as it was; a later --tail 5
            // turns auto off again.
            options.autoTail = value.trim().equalsIgnoreCase ("auto");
            if (! options.autoTail)
            {
                // This first parse gives non-numbers the tail's own message naming auto;
                // realOption then parses again and checks 0..60.
                if (! parseDouble (value, options.tailSeconds))
                    return "--tail needs a number of seconds or auto, got " + quoted (value);
                error = realOption (option, value, renderlimits::minTail, renderlimits::maxTail, options.tailSeconds);
            }
        }
        else if (key == "--bpm")
            error = realOption (option, value, renderlimits::minBpm, renderlimits::maxBpm, options.bpm);
        else if (key == "--rate")
        {
            // Read as a whole number, so "44100.0" is refused although the field is a double.
            int rate = 0;
            error = intOption (option, value, (int) renderlimits::minRate, (int) renderlimits::maxRate, rate);
            options.sampleRate = rate;
        }
        else if (key == "--block")
            error = intOption (option, value, renderlimits::minBlock, renderlimits::maxBlock, options.blockSize);
        else if (key == "--set")
        {
            // The id ends at the first = and both parts are trimmed. A missing = or an empty id is
            // an error here, while an empty value text is kept for the later lookup.
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            if (! value.containsChar ('=') || id.isEmpty())
                return "--set needs id=value, got " + quoted (value);
            options.sets.emplace_back (id, value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (key == "--output")
        {
            if (value.isEmpty())
                return option + " needs a file name";
            options.wavPath = value;
        }
        else if (key == "--format")
        {
            // Exact match only: "FLOAT" and "32" are refused.
            if (value != "24" && value != "float")
                return "--format is 24 or float, got " + quoted (value);
            options.floatWav = value == "float";
        }
        else if (key == "--midi")
        {
            if (value.isEmpty())
                return "--midi needs a file name";
            options.midiPath = value;
        }
        else if (key == "--list-presets")
            options.listPresets = true;
        else if (key == "--list-params")
            options.listParams = true;
        else if (key == "--manpage")
            options.manPage = true;
        else
            options.help = true;

        if (error.isNotEmpty())
            return error;
    }
    return {};
}
