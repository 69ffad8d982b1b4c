#pragma once

#include "DiceButton.h"
#include "Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class FerrikProcessor;

// The settings of the selected smith, at the top of the right column: its
// name in its lane colour, material and hammer, rate and team choosers, its
// die and thirteen knobs. Selecting another smith rebinds and recolours the
// same controls; nothing is rebuilt.
class SmedEditor : public juce::Component
{
public:
    explicit SmedEditor (FerrikProcessor&);

    // Binds the panel to smith 0..3.
    void select (int smith);
    int selectedSmith() const { return smith; }

    void paint (juce::Graphics&) override;
    void resized() override;

    // Whether the panel's heading (smith, material, hammer) has changed since
    // it was last painted; refresh() repaints it then. The content's timer
    // refreshes the panel at 10 Hz.
    bool needsRepaint() const { return ! painted || look() != paintedLook; }
    void refresh();

    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    juce::ComboBox rateBox, teamBox;
    std::array<Knob, 13> knobs;
    DiceButton smithDie;

private:
    std::array<int, 3> look() const;

    FerrikProcessor& processor;
    int smith = 0;
    std::array<int, 3> paintedLook {};
    bool painted = false;
    std::unique_ptr<ComboAttachment> rateAttachment, teamAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmedEditor)
};
