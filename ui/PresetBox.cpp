#include "PresetBox.h"

void PresetBox::show (int itemId, bool moved)
{
    const int mark = moved && itemId > 0 ? itemId : 0;
    if (mark != markedId)
    {
        if (markedId != 0)
            changeItemText (markedId, markedName);
        if (mark != 0)
        {
            markedName = getItemText (indexOfItemId (mark));
            changeItemText (mark, markedName + " *");
        }
        markedId = mark;
    }
    // Also puts a changed text of the same item on show.
    setSelectedId (itemId, juce::dontSendNotification);
}

void PresetBox::showPopup()
{
    // As ComboBox::showPopup, but the choice goes to onChoose even when it
    // is the item already selected, where ComboBox would do nothing.
    auto menu = *getRootMenu();
    const int selected = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            it.getItem().isTicked = it.getItem().itemID == selected;

    juce::Label* label = nullptr;
    for (auto* child : getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;
    auto& lnf = getLookAndFeel();
    menu.setLookAndFeel (&lnf);
    menu.showMenuAsync (label != nullptr ? lnf.getOptionsForComboBoxPopupMenu (*this, *label)
                                         : juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<PresetBox> (this)] (int chosen) {
                            if (safe == nullptr)
                                return;
                            safe->hidePopup();
                            safe->chosenFromMenu (chosen);
                        });
}

void PresetBox::chosenFromMenu (int itemId)
{
    if (itemId != 0 && onChoose)
        onChoose (itemId);
}
