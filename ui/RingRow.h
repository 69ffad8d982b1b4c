#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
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

    // What the row draws itself, read afresh from the parameters and the
    // engine: the readout, the last note, and the two states that colour it.
    struct Shown
    {
        juce::String readout, note;
        bool on = false, selected = false;
        bool operator== (const Shown& o) const
        {
            return readout == o.readout && note == o.note && on == o.on && selected == o.selected;
        }
        bool operator!= (const Shown& o) const { return ! operator== (o); }
    };
    Shown shown() const;

    // Repaints the row when what it shows differs from what it was last asked
    // to show, or when a paint since (a partial one, for a child that
    // changed) drew something else. The content's timer calls it at 10 Hz;
    // needsRepaint() tells whether it would repaint now.
    bool needsRepaint() const { return shownAsked != shown() || paintedOther; }
    void refresh();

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
    Shown shownAsked;
    bool paintedOther = true;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> materialAttachment, hammerAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingRow)
};
