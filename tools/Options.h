#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// The renderer's command line, checked for form and numeric ranges. Presets
// and parameters are looked up later, against the processor (Lookup.h).

struct RenderOptions
{
    juce::String preset;                                     // index or name; empty: the fresh instance's preset 0
    int bars = 4;                                            // of 4 beats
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
};

namespace renderlimits
{
constexpr int minBars = 1, maxBars = 1000;
constexpr double minBpm = 20.0, maxBpm = 400.0;
constexpr double minRate = 8000.0, maxRate = 192000.0;
constexpr int minBlock = 1, maxBlock = 16384;
} // namespace renderlimits

// Fills `options` from the arguments (without the program name). Returns an
// empty string, or a one-line error.
juce::String parseOptions (const juce::StringArray& args, RenderOptions& options);

juce::String usageText();

// Levenshtein distance, counted in characters.
int editDistance (const juce::String& a, const juce::String& b);

// The candidate nearest to `word` by edit distance (the first on ties).
juce::String nearest (const juce::String& word, const juce::StringArray& candidates);

// Strict number parsing: the whole text must be the number.
bool parseInt (const juce::String& text, int& value);
bool parseDouble (const juce::String& text, double& value);

// Shortest plain form of a number: "6", "0.35", "-30".
juce::String formatNumber (double value);
