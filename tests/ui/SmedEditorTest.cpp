/*
 * Tests the smith panel: its knobs and choosers are bound to whichever smith is selected, and
 * rebinding must leave every parameter value untouched. Each test opens the Swedish editor with
 * the timer stopped, selects a smith through panel().select or content().selectSmith, then drives
 * parameters or controls and reads the other side. The checks cover value flow in both directions,
 * defaults on double-click, fixed layout rectangles and the colours the choosers paint.
 */
#include "EditorFixture.h"
#include "Pointer.h"

namespace
{
// The parameter suffixes in knob order; sm::rid joins a smith index and a suffix, and smith 2
// resolves to the r3_ ids.
const char* const ids[13] { "steg", "slag", "vrid", "toner", "omf", "okt", "klang",
                            "ljus", "studs", "kedja", "glid", "pan", "niva" };
}

class SmedEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        open (false);
        content().stopTimer();
    }

    SmedEditor& panel() { return content().smedEditor; }
};

TEST_F (SmedEditorTest, SelectBindsEveryControlToThatSmith)
{
    panel().select (2);
    for (size_t k = 0; k < 13; ++k)
    {
        auto& knob = panel().knobs[k];
        const auto id = sm::rid (2, ids[k]);
        auto* param = processor.apvts.getParameter (id);
        // A value no other smith holds: the knob must show it.
        const float value = param->convertFrom0to1 (k % 2 == 0 ? 0.25f : 0.75f);
        processor.setParam (id, value);
        // The slider is compared with the parameter's stored value converted back, not with the
        // value that was set, so any snapping by the parameter is allowed for.
        EXPECT_NEAR (knob.slider.getValue(), param->convertFrom0to1 (param->getValue()), 1e-6) << id;
        EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId), ArmColours::concrete) << id;
    }
    EXPECT_EQ (panel().knobs[4].caption, juce::String::fromUTF8 ("OMFÅNG"));

    // Turning VRID turns smith 3's pattern.
    panel().knobs[2].slider.setValue (9.0);
    // The slider's write to r3_vrid lands only after queued messages run.
    pumpMessages();
    EXPECT_EQ (pv (processor.apvts, "r3_vrid"), 9.0f);
    EXPECT_EQ (processor.readPatch().rings[2].vrid, 9);

    processor.setParam ("r3_takt", 3.0f);
    processor.setParam ("r3_lag", 2.0f);
    // Both chooser ids are the parameter value plus one: takt 3 gives rate id 4 and lag 2 gives
    // team id 3.
    EXPECT_EQ (panel().rateBox.getSelectedId(), 4);
    EXPECT_EQ (panel().teamBox.getSelectedId(), 3);
    panel().rateBox.setSelectedId (1);
    pumpMessages();
    EXPECT_EQ (pv (processor.apvts, "r3_takt"), 0.0f);
    // r1_takt keeps its value, showing the rate box writes only the bound smith's parameter.
    EXPECT_EQ (pv (processor.apvts, "r1_takt"), 1.0f);
    EXPECT_EQ (panel().rateBox.findColour (juce::ComboBox::arrowColourId), ArmColours::concrete);
    EXPECT_EQ (panel().teamBox.findColour (juce::ComboBox::arrowColourId), ArmColours::concrete);
}

TEST_F (SmedEditorTest, SwitchingSmithsMovesNoValue)
{
    std::vector<float> before;
    for (const auto& id : sm::paramIds())
        before.push_back (pv (processor.apvts, id));
    // The list includes re-selecting the same smith twice. Any rebinding that pushed a control's
    // old value into the newly bound parameter would show up in the comparison below.
    for (const int s : { 1, 3, 0, 2, 2, 1 })
    {
        content().selectSmith (s);
        EXPECT_EQ (panel().knobs[0].slider.getValue(), (double) processor.readPatch().rings[s].steg);
        EXPECT_EQ (panel().rateBox.getSelectedId(), processor.readPatch().rings[s].takt + 1);
    }
    std::vector<float> after;
    for (const auto& id : sm::paramIds())
        after.push_back (pv (processor.apvts, id));
    EXPECT_EQ (after, before);
}

TEST_F (SmedEditorTest, DoubleClickReturnsToTheBoundParametersDefault)
{
    // Smith 2's ring defaults to 7 steps, smith 1's to 16.
    panel().select (1);
    processor.setParam ("r2_steg", 12.0f);
    auto& slider = panel().knobs[0].slider;
    // The slider is bound to smith index 1, so the reset has to reach r2_steg and leave r1_steg
    // alone.
    slider.mouseDoubleClick (pointerAt (slider, { 10.0f, 10.0f }));
    EXPECT_EQ (pv (processor.apvts, "r2_steg"), 7.0f);
    EXPECT_EQ (pv (processor.apvts, "r1_steg"), 16.0f);
}

TEST_F (SmedEditorTest, LayoutAtTheEditorsSize)
{
    using R = juce::Rectangle<int>;
    // The first knob row holds six knobs 91 wide and the second holds seven 78 wide, both starting
    // at x 12. That gives 12 + 5 * 91 = 467 for knobs[5] and 12 + 6 * 78 = 480 for knobs[12].
    const std::pair<juce::Component*, R> table[] = {
        { &panel().smithDie, { 538, 10, 24, 24 } },  { &panel().teamBox, { 434, 10, 96, 24 } },
        { &panel().rateBox, { 346, 10, 82, 24 } },   { &panel().knobs[0], { 12, 54, 91, 99 } },
        { &panel().knobs[5], { 467, 54, 91, 99 } },  { &panel().knobs[6], { 12, 153, 78, 99 } },
        { &panel().knobs[12], { 480, 153, 78, 99 } },
    };
    for (const auto& [component, bounds] : table)
        EXPECT_EQ (component->getBounds(), bounds) << bounds.toString();
}

// The arrow a chooser paints is its own arrow colour: a smith's lane colour
// in its row and in the panel bound to it, the accent elsewhere.
TEST_F (SmedEditorTest, ChooserArrowsAreDrawnInTheirOwnColour)
{
    const auto arrowOf = [] (juce::ComboBox& box) {
        const auto image = paintOf (box);
        // The pixel is sampled 14 pixels in from the right edge at mid-height, where the arrow is
        // drawn.
        return image.getPixelAt (box.getWidth() - 14, box.getHeight() / 2);
    };
    for (int smith = 0; smith < 4; ++smith)
    {
        panel().select (smith);
        EXPECT_EQ (arrowOf (panel().rateBox), ArmColours::lane (smith)) << smith;
        EXPECT_EQ (arrowOf (panel().teamBox), ArmColours::lane (smith)) << smith;
        EXPECT_EQ (arrowOf (content().rows[(size_t) smith]->materialBox), ArmColours::lane (smith)) << smith;
        EXPECT_EQ (arrowOf (content().rows[(size_t) smith]->hammerBox), ArmColours::lane (smith)) << smith;
    }
    EXPECT_EQ (arrowOf (content().scaleBox), ArmColours::sodium);
    EXPECT_EQ (arrowOf (content().echoTimeBox), ArmColours::sodium);
}
