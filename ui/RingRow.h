#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class FerrikProcessor;

// One compact row per smith below the rings; a click selects the smith.
class RingRow : public juce::Component
{
public:
    RingRow (FerrikProcessor&, int smith);

    std::function<void (int)> onSelect;
    bool selected = false;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    FerrikProcessor& processor;
    int smith;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingRow)
};
