#include "FerrikProcessor.h"

#include <cstring>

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

// Hosts move a parameter now and then, so the audio thread's snapshot is
// worked out anew only when a value differs from the last block's, bit for
// bit: reading the values costs a fraction of converting them.
const sm::SeqPatch& FerrikProcessor::blockPatch()
{
    sm::ParamValues values;
    for (size_t i = 0; i < raw.size(); ++i)
        values[i] = raw[i]->load (std::memory_order_relaxed);
    if (! blockPatchValid || std::memcmp (values.data(), blockValues.data(), sizeof values) != 0)
    {
        blockValues = values;
        blockSnapshot = sm::snapshot (values);
        blockPatchValid = true;
    }
    return blockSnapshot;
}
