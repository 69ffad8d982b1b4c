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

// Sets one parameter to a plain value (a choice by its index) through the
// processor, as a host would. Returns an empty string or a one-line error.
juce::String applySetting (FerrikProcessor& processor, const juce::String& id, const juce::String& valueText);

// One line per preset: index, category, name.
juce::StringArray presetLines();

// One line per parameter: ID, name, range, default (and the choices).
juce::StringArray paramLines (FerrikProcessor& processor);
