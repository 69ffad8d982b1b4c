#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The window's size beside the language toggle: shows the size in per cent
// and offers the sizes the editor has (sprak::storlekar) in a menu. The
// editor stores and applies a choice.
class SizeButton : public juce::Button
{
public:
    SizeButton();

    int procent = 100;
    std::function<void (int)> onChoose;

    // What choosing a size from the menu does.
    void choose (int newProcent);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void clicked() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SizeButton)
};
