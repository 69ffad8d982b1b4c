/*
 * Pins down the editor's fixed layout and its parameter bindings. The layout test compares each
 * child's bounds and the content's stored panel rectangles to exact values at 1180 by 800. The
 * binding test sets parameters on the processor, pumps messages and reads the controls back. The
 * last test builds an editor with no settings file, to check that the language defaults and that
 * nothing is written.
 */
#include "EditorFixture.h"

namespace
{
using R = juce::Rectangle<int>;
}

TEST_F (EditorTest, LayoutAtTheFixedSize)
{
    open (false);
    auto& c = content();
    // The editor has one fixed, non-resizable size, and the content fills it.
    EXPECT_EQ (editor->getBounds(), R (0, 0, 1180, 800));
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (c.getBounds(), R (0, 0, 1180, 800));

    // Rows follow a 41 pixel step (37 high plus a 4 pixel gap): 628, 669, 710, 751; the last row
    // ends at 788, the bottom of the hearth panel.
    const std::pair<juce::Component*, R> table[] = {
        { &c.volumeKnob, { 1100, 2, 74, 58 } },
        { &c.midiDrag, { 980, 13, 100, 34 } },
        { &c.hardenButton, { 898, 13, 74, 34 } },
        { &c.loopDice, { 780, 13, 110, 34 } },
        { &c.allDice, { 692, 13, 82, 34 } },
        { &c.undoButton, { 652, 13, 34, 34 } },
        { &c.nextButton, { 614, 13, 28, 34 } },
        { &c.presetBox, { 430, 13, 180, 34 } },
        { &c.prevButton, { 398, 13, 28, 34 } },
        { &c.ringView, { 20, 64, 552, 552 } },
        { c.rows[0].get(), { 16, 628, 560, 37 } },
        { c.rows[1].get(), { 16, 669, 560, 37 } },
        { c.rows[2].get(), { 16, 710, 560, 37 } },
        { c.rows[3].get(), { 16, 751, 560, 37 } },
        { &c.smedEditor, { 590, 60, 574, 262 } },
        { &c.scaleBox, { 602, 368, 178, 26 } },
        { &c.rootBox, { 788, 368, 178, 26 } },
        { &c.chordBox, { 974, 368, 178, 26 } },
        { &c.ettanBox, { 602, 402, 178, 26 } },
        { &c.keysBox, { 788, 402, 178, 26 } },
        { &c.playBox, { 974, 402, 178, 26 } },
        { &c.hammerKnob, { 602, 610, 104, 168 } },
        { &c.glowKnob, { 706, 610, 104, 168 } },
        { &c.echoTimeBox, { 822, 610, 102, 26 } },
        { &c.echoKnob, { 830, 636, 86, 142 } },
        { &c.roomKnob, { 928, 636, 86, 142 } },
        { c.about.get(), { 0, 0, 1180, 800 } },
        { &editor->getLanguageButton(), { 263, 14, 38, 14 } },
    };
    for (const auto& [component, bounds] : table)
    {
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " at " << bounds.toString();
        // Every listed component must be visible except the About overlay, which stays hidden
        // until opened.
        EXPECT_TRUE (component->isVisible() || component == c.about.get());
    }
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ (c.macroKnobs[(size_t) k].getBounds(), R (602 + 78 * k, 436, 78, 122)) << k;

    EXPECT_EQ (c.ringPanel, R (16, 60, 560, 560));
    EXPECT_EQ (c.forgePanel, R (590, 332, 574, 236));
    EXPECT_EQ (c.hearthPanel, R (590, 578, 574, 210));
    EXPECT_EQ (c.gesturesBox, R (1022, 614, 130, 104));
    EXPECT_EQ (c.logoArea, R (18, 8, 300, 44));

    // The toggle and the size chooser below it stay in front of whatever
    // content is built.
    const int n = editor->getNumChildComponents();
    EXPECT_EQ (editor->getChildComponent (n - 2), &editor->getLanguageButton());
    EXPECT_EQ (editor->getChildComponent (n - 1), &editor->getSizeButton());
    EXPECT_EQ (editor->getLanguageButton().getBounds(), R (263, 14, 38, 14));
    EXPECT_EQ (editor->getSizeButton().getBounds(), R (263, 32, 38, 14));
    EXPECT_FALSE (c.about->isVisible());
}

TEST_F (EditorTest, ControlsAreBoundToTheirParameters)
{
    open (false);
    auto& c = content();
    processor.setParam ("skala", 4.0f);
    processor.setParam ("ekotid", 3.0f);
    processor.setParam ("spel", 2.0f);
    processor.setParam ("rum", 0.75f);
    pumpMessages();
    // Combo box ids are the parameter index plus one: skala 4 selects id 5, ekotid 3 selects id 4,
    // and spel 2 shows the third item.
    EXPECT_EQ (c.scaleBox.getSelectedId(), 5);
    EXPECT_EQ (c.echoTimeBox.getSelectedId(), 4);
    EXPECT_EQ (c.playBox.getText(), "Smed 3");
    EXPECT_NEAR (c.roomKnob.slider.getValue(), 0.75, 1e-6);
    EXPECT_EQ (c.rootBox.getNumItems(), 12);
    EXPECT_EQ (c.chordBox.getNumItems(), 8);

    // The click reaches the parameter only after the pump, which is why the value is read after
    // pumpMessages.
    c.hardenButton.triggerClick();
    pumpMessages();
    EXPECT_GT (pv (processor.apvts, "harda"), 0.5f);

    EXPECT_EQ (c.macroKnobs[0].slider.findColour (juce::Slider::rotarySliderFillColourId), ArmColours::cold);
    EXPECT_EQ (c.macroKnobs[2].slider.findColour (juce::Slider::rotarySliderFillColourId), ArmColours::sodium);
    EXPECT_EQ (c.hammerKnob.slider.findColour (juce::Slider::rotarySliderFillColourId), ArmColours::steel);
}

TEST_F (EditorTest, ConstructsWithoutSettingsFile)
{
    settingsFile().deleteFile();
    // The editor is built directly instead of through open, which would store a language first and
    // create the file.
    editor = std::make_unique<FerrikEditor> (processor);
    EXPECT_TRUE (sprak::laddat());
    EXPECT_EQ (sprak::lage(), sprak::standardEngelska());
    EXPECT_FALSE (settingsFile().exists()); // opening reads, it never writes
}
