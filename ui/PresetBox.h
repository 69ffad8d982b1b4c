#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The factory preset chooser. It marks the shown preset's name " *" while
// the forge has moved away from that preset, and a preset chosen from its
// menu is applied even when it is the one shown (choosing it again gets back
// to it).
class PresetBox : public juce::ComboBox
{
public:
    // Called with the chosen item's ID whenever one is chosen from the menu.
    std::function<void (int)> onChoose;

    // Shows an item (0: none, the text for nothing selected) with the mark
    // or without; sends no change.
    void show (int itemId, bool moved);
    bool showsMark() const { return markedId != 0; }

    void showPopup() override;
    // What a choice from the menu does: onChoose, whether or not the item
    // is the one selected.
    void chosenFromMenu (int itemId);

private:
    int markedId = 0;
    juce::String markedName;
};
