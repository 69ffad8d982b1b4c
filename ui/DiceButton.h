#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// A button drawn as a die, with an optional caption beside it. Its owner
// rolls it (roll()) and acts in its click handler.
class DiceButton : public juce::Button
{
public:
    explicit DiceButton (const juce::String& caption = {});

    // A new face 1..6 from the shared system random generator; repaints.
    void roll();

    // The pip centres of a face as shares of the die's side.
    static std::vector<juce::Point<float>> pips (int face);

    // Where the die itself is drawn inside the button.
    juce::Rectangle<float> dieArea() const;

    int face = 5;
    juce::String caption;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiceButton)
};
