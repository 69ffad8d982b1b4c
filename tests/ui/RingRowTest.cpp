/*
 * Tests the editor's per-smith rows and the die button. Each fixture test opens a Swedish editor
 * with the content timer stopped, so a row or panel changes only through the test's own parameter
 * writes, clicks and refresh calls. Row index i is checked against parameters prefixed r(i+1)_.
 * Most widget writes reach the processor only after pumpMessages, and the repaint test drives
 * refresh and paintOf by hand to separate what each of them settles.
 */
#include "EditorFixture.h"
#include "Pointer.h"

class RingRowTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // Opens the editor with false as its argument, the Swedish choice by the captions checked
        // below.
        open (false);
        // With the timer stopped, nothing refreshes or repaints the rows behind the test's back.
        content().stopTimer();
    }
};

TEST_F (RingRowTest, ReadoutCountsTheHitsAfterTheHammer)
{
    struct Case { float steg, slag, hammare, takt; const char* text; };
    const Case cases[] = { { 16, 4, 1.0f, 1, "7/16  1/16" }, { 16, 4, 0.0f, 1, "1/16  1/16" },
                           { 16, 0, 0.0f, 1, "0/16  1/16" }, { 5, 5, 1.0f, 3, "5/5  1/32" },
                           { 7, 2, 0.5f, 2, "2/7  1/16T" } };
    // Row 1 reads the r2_ parameters.
    auto& row = *content().rows[1];
    // Parameter values carry over from case to case, so each case sets all four inputs itself
    // rather than relying on defaults.
    for (const auto& c : cases)
    {
        processor.setParam ("r2_steg", c.steg);
        processor.setParam ("r2_slag", c.slag);
        processor.setParam ("hammare", c.hammare);
        processor.setParam ("r2_takt", c.takt);
        EXPECT_EQ (row.readout(), c.text);
    }
}

TEST_F (RingRowTest, LastNoteNames)
{
    // Note 0 shows a dash. The other names fit octave = note / 12 - 2: for example, 127 = 10 * 12
    // + 7 gives G in octave 8, and 1 gives C# in octave -2.
    const std::pair<int, const char*> cases[] = { { 0, "-" }, { 60, "C3" }, { 36, "C1" }, { 61, "C#3" },
                                                  { 47, "B1" }, { 127, "G8" }, { 1, "C#-2" } };
    for (const auto& [note, name] : cases)
    {
        // The note is stored straight into the engine's atomic for smith 4, the way the audio side
        // reports it, rather than through a parameter.
        processor.engine.lastNote[3].store (note);
        EXPECT_EQ (content().rows[3]->lastNoteText(), name) << note;
    }
}

TEST_F (RingRowTest, ControlsFollowTheirSmithsParameters)
{
    auto& row = *content().rows[2];
    EXPECT_EQ (row.onButton.getButtonText(), "SMED 3");
    // Bounds are in the row's own coordinates.
    EXPECT_EQ (row.materialBox.getBounds(), juce::Rectangle<int> (90, 5, 122, 27));
    EXPECT_EQ (row.hammerBox.getBounds(), juce::Rectangle<int> (218, 5, 96, 27));
    EXPECT_EQ (row.onButton.findColour (juce::TextButton::buttonOnColourId), ArmColours::concrete);
    EXPECT_EQ (row.materialBox.findColour (juce::ComboBox::arrowColourId), ArmColours::concrete);
    EXPECT_EQ (row.infoArea, juce::Rectangle<float> (324.0f, 5.0f, 230.0f, 27.0f));

    processor.setParam ("r3_mat", 4.0f);
    processor.setParam ("r3_ham", 3.0f);
    // Combo box ids are the choice index plus one, so material choice 4 selects id 5.
    EXPECT_EQ (row.materialBox.getSelectedId(), 5);
    EXPECT_EQ (row.materialBox.getTooltip(), sm::materialHelp()[4]);
    EXPECT_EQ (row.hammerBox.getTooltip(), sm::hammerHelp()[3]);
    row.hammerBox.setSelectedId (2);
    // The box's write-back to the parameter only lands once queued messages run.
    pumpMessages();
    // Id 2 maps back to choice 1.
    EXPECT_EQ (pv (processor.apvts, "r3_ham"), 1.0f);
}

TEST_F (RingRowTest, ClickingTheSmithButtonTogglesAndSelects)
{
    ASSERT_EQ (content().selectedSmith, 0);
    ASSERT_LT (pv (processor.apvts, "r2_on"), 0.5f);
    // The button toggles r2_on and also selects smith 1 in the content, the smith panel and the
    // row.
    content().rows[1]->onButton.triggerClick();
    pumpMessages();
    EXPECT_GT (pv (processor.apvts, "r2_on"), 0.5f);
    EXPECT_EQ (content().selectedSmith, 1);
    EXPECT_EQ (content().smedEditor.selectedSmith(), 1);
    EXPECT_TRUE (content().rows[1]->selected);

    // Switching smiths on and off from elsewhere selects nothing.
    processor.setParam ("r4_on", 0.0f);
    processor.applyPreset (5);
    // Flips r3_on whichever way it stands, so the change happens whatever preset 5 set.
    processor.setParam ("r3_on", pv (processor.apvts, "r3_on") > 0.5f ? 0.0f : 1.0f);
    pumpMessages();
    EXPECT_EQ (content().selectedSmith, 1);

    // A click on the row itself selects without toggling.
    auto& row = *content().rows[3];
    const float on = pv (processor.apvts, "r4_on");
    // The point is well to the right of the button, so this hits the row itself rather than a
    // control.
    row.mouseDown (pointerAt (row, { 500.0f, 10.0f }));
    EXPECT_EQ (content().selectedSmith, 3);
    EXPECT_EQ (pv (processor.apvts, "r4_on"), on);
}

