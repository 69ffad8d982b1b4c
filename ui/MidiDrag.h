#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FerrikProcessor;

// The header's "DRA MIDI" button: dragging out of it writes the four-bar
// export of the rings once per gesture and offers that file to whatever the
// pointer drops it on.
class MidiDrag : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit MidiDrag (FerrikProcessor&);

    void paint (juce::Graphics&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    // A drag has started and not yet finished.
    bool dragging = false;

private:
    FerrikProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiDrag)
};
