#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

// The renderer's command line, checked for form and numeric ranges. Presets
// and parameters are looked up later, against the processor (Lookup.h).

struct RenderOptions
{
    juce::String preset;                                     // index or name; empty: the fresh instance's preset 0
    bool allPresets = false;                                 // --preset all: every factory preset into a folder
    int bars = 4;                                            // of 4 beats
    double tailSeconds = 0.0;                                // after the last bar, with the transport stopped
    bool autoTail = false;                                   // until the output has fallen silent
    double bpm = 128.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::vector<std::pair<juce::String, juce::String>> sets; // id, value text, in the order given
    juce::String wavPath;
    bool floatWav = false;                                   // 32-bit float instead of 24-bit
    juce::String midiPath;
    bool listPresets = false;
    bool listParams = false;
    bool help = false;
    bool manPage = false;
};

namespace renderlimits
{
constexpr int minBars = 1, maxBars = 1000;
constexpr double minTail = 0.0, maxTail = 60.0;
constexpr double minBpm = 20.0, maxBpm = 400.0;
constexpr double minRate = 8000.0, maxRate = 192000.0;
constexpr int minBlock = 1, maxBlock = 16384;
} // namespace renderlimits

// One row of the option table, the single description of the command line:
// the parser recognises options by it, and --help and the manual page
// (Help.h) are both written from it.
struct OptionInfo
{
    std::vector<std::string> names; // "-o", "--output"
    std::string value;              // the value's placeholder ("F"); empty for a switch
    std::string text;               // UTF-8, one paragraph
};

const std::vector<OptionInfo>& optionTable();

// Fills `options` from the arguments (without the program name). Returns an
// empty string, or a one-line error.
juce::String parseOptions (const juce::StringArray& args, RenderOptions& options);

// Levenshtein distance, counted in characters.
int editDistance (const juce::String& a, const juce::String& b);

// The candidate nearest to `word` by edit distance (the first on ties).
juce::String nearest (const juce::String& word, const juce::StringArray& candidates);

// Strict number parsing: the whole text must be the number.
bool parseInt (const juce::String& text, int& value);
bool parseDouble (const juce::String& text, double& value);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8 (const char* bytes, size_t size);

// Shortest plain form of a number: "6", "0.35", "-30".
juce::String formatNumber (double value);
