#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class FerrikProcessor;

namespace sm
{
// One line on each material and each hammer, in choice order (Swedish).
const juce::StringArray& materialHelp();
const juce::StringArray& hammerHelp();
} // namespace sm

// The smith's on button. Its attachment toggles it, click message and all,
// whenever the parameter changes elsewhere (a preset, a die, the host);
// wasClickedByUser() tells a press of the button itself (pointer, keyboard
// or triggerClick) apart from those.
class SmithButton : public juce::TextButton
{
public:
    bool wasClickedByUser() const { return userClick; }

    void mouseUp (const juce::MouseEvent& e) override
    {
        const juce::ScopedValueSetter<bool> user (userClick, true);
        juce::TextButton::mouseUp (e);
    }

    void handleCommandMessage (int commandId) override
    {
        const juce::ScopedValueSetter<bool> user (userClick, true);
        juce::TextButton::handleCommandMessage (commandId);
    }

private:
    bool userClick = false;
};

// One compact row per smith below the rings: its on button, material and
// hammer choosers, the effective hits, steps and rate, and the last note it
// struck. A click on the row or its button selects the smith.
class RingRow : public juce::Component
{
public:
    RingRow (FerrikProcessor&, int smith);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // "k/n  rate": hits after the hammer macro, steps and the rate's name.
    juce::String readout() const;
    // The last struck note as a name with its octave ("C3" for 60), "-" before any.
    juce::String lastNoteText() const;
    static juce::String noteName (int midiNote);

    std::function<void (int)> onSelect;
    bool selected = false;

    SmithButton onButton;
    juce::ComboBox materialBox, hammerBox;
    juce::Rectangle<float> infoArea;

private:
    FerrikProcessor& processor;
    int smith;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> materialAttachment, hammerAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingRow)
};