TEST (DiceButton, PipsOfFacesOneFourAndSix)
{
    // (0.27, 0.27) (0.73, 0.27) (0.27, 0.5) (0.5, 0.5) (0.73, 0.5) (0.27, 0.73) (0.73, 0.73)
    const juce::Point<float> spots[] = { { 0.27f, 0.27f }, { 0.73f, 0.27f }, { 0.27f, 0.5f }, { 0.5f, 0.5f },
                                         { 0.73f, 0.5f },  { 0.27f, 0.73f }, { 0.73f, 0.73f } };
    // Face 1 lights only the centre, face 4 the corners, face 6 both side columns.
    const std::pair<int, std::array<bool, 7>> faces[] = {
        { 1, { false, false, false, true, false, false, false } },
        { 4, { true, true, false, false, false, true, true } },
        { 6, { true, true, true, false, true, true, true } },
    };
    for (const auto& caption : { juce::String(), juce::String ("ALLT") })
    {
        DiceButton die (caption);
        // A captioned die is wider than it is tall, and its die area comes out 54 wide against 60
        // for the plain die.
        die.setSize (caption.isEmpty() ? 62 : 110, caption.isEmpty() ? 62 : 64);
        const auto area = die.dieArea();
        EXPECT_EQ (area.getWidth(), caption.isEmpty() ? 60.0f : 54.0f);
        for (const auto& [face, has] : faces)
        {
            die.face = face;
            EXPECT_EQ ((int) DiceButton::pips (face).size(), face);
            const auto image = paintOf (die);
            for (size_t k = 0; k < 7; ++k)
            {
                const auto at = area.getTopLeft() + spots[k] * area.getWidth();
                // A lit pip paints the ground colour at its centre, while an empty spot shows the
                // die's sodiumDk face.
                EXPECT_EQ (image.getPixelAt ((int) at.x, (int) at.y), has[k] ? ArmColours::ground : ArmColours::sodiumDk)
                    << "face " << face << " spot " << k;
            }
        }
    }
}

TEST_F (RingRowTest, RefreshRepaintsWhenWhatShowsChangedOrAPaintDrewSomethingElse)
{
    // After each change the row or the smith panel must ask for a repaint; a
    // paint alone (which may have been one for a single child) does not
    // settle it, the next refresh does.
    auto& row = *content().rows[1];
    auto& panel = content().smedEditor;
    // Both are refreshed first so they start settled; the loops then check that each single change
    // unsettles them.
    row.refresh();
    panel.refresh();
    EXPECT_FALSE (row.needsRepaint());
    EXPECT_FALSE (panel.needsRepaint());

    const std::function<void()> rowChanges[] {
        // Each entry changes one thing the row shows: the last note name, the readout's inputs,
        // the on state or the selection.
        [this] { processor.engine.lastNote[1].store (processor.engine.lastNote[1].load() + 7); },
        [this] { processor.setParam ("r2_slag", pv (processor.apvts, "r2_slag") + 1.0f); },
        [this] { processor.setParam ("r2_steg", pv (processor.apvts, "r2_steg") - 1.0f); },
        [this] { processor.setParam ("r2_takt", pv (processor.apvts, "r2_takt") + 1.0f); },
        [this] { processor.setParam ("hammare", 1.0f); },
        [this] { processor.setParam ("r2_on", pv (processor.apvts, "r2_on") > 0.5f ? 0.0f : 1.0f); },
        [this] { content().selectSmith (1); },
    };
    for (size_t k = 0; k < std::size (rowChanges); ++k)
    {
        rowChanges[k]();
        EXPECT_TRUE (row.needsRepaint()) << "row change " << k;
        // A paint does not clear the flag, because it may have drawn only one child.
        paintOf (row);
        EXPECT_TRUE (row.needsRepaint()) << "row change " << k;
        row.refresh();
        EXPECT_FALSE (row.needsRepaint()) << "row change " << k;
    }

    const std::function<void()> panelChanges[] {
        // These change only what the panel shows for the selected smith, which is the one chosen
        // above.
        [this] { processor.setParam ("r2_mat", pv (processor.apvts, "r2_mat") + 1.0f); },
        [this] { processor.setParam ("r2_ham", pv (processor.apvts, "r2_ham") + 1.0f); },
        [this] { content().selectSmith (2); },
    };
    for (size_t k = 0; k < std::size (panelChanges); ++k)
    {
        panelChanges[k]();
        EXPECT_TRUE (panel.needsRepaint()) << "panel change " << k;
        paintOf (panel);
        EXPECT_TRUE (panel.needsRepaint()) << "panel change " << k;
        panel.refresh();
        EXPECT_FALSE (panel.needsRepaint()) << "panel change " << k;
    }

    // What a refresh asked for and what a paint then drew agree: settled.
    row.refresh(); // the selection moved off its smith
    paintOf (row);
    paintOf (panel);
    EXPECT_FALSE (row.needsRepaint());
    EXPECT_FALSE (panel.needsRepaint());
}
