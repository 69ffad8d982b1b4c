#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FerrikProcessor;

// The header's source for dragging the rings' patterns out as a MIDI file.
class MidiDrag : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit MidiDrag (FerrikProcessor&);

    void paint (juce::Graphics&) override;

private:
    FerrikProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDrag)
};
