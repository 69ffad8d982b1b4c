/*
 * Tests the editor's preset chooser and step buttons against the processor's currentPreset. A
 * chooser item ID is the preset index plus one, and ID 0 means no preset. Tests that stop the
 * editor's timer call timerCallback themselves, so each update happens at a known point. Other
 * tests check that headings come from the stored categories untranslated, and that a preset the
 * forge has moved from shows " *" without losing the index in the saved state.
 */
#include "EditorFixture.h"
#include "PresetMark.h"
#include "Presets.h"

namespace
{
// For every preset item of the chooser, the heading it is listed under.
std::map<int, juce::String> headingOfItems (juce::ComboBox& box)
{
    // Walks the root menu in order and remembers the latest section header. Each item with a
    // non-zero ID is recorded under that header, and items before any header get an empty heading.
    std::map<int, juce::String> result;
    juce::String heading;
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            heading = item.text;
        else if (item.itemID != 0)
            result[item.itemID] = heading;
    }
    return result;
}
}

TEST_F (EditorTest, StepButtonsWrapAroundAndStartFromNothing)
{
    open (false);
    auto& c = content();
    const int n = (int) sm::presets().size();
    struct Case { int from; bool next; int expected; };
    // From -1 (no preset), next starts at 0 and previous at the last preset. The ends wrap around
    // in both directions.
    const Case cases[] = {
        { 0, true, 1 }, { n - 1, true, 0 }, { -1, true, 0 },
        { 5, false, 4 }, { 0, false, n - 1 }, { -1, false, n - 1 },
    };
    for (const auto& k : cases)
    {
        // Stored directly, without applying the preset, so only the buttons' stepping is tested.
        processor.currentPreset.store (k.from);
        (k.next ? c.nextButton : c.prevButton).onClick();
        EXPECT_EQ (processor.currentPreset.load(), k.expected) << k.from << (k.next ? " >" : " <");
    }
}

TEST_F (EditorTest, ChooserFollowsCurrentPresetAndShowsCustomWithoutOne)
{
    for (const bool english : { false, true })
    {
        open (english);
        auto& c = content();
        c.stopTimer();
        processor.applyPreset (7);
        c.timerCallback();
        // Preset index 7 shows as item ID 8.
        EXPECT_EQ (c.presetBox.getSelectedId(), 8);
        EXPECT_EQ (c.presetBox.getText(), juce::String::fromUTF8 (sm::presets()[7].name));

        // With -1 the box selects nothing and shows the text kept for no selection.
        processor.currentPreset.store (-1);
        c.timerCallback();
        EXPECT_EQ (c.presetBox.getSelectedId(), 0);
        EXPECT_EQ (c.presetBox.getTextWhenNothingSelected(),
                   english ? juce::String ("Custom") : juce::String::fromUTF8 ("Eget läge"));
    }
}

TEST_F (EditorTest, ChoosingAPresetAppliesIt)
{
    open (false);
    auto& c = content();
    c.presetBox.setSelectedId (13, juce::sendNotificationSync);
    // Item 13 applies preset index 12.
    EXPECT_EQ (processor.currentPreset.load(), 12);
}

TEST_F (EditorTest, EveryPresetIsListedUnderItsStoredCategoryInBothLanguages)
{
    const auto& library = sm::presets();
    for (const bool english : { false, true })
    {
        open (english);
        const auto headings = headingOfItems (content().presetBox);
        // Matching sizes, together with the at() lookups below, mean IDs 1 to n each appear once
        // and no other IDs appear.
        ASSERT_EQ (headings.size(), library.size()) << "english " << english;
        for (size_t i = 0; i < library.size(); ++i)
            EXPECT_EQ (headings.at ((int) i + 1), juce::String::fromUTF8 (library[i].cat)) << library[i].name;

        juce::StringArray shown;
        for (juce::PopupMenu::MenuItemIterator it (*content().presetBox.getRootMenu()); it.next();)
            if (it.getItem().isSectionHeader)
                shown.add (it.getItem().text);
        EXPECT_EQ (shown, sm::presetCats()) << "headings are never translated, not even KAOS";
    }
}

// The chooser marks the shown preset once the forge has moved from it (a
// die, an edit, the host), and choosing that preset again gets back to it.
// The saved state keeps the preset last chosen, marked or not.
TEST_F (EditorTest, MovedPresetIsMarkedAndChoosingItAgainGetsBackToIt)
{
    for (const bool english : { false, true })
    {
        open (english);
        auto& c = content();
        c.stopTimer();
        const auto name = juce::String::fromUTF8 (sm::presets()[3].name);
        // Runs the editor's timer four times and then delivers queued messages, so changes that
        // arrive asynchronously have reached the box before it is checked.
        auto tick = [&c] {
            for (int k = 0; k < 4; ++k)
                c.timerCallback();
            pumpMessages();
        };
        // Item 4 is preset index 3.
        c.presetBox.chosenFromMenu (4);
        tick();
        EXPECT_EQ (c.presetBox.getText(), name);

        // What no preset holds does not count.
        processor.setParam ("volym", -20.0f);
        // These parameters are not part of any preset, so changing them must leave the name
        // unmarked.
        processor.setParam ("keys", 1.0f);
        processor.setParam ("spel", 3.0f);
        tick();
        EXPECT_EQ (c.presetBox.getText(), name);

        // Three ways to move off the preset: a dice roll, a parameter set through the processor,
        // and a normalised value set as a host would set it.
        const std::function<void()> moves[] {
            [&c] { c.allDice.onClick(); },
            [this] { processor.setParam ("r2_ljus", 0.123f); },
            [this] {
                auto* p = processor.apvts.getParameter ("rum");
                p->setValueNotifyingHost (p->getValue() * 0.5f + 0.2f);
            },
        };
        for (const auto& move : moves)
        {
            move();
            tick();
            EXPECT_EQ (c.presetBox.getText(), name + " *");
            EXPECT_EQ (c.presetBox.getSelectedId(), 4);
            EXPECT_EQ (processor.currentPreset.load(), 3);
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            FerrikProcessor restored;
            restored.setStateInformation (state.getData(), (int) state.getSize());
            // A state round trip keeps index 3 even while the preset is marked.
            EXPECT_EQ (restored.currentPreset.load(), 3);

            // Chosen again from the menu, the preset itself comes back.
            c.presetBox.chosenFromMenu (4);
            tick();
            EXPECT_EQ (c.presetBox.getText(), name);
            EXPECT_FALSE (movedFromPreset (processor, 3));
        }

        // An undone roll is back on the preset too; no mark without a preset.
        c.allDice.onClick();
        tick();
        EXPECT_TRUE (c.presetBox.showsMark());
        c.undoButton.onClick();
        tick();
        EXPECT_FALSE (c.presetBox.showsMark());
        // With no preset, no item is selected and no mark is shown.
        processor.currentPreset.store (-1);
        tick();
        EXPECT_EQ (c.presetBox.getSelectedId(), 0);
        EXPECT_FALSE (c.presetBox.showsMark());
    }
}
