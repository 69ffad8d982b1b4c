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

    // The panel's heading as it reads now: the smith's name, its material
    // and hammer, and below them the material's description.
    struct Shown
    {
        juce::String title, heading, description;
        bool operator== (const Shown& o) const
        {
            return title == o.title && heading == o.heading && description == o.description;
        }
        bool operator!= (const Shown& o) const { return ! operator== (o); }
    };
    Shown shown() const;

    // As RingRow::refresh: repaints when the heading differs from what the
    // panel was last asked to show, or when a paint since drew another. The
    // content's timer calls it at 10 Hz.
    bool needsRepaint() const { return shownAsked != shown() || paintedOther; }
    void refresh();

    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    juce::ComboBox rateBox, teamBox;
    std::array<Knob, 13> knobs;
    DiceButton smithDie;

private:
    FerrikProcessor& processor;
    int smith = 0;
    Shown shownAsked;
    bool paintedOther = true;
    std::unique_ptr<ComboAttachment> rateAttachment, teamAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmedEditor)
};
