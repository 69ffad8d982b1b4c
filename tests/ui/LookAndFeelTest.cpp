/*
 * Tests the look and feel, colours, knob and panel drawing by rendering into small images and
 * sampling pixels. KnobPicture draws a rotary slider through ArmLnF and reads the arc colour at a
 * given angle, so arc placement, direction and muting can be checked. The drawPanel and
 * fillRoundedBox tests paint each helper and the whole rounded shapes it must match into twin
 * images, then require zero differing pixels. The Knob tests check slider height and how a
 * background colour makes the knob opaque.
 */
#include "ArmColours.h"
#include "ArmLnF.h"
#include "Knob.h"
#include "Panel.h"
#include "Pixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Each channel may differ by at most 2, to allow for antialiasing on the sampled arc pixels.
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
           && std::abs (a.getBlue() - b.getBlue()) <= 2 && std::abs (a.getAlpha() - b.getAlpha()) <= 2;
}

::testing::AssertionResult isColour (juce::Colour actual, juce::Colour expected)
{
    if (near (actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}

// A 100 x 100 knob: its arc runs at radius 43.68 around (50, 50).
struct KnobPicture
{
    ArmLnF lnf;
    juce::Slider slider;
    juce::Image image { juce::Image::ARGB, 100, 100, true };

    KnobPicture (double min, double max)
    {
        slider.setRange (min, max);
        slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::lime);
    }

    void draw (float pos)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        // The arc runs from 1.25 pi to 2.75 pi, which is 1.5 pi of sweep, so a position p ends at
        // 1.25 pi + 1.5 pi p; for example, 0.75 gives 2.375 pi and 0.5 gives 2.0 pi, straight up.
        lnf.drawRotarySlider (g, 0, 0, 100, 100, pos, 1.25f * pi, 2.75f * pi, slider);
    }

    // The arc's colour at an angle measured clockwise from twelve o'clock.
    juce::Colour arcAt (float turnsOfPi) const
    {
        const float a = turnsOfPi * pi;
        const float r = (96.0f - 96.0f * 0.09f) * 0.5f;
        // Angles are measured clockwise from twelve o'clock, so sin gives x and minus cos gives y;
        // at 2.0 pi the sample is (50, 50 - 43.68), which rounds to (50, 6).
        return image.getPixelAt (juce::roundToInt (50.0f + std::sin (a) * r),
                                 juce::roundToInt (50.0f - std::cos (a) * r));
    }
};
}

TEST (ArmLnF, BipolarArcGrowsFromTwelveOClockUnipolarFromTheStart)
{
    KnobPicture bipolar (-1.0, 1.0);
    bipolar.draw (0.75f); // value arc from 2.0 pi to 2.375 pi
    EXPECT_TRUE (isColour (bipolar.arcAt (2.2f), juce::Colours::lime));
    // 1.6 pi lies before twelve and 2.6 pi lies past the value's end at 2.375 pi, so both show the
    // track colour.
    EXPECT_TRUE (isColour (bipolar.arcAt (1.6f), ArmColours::line));
    EXPECT_TRUE (isColour (bipolar.arcAt (2.6f), ArmColours::line));
    bipolar.draw (0.25f); // from 1.625 pi back to 2.0 pi
    EXPECT_TRUE (isColour (bipolar.arcAt (1.8f), juce::Colours::lime));
    EXPECT_TRUE (isColour (bipolar.arcAt (1.4f), ArmColours::line));
    EXPECT_TRUE (isColour (bipolar.arcAt (2.2f), ArmColours::line));

    KnobPicture unipolar (0.0, 1.0);
    unipolar.draw (0.75f);
    // The unipolar arc starts at 1.25 pi, so 1.4 pi is already filled, while 2.6 pi, past 2.375
    // pi, is not.
    EXPECT_TRUE (isColour (unipolar.arcAt (1.4f), juce::Colours::lime));
    EXPECT_TRUE (isColour (unipolar.arcAt (2.2f), juce::Colours::lime));
    EXPECT_TRUE (isColour (unipolar.arcAt (2.6f), ArmColours::line));
}

