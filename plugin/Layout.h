#pragma once

#include "ParamTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The 93 automatable parameters as JUCE parameters, built from the rows of
// ParamTable.h, and the choice lists the views share.

namespace sm
{

// "r" + (smith + 1) + "_" + name, smith 0..3.
juce::String rid (int smith, const char* name);

// The per-smith ID suffixes in host order.
const std::array<const char*, numRingParams>& ringParamNames();

// Every parameter ID in host order (72 per-smith ones, then the 21 globals).
const juce::StringArray& paramIds();

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

const juce::StringArray& materialNames();
const juce::StringArray& hammerNames();
const juce::StringArray& rateNames();
const juce::StringArray& lagNames();
const juce::StringArray& scaleNames();
const juce::StringArray& noteNames();
const juce::StringArray& chordNames();
const juce::StringArray& ettanNames();
const juce::StringArray& keysNames();
const juce::StringArray& ekoNames();

// Value-to-text rules of the float parameters.
juce::String percentText (float v);
juce::String bipolarText (float v);
juce::String panText (float v);
juce::String decibelText (float v);

} // namespace sm
