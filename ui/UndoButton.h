#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The undo of the last die roll, beside the dice: a square button with a
// turning-back arrow, dimmed while there is nothing to undo.
class UndoButton : public juce::Button
{
public:
    UndoButton();

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoButton)
};