TEST (ArmLnF, DisabledKnobDrawsItsArcMuted)
{
    KnobPicture knob (0.0, 1.0);
    knob.slider.setEnabled (false);
    // At position 1 the arc spans its full sweep, so both samples fall on it and both must use the
    // muted colour.
    knob.draw (1.0f);
    EXPECT_TRUE (isColour (knob.arcAt (1.5f), ArmColours::muted));
    EXPECT_TRUE (isColour (knob.arcAt (2.5f), ArmColours::muted));
}

TEST (ArmLnF, EmptyRotaryAreaDrawsNoArc)
{
    KnobPicture knob (0.0, 1.0);
    knob.image.clear (knob.image.getBounds());
    juce::Graphics g (knob.image);
    // A zero-sized area at (50, 50) must draw nothing, so every sampled arc point stays fully
    // transparent.
    knob.lnf.drawRotarySlider (g, 50, 50, 0, 0, 0.5f, 1.25f * pi, 2.75f * pi, knob.slider);
    for (const float a : { 1.5f, 2.0f, 2.5f })
        EXPECT_EQ (knob.arcAt (a).getAlpha(), 0) << a;
}

TEST (ArmLnF, ToggledOnButtonIsFilledAndOutlinedInTheOnColour)
{
    ArmLnF lnf;
    juce::TextButton button;
    button.setLookAndFeel (&lnf);
    button.setSize (60, 30);
    juce::Image image (juce::Image::ARGB, 60, 30, true);
    auto draw = [&] (bool on, bool highlighted) {
        button.setToggleState (on, juce::dontSendNotification);
        image.clear (image.getBounds());
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, ArmColours::raised, highlighted, false);
    };

    draw (true, false);
    EXPECT_TRUE (isColour (image.getPixelAt (30, 15), ArmColours::sodium));
    // The pixel at (0, 15) lies on the left edge, where the outline is drawn, so it tests the
    // outline while (30, 15) tests the fill.
    EXPECT_TRUE (isColour (image.getPixelAt (0, 15), ArmColours::sodium));

    draw (false, false);
    EXPECT_TRUE (isColour (image.getPixelAt (30, 15), ArmColours::raised));
    EXPECT_TRUE (isColour (image.getPixelAt (0, 15), ArmColours::line2));

    draw (false, true); // hover: a brighter fill and an accent outline
    EXPECT_TRUE (isColour (image.getPixelAt (30, 15), ArmColours::raised.brighter (0.06f)));
    // The outline is checked only for a red channel above 0x80, not for an exact colour.
    EXPECT_GT (image.getPixelAt (0, 15).getRed(), 0x80);
    button.setLookAndFeel (nullptr);
}

TEST (ArmColours, LaneClampsTheSmith)
{
    const std::pair<int, juce::Colour> cases[] = {
        { -1, ArmColours::sodium }, { 0, ArmColours::sodium }, { 1, ArmColours::cold },
        { 2, ArmColours::concrete }, { 3, ArmColours::steel }, { 7, ArmColours::steel },
    };
    for (const auto& [smith, colour] : cases)
        EXPECT_EQ (ArmColours::lane (smith), colour) << smith;
}

TEST (DrawPanel, EmptyTitleDrawsOnlyTheFrame)
{
    auto titleRowIsPlain = [] (const juce::String& title) {
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            drawPanel (g, { 0, 0, 200, 100 }, title, "makron och rum");
        }
        // The title row covers y 8 to 23 and x 12 to 187; every pixel there must be exactly the
        // panel colour, and the frame must still show at the left edge.
        for (int y = 8; y < 24; ++y)
            for (int x = 12; x < 188; ++x)
                if (image.getPixelAt (x, y) != ArmColours::panel)
                    return false;
        return isColour (image.getPixelAt (0, 50), ArmColours::line).operator bool();
    };
    EXPECT_TRUE (titleRowIsPlain (""));
    EXPECT_FALSE (titleRowIsPlain ("SMEDJAN"));
}

TEST (Knob, ShortKnobLeavesItsSliderNoHeight)
{
    Knob knob;
    knob.setBounds (0, 0, 60, 20);
    // The slider gets the knob's height minus 26 (122 gives 96), and a 20 pixel knob clamps to
    // zero height instead of going negative.
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 0, 60, 0));
    knob.setBounds (0, 0, 78, 122);
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 0, 78, 96));
}

