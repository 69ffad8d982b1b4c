#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FerrikProcessor;

// The settings of the selected smith, at the top of the right column.
class SmedEditor : public juce::Component
{
public:
    explicit SmedEditor (FerrikProcessor&);

    // Binds the panel to smith 0..3.
    void select (int smith);
    int selectedSmith() const { return smith; }

    void paint (juce::Graphics&) override;

private:
    FerrikProcessor& processor;
    int smith = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmedEditor)
};
