/*
 * These tests check that sprak::oversattAllt translates a combo box's menu and every component
 * below a root, and that it leaves texts alone until English is loaded.
 */
#include "SprakFixture.h"

namespace
{
// The literals contain non-ASCII letters, which juce::String's plain const char* constructor does
// not read as UTF-8.
juce::String u (const char* utf8) { return juce::String::fromUTF8 (utf8); }

// Headings and items of a combo box's menu, in order; headings marked "#".
juce::StringArray menuTexts (juce::ComboBox& box)
{
    juce::StringArray texts;
    // The iterator walks the root menu in order, so the result also checks that item order is
    // kept.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        texts.add ((item.isSectionHeader ? "#" : "") + item.text);
    }
    return texts;
}
}

TEST_F (SprakTest, ComboBoxKeepsHeadingsAndSelection)
{
    juce::ComboBox box;
    box.addSectionHeading ("KAOS");
    box.addItem ("Moll", 1);
    box.addItem ("Dur", 2);
    box.addItem ("Sus", 3);
    box.setTextWhenNothingSelected (u ("Eget läge"));
    // The selection is made silently; after translation the same ID must still be selected, and
    // its shown text must follow the translation.
    box.setSelectedId (2, juce::dontSendNotification);

    english();
    sprak::oversattAllt (box);

    // The section heading stays "KAOS", while the items are translated.
    EXPECT_EQ (menuTexts (box), juce::StringArray ({ "#KAOS", "Minor", "Major", "Sus" }));
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (box.getText(), "Major");
    EXPECT_EQ (box.getTextWhenNothingSelected(), "Custom");
}

TEST_F (SprakTest, WalkTranslatesEveryKindOfTextDownTheTree)
{
    juce::Component root;
    juce::Component inner;
    juce::TextButton button (u ("HÄRDA"));
    button.setTooltip ("Smedjans rum");
    juce::Label label ({}, "Kaos");
    juce::Slider slider;
    slider.setTooltip ("Oktav upp eller ner");
    // addChildComponent leaves the children hidden, so the walk must also reach invisible
    // components.
    root.addChildComponent (inner);
    inner.addChildComponent (button);
    inner.addChildComponent (label);
    root.addChildComponent (slider);

    sprak::oversattAllt (root); // nothing loaded: untouched
    EXPECT_EQ (button.getButtonText(), u ("HÄRDA"));

    english();
    sprak::oversattAllt (root);
    EXPECT_EQ (button.getButtonText(), "HARDEN");
    EXPECT_EQ (button.getTooltip(), "The forge's room");
    EXPECT_EQ (label.getText(), "Chaos");
    EXPECT_EQ (slider.getTooltip(), "Octave up or down");
}