TEST (DrawPanel, FrameMatchesTheWholeRoundedPaths)
{
    // The frame is filled in rectangles with only its corners drawn as
    // paths: pixel for pixel it must be the rounded fill and outline, at any
    // size, also one too small to split, and over a clip with holes. (A
    // frame cut by the picture's edge is not compared: there the whole path
    // leaves its last pixel a shade lighter, the rectangles do not.)
    const juce::Rectangle<int> areas[] { { 3, 5, 170, 90 }, { 0, 0, 190, 110 }, { 10, 7, 15, 40 }, { 40, 30, 9, 9 } };
    for (const auto& area : areas)
    {
        for (const bool holes : { false, true })
        {
            auto paint = [&area, holes] (bool whole) {
                juce::Image image (juce::Image::ARGB, 200, 120, true);
                juce::Graphics g (image);
                g.fillAll (ArmColours::ground);
                if (holes)
                    g.excludeClipRegion ({ 50, 20, 30, 60 });
                if (whole)
                {
                    g.setColour (ArmColours::panel);
                    g.fillRoundedRectangle (area.toFloat(), 6.0f);
                    g.setColour (ArmColours::line);
                    // The outline is inset by half a pixel and shrunk by one, so its 1 pixel
                    // stroke sits on pixel centres inside the area.
                    g.drawRoundedRectangle ({ (float) area.getX() + 0.5f, (float) area.getY() + 0.5f,
                                              (float) area.getWidth() - 1.0f, (float) area.getHeight() - 1.0f },
                                            6.0f, 1.0f);
                }
                else
                {
                    drawPanel (g, area, {}, {});
                }
                return image;
            };
            const auto expected = paint (true), actual = paint (false);
            EXPECT_EQ (differingPixels (expected, actual), 0) << area.toString() << (holes ? " with holes" : "");
        }
    }
}

TEST (Knob, BackgroundMakesItOpaqueOnItsSurface)
{
    Knob plain, onPanel;
    onPanel.setBackground (ArmColours::panel);
    for (auto* knob : { &plain, &onPanel })
        knob->setBounds (0, 0, 78, 122);
    // Without a background the knob is not opaque, and its untouched corner stays transparent.
    EXPECT_FALSE (plain.isOpaque());
    EXPECT_TRUE (onPanel.isOpaque());
    EXPECT_EQ (onPanel.getBackground(), ArmColours::panel);

    // The corner lies outside the dial and the texts.
    const auto plainPicture = plain.createComponentSnapshot (plain.getLocalBounds());
    const auto panelPicture = onPanel.createComponentSnapshot (onPanel.getLocalBounds());
    EXPECT_EQ (plainPicture.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (panelPicture.getPixelAt (1, 1), ArmColours::panel);
    // Both the top-left and bottom-left corners must show the panel colour, so the background
    // covers the knob's whole height.
    EXPECT_EQ (panelPicture.getPixelAt (1, 120), ArmColours::panel);
}

TEST (DrawPanel, RoundedBoxMatchesTheWholeRoundedFill)
{
    // The second area is only 9 pixels wide with a radius of 5, and the first overlaps the
    // excluded square at (60, 40).
    const juce::Rectangle<int> areas[] { { 12, 9, 130, 104 }, { 40, 30, 9, 30 } };
    for (const auto& area : areas)
    {
        auto paint = [&area] (bool whole) {
            juce::Image image (juce::Image::ARGB, 200, 120, true);
            juce::Graphics g (image);
            g.fillAll (ArmColours::panel);
            g.excludeClipRegion ({ 60, 40, 20, 20 });
            if (whole)
            {
                g.setColour (ArmColours::raised);
                g.fillRoundedRectangle (area.toFloat(), 5.0f);
            }
            else
            {
                fillRoundedBox (g, area, 5.0f, ArmColours::raised);
            }
            return image;
        };
        const auto expected = paint (true), actual = paint (false);
        EXPECT_EQ (differingPixels (expected, actual), 0) << area.toString();
    }
}
