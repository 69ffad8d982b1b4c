#pragma once

#include "FerrikProcessor.h"

// Presets and parameters as the renderer's user names them, with the nearest
// known name offered when a name is unknown.

// Lower case, with the marks of å, ä, ö (and similar letters) removed:
// "Kolbädden" and "KOLBADDEN" both fold to "kolbadden"; "_" and "-" become spaces.
juce::String foldName (const juce::String& name);

// The factory preset given by index or by name; -1 and a one-line error when
// there is none.
int findPreset (const juce::String& indexOrName, juce::String& error);

// Sets one parameter through the processor, as a host would: a plain value,
// a choice by index or by its Swedish or English text (folded as above), a
// flag as on/off, true/false or 1/0. Returns an empty string or a one-line
// error.
juce::String applySetting (FerrikProcessor& processor, const juce::String& id, const juce::String& valueText);

// A preset's file name without extension, for --preset all: "07-glidande-stal",
// the index in two digits, the name folded and with "-" between its words.
juce::String presetFileStem (int index);

// One line per preset: index, category, name.
juce::StringArray presetLines();

// One line per parameter: ID, name, range, default, and the choices (with
// their English texts) or the flag's two states.
juce::StringArray paramLines (FerrikProcessor& processor);
