#include "FerrikProcessor.h"

float pv (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    return state.getRawParameterValue (id)->load();
}

sm::SeqPatch FerrikProcessor::readPatch() const
{
    // The raw values are cached in host order, so reading needs no string lookups
    // (and the audio thread allocates nothing).
    return sm::snapshot (raw);
}
