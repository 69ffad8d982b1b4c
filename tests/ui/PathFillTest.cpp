/*
 * Checks that the fast RGB drawing in PathFill.h leaves exactly the pixels JUCE's Graphics leaves.
 * Each case paints one fresh backdrop through juce::Graphics and an identical one through
 * fillPathRGB or blendImageRGB, then counts differing pixels. A second count against an untouched
 * backdrop makes sure the case really drew something, since two unchanged images would also match.
 */
#include "PathFill.h"
#include "Pixels.h"

#include <gtest/gtest.h>

namespace
{
// A backdrop with every channel varying, so each blend sees many values.
juce::Image backdrop (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    // Each channel is an int cast to uint8, so it wraps modulo 256: at (40, 0) red is 280, stored
    // as 24. This gives varied values across the whole image.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7 + y), (juce::uint8) (y * 5 + 3 * x),
                                                  (juce::uint8) (x * y + 11)));
    return image;
}

} // namespace

// The fast fill must leave exactly the pixels JUCE's renderer leaves: long
// runs (the vector loop), short runs and edge pixels, opaque and translucent
// colours, even-odd rings, a scaling transform and shapes cut by the image.
TEST (PathFill, MatchesTheRenderersFillPixelForPixel)
{
    juce::Path polygon;
    polygon.startNewSubPath (3.3f, 140.0f);
    polygon.lineTo (150.6f, 8.2f);
    polygon.lineTo (230.1f, 97.5f);
    polygon.lineTo (120.0f, 151.7f);
    polygon.closeSubPath();

    juce::Path ring;
    ring.addEllipse (20.5f, 14.2f, 121.0f, 121.0f);
    ring.addEllipse (22.1f, 15.8f, 117.8f, 117.8f);
    // Even-odd filling makes the inner ellipse cut a hole. What is left is a ring about 1.6 pixels
    // wide (20.5 to 22.1 on the left, 139.9 to 141.5 on the right), made only of short runs and
    // edge pixels.
    ring.setUsingNonZeroWinding (false);

    juce::Path stroke;
    // The outline of the polygon's 2.4-pixel stroke, another shape of thin, many-edged runs.
    juce::PathStrokeType (2.4f).createStrokedPath (stroke, polygon);

    juce::Path offImage;
    // Spans x from -40 to 80 and y from 100 to 220 on a 240 x 160 image, so the left and bottom
    // edges cut it.
    offImage.addEllipse (-40.0f, 100.0f, 120.0f, 120.0f);

    struct Case { const char* name; const juce::Path* path; juce::Colour colour; float scale; };
    const Case cases[] {
        { "translucent polygon", &polygon, juce::Colour (0x2ee5482d), 1.0f },
        { "faint polygon", &polygon, juce::Colour (0x05ffe2a8), 1.0f },
        { "opaque polygon", &polygon, juce::Colour (0xff8fa3ad), 1.0f },
        { "ring line", &ring, juce::Colour (0x803b312d), 1.0f },
        { "stroke", &stroke, juce::Colour (0xd9ffa53d), 1.0f },
        { "scaled polygon", &polygon, juce::Colour (0x40e5482d), 1.5f },
        { "cut by the image", &offImage, juce::Colour (0x99ffffff), 1.0f },
    };
    for (const auto& c : cases)
    {
        // At 1.5 the polygon reaches x 345 and y 227.5, so the image's right and bottom edges cut
        // it too.
        const auto transform = juce::AffineTransform::scale (c.scale);
        auto expected = backdrop (240, 160);
        {
            // Kept in its own block so the context is gone before the pixels are compared.
            juce::Graphics g (expected);
            g.addTransform (transform);
            g.setColour (c.colour);
            g.fillPath (*c.path);
        }
        auto actual = backdrop (240, 160);
        fillPathRGB (actual, *c.path, transform, c.colour);
        EXPECT_EQ (differingPixels (expected, actual), 0) << c.name;
        EXPECT_GT (differingPixels (backdrop (240, 160), actual), 100) << c.name << " drew nothing";
    }
}

// fillPathRGB must not touch an ARGB image, and it must draw nothing for an empty path or a fully
// transparent colour.
TEST (PathFill, LeavesOtherFormatsAndEmptyPathsAlone)
{
    juce::Path square;
    square.addRectangle (2.0f, 2.0f, 20.0f, 20.0f);

    juce::Image argb (juce::Image::ARGB, 30, 30, true);
    fillPathRGB (argb, square, {}, juce::Colours::red);
    // (10, 10) lies inside the square, yet the cleared ARGB image stays transparent black.
    EXPECT_EQ (argb.getPixelAt (10, 10), juce::Colour (0x00000000));

    auto rgb = backdrop (30, 30);
    fillPathRGB (rgb, juce::Path(), {}, juce::Colours::red);
    fillPathRGB (rgb, square, {}, juce::Colours::transparentBlack);
    EXPECT_EQ (differingPixels (rgb, backdrop (30, 30)), 0);
}

TEST (PathFill, PicturesBlendAsTheRendererDrawsThem)
{
    // Translucent ARGB pictures, narrow (blended pixel by pixel) and wide
    // (the vector rows), and an opaque RGB one, inside the image and hanging
    // over each of its edges.
    auto translucent = [] (int w, int h) {
        // A cleared ARGB sprite with a translucent ellipse and a fainter stripe over rows 4 to 6,
        // so alpha varies across it.
        juce::Image sprite (juce::Image::ARGB, w, h, true);
        juce::Graphics g (sprite);
        g.setColour (juce::Colour (0xb0ffa53d));
        g.fillEllipse (1.3f, 0.6f, (float) w - 2.8f, (float) h - 1.9f);
        g.setColour (juce::Colour (0x40e2d9d2));
        g.fillRect (0, 4, w, 3);
        return sprite;
    };
    const auto sprite = translucent (13, 11), wide = translucent (71, 11);
    const auto solid = backdrop (9, 7);
    for (const juce::Image* picture : std::initializer_list<const juce::Image*> { &sprite, &wide, &solid })
    {
        // The first place lies fully inside. The other two hang over the top-left and bottom-right
        // corners: a 13 x 11 sprite at (234, 155) reaches x 246 and y 165.
        for (const auto& at : { juce::Point<int> (20, 15), juce::Point<int> (-4, -3), juce::Point<int> (234, 155) })
        {
            auto expected = backdrop (240, 160);
            {
                juce::Graphics g (expected);
                g.drawImageAt (*picture, at.x, at.y);
            }
            auto actual = backdrop (240, 160);
            blendImageRGB (actual, *picture, at.x, at.y);
            EXPECT_EQ (differingPixels (expected, actual), 0) << at.toString();
            EXPECT_GT (differingPixels (backdrop (240, 160), actual), 5) << at.toString();
        }
    }
}
