/*
 * Loads a factory preset into the processor's parameters and names the preset categories.
 * applyPreset turns the chosen preset into values in host order, writes each preset-settable
 * parameter through setParam as a host-notified gesture, then stores the index and signals a
 * program change.
 */
#include "FerrikProcessor.h"
#include "Presets.h"

void FerrikProcessor::setParam (const juce::String& id, float value)
{
    auto* param = apvts.getParameter (id);
    if (param == nullptr)
        return;
    param->beginChangeGesture();
    // Preset values are plain values such as choice indices, so they are normalized to 0..1 first.
    param->setValueNotifyingHost (param->convertTo0to1 (value));
    param->endChangeGesture();
}

void FerrikProcessor::applyPreset (int index)
{
    const auto& library = sm::presets();
    // An out-of-range index changes nothing, not even currentPreset.
    if (index < 0 || index >= (int) library.size())
        return;

    // In host order, every parameter the table says presets set.
    const auto values = sm::presetValues (library[(size_t) index]);
    const auto& ids = sm::paramIds();
    sm::forEachParam ([&] (int i, const auto& row, int) {
        if (row.column.setByPresets())
            setParam (ids[i], values[(size_t) i]);
    });

    currentPreset.exchange (index);
    // A VST3 host's program display follows the editor's chooser.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

namespace sm
{
const juce::StringArray& presetCats()
{
    // The UTF-8 wrapper makes the Å decode as one character.
    static const juce::StringArray cats {
        juce::String ("DUBSTABS"),
        juce::String (juce::CharPointer_UTF8 ("BASGÅNGAR")),
        juce::String ("KLOCKOR"),
        juce::String ("INDUSTRI"),
        juce::String ("HYPNOS"),
        juce::String ("KAOS")
    };
    return cats;
}
} // namespace sm
