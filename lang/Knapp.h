#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sprak
{

// The "SV | EN" toggle: both codes side by side, the showing language lit.
// Its text, tooltip, cursor, bounds and click handler belong to the editor.
class Knapp : public juce::Button
{
public:
    Knapp();

    juce::Colour onColour { 0xffff8a1f };
    juce::Colour offColour { 0xff8b8e91 };
    juce::Colour borderColour { 0xff34383b };

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knapp)
};

} // namespace sprak
