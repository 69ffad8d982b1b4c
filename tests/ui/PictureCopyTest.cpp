#include "KeptPicture.h"
#include "PictureCopy.h"
#include "Pixels.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Every channel (alpha too, premultiplied) varies, so each copy and blend
// sees many values; `seed` makes two pictures differ.
juce::Image pattern (juce::Image::PixelFormat format, int w, int h, int seed)
{
    juce::Image image (format, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7 + y + seed), (juce::uint8) (y * 5 + 3 * x),
                                                  (juce::uint8) (x * y + 11 * seed),
                                                  (juce::uint8) ((x + y) % 4 == 0 ? 0 : (x + 2 * y) % 4 == 1 ? 255
                                                                                                       : x * 9 + y * 13)));
    return image;
}

// The target after `draw` ran on a graphics set up by `setUp`.
juce::Image paintOnto (juce::Image::PixelFormat format, const std::function<void (juce::Graphics&)>& setUp,
                       const std::function<void (juce::Graphics&)>& draw)
{
    auto target = pattern (format, 64, 40, 1);
    juce::Graphics g (target);
    setUp (g);
    draw (g);
    return target;
}
} // namespace

// Straight into the image or through JUCE, the picture must leave exactly the
// pixels drawImageAt leaves: both formats onto both, cut by the image's edges,
// moved by an origin, clipped to rectangles with holes, and where the copy
// cannot go straight (a translucent colour, a scale, a clip along a path).
TEST (PictureCopy, LeavesTheSamePixelsAsDrawImageAt)
{
    juce::Path lens;
    lens.addEllipse (5.5f, 3.2f, 40.0f, 30.0f);
    const std::pair<const char*, std::function<void (juce::Graphics&)>> setUps[] {
        { "plain", [] (juce::Graphics&) {} },
        { "origin", [] (juce::Graphics& g) { g.setOrigin (7, -3); } },
        { "clip with holes",
          [] (juce::Graphics& g) {
              g.reduceClipRegion (3, 2, 50, 33);
              g.excludeClipRegion ({ 10, 5, 9, 20 });
              g.excludeClipRegion ({ 30, 0, 2, 40 });
          } },
        { "translucent colour", [] (juce::Graphics& g) { g.setColour (juce::Colours::black.withAlpha (0.6f)); } },
        { "transparent colour", [] (juce::Graphics& g) { g.setColour (juce::Colours::transparentBlack); } },
        { "scaled", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); } },
        { "clip along a path", [lens] (juce::Graphics& g) { g.reduceClipRegion (lens); } },
    };
    struct Place { int x, y; };
    const Place places[] { { 4, 3 }, { -9, -5 }, { 40, 25 }, { 70, 0 } };

    for (const auto pictureFormat : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto targetFormat : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto& [name, setUp] : setUps)
                for (const auto& at : places)
                {
                    const auto picture = pattern (pictureFormat, 37, 21, 5);
                    const auto expected = paintOnto (targetFormat, setUp, [&] (juce::Graphics& g) {
                        g.drawImageAt (picture, at.x, at.y);
                    });
                    const auto actual = paintOnto (targetFormat, setUp, [&] (juce::Graphics& g) {
                        copyPicture (g, picture, at.x, at.y);
                    });
                    const auto what = juce::String (name) + (pictureFormat == juce::Image::RGB ? " RGB" : " ARGB")
                                      + (targetFormat == juce::Image::RGB ? " onto RGB at " : " onto ARGB at ")
                                      + juce::String (at.x) + "," + juce::String (at.y);
                    EXPECT_EQ (differingPixels (expected, actual), 0) << what;
                }
}

// Rows of every length the vector loops split differently: whole blocks,
// blocks and a rest, and rows too short for any block.
TEST (PictureCopy, RowsOfEveryLength)
{
    for (const auto pictureFormat : { juce::Image::RGB, juce::Image::ARGB })
        for (int width = 1; width <= 40; ++width)
        {
            // The picture's last row ends the image: nothing may be read past it.
            const auto picture = pattern (pictureFormat, width, 2, 3);
            const auto untouched = paintOnto (juce::Image::ARGB, [] (juce::Graphics&) {}, [] (juce::Graphics&) {});
            const auto expected = paintOnto (juce::Image::ARGB, [] (juce::Graphics&) {}, [&] (juce::Graphics& g) {
                g.drawImageAt (picture, 3, 5);
            });
            const auto actual = paintOnto (juce::Image::ARGB, [] (juce::Graphics&) {}, [&] (juce::Graphics& g) {
                copyPicture (g, picture, 3, 5);
            });
            EXPECT_EQ (differingPixels (expected, actual), 0) << width;
            EXPECT_GT (differingPixels (untouched, actual), 0) << width;
        }
}

namespace
{
// A disc on a colour, with a small child of its own.
struct Swatch : juce::Component
{
    Swatch()
    {
        child.colour = juce::Colours::seagreen;
        addAndMakeVisible (child);
    }

    void resized() override
    {
        if (auto* c = getChildComponent (0))
            c->setBounds (4, 4, 9, 7);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.fillEllipse (getLocalBounds().toFloat().reduced (3.5f));
    }

    struct Child : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour;
    } child;

    juce::Colour colour;
};

// A swatch on a varied ground, kept as a KeptPicture, by JUCE's own
// buffering, or not at all.
struct Host : juce::Component
{
    enum Kind { kept, buffered, direct };

    explicit Host (Kind kind)
    {
        setSize (50, 40);
        swatch.setBounds (6, 5, 33, 27);
        if (kind == kept)
            keepPicture (swatch);
        else if (kind == buffered)
            swatch.setBufferedToImage (true);
        addAndMakeVisible (swatch);
    }

    void paint (juce::Graphics& g) override
    {
        g.setGradientFill ({ juce::Colours::navy, 0.0f, 0.0f, juce::Colours::orange, 50.0f, 40.0f, false });
        g.fillAll();
    }

    juce::Image snapshot (float scale = 1.0f) { return createComponentSnapshot (getLocalBounds(), true, scale); }

    Swatch swatch;
};

void setColour (Host& host, juce::Colour c, bool repaint)
{
    host.swatch.colour = c;
    host.swatch.setOpaque (c.isOpaque());
    if (repaint)
        host.swatch.repaint();
}
} // namespace

// A kept picture shows what the component painted when last repainted, as
// JUCE's buffering does: translucent, its pixels are the buffering's (which
// blends twice where a direct paint blends once); opaque, as the editor's
// kept controls are, they are the direct paint's. A component that turns
// clear again gets a picture of the clear kind.
TEST (KeptPicture, ShowsWhatTheComponentPaintedWhenLastRepainted)
{
    Host kept (Host::kept), buffered (Host::buffered), direct (Host::direct);
    const auto all = [&] (std::function<void (Host&)> change) {
        for (auto* host : { &kept, &buffered, &direct })
            change (*host);
    };

    all ([] (Host& h) { setColour (h, juce::Colours::crimson.withAlpha (0.5f), true); });
    const auto first = kept.snapshot();
    EXPECT_EQ (differingPixels (first, buffered.snapshot()), 0);

    // Unrepainted, a change stays out of the picture; repainted, it shows.
    all ([] (Host& h) { setColour (h, juce::Colours::gold.withAlpha (0.7f), false); });
    EXPECT_EQ (differingPixels (first, kept.snapshot()), 0);
    all ([] (Host& h) { h.swatch.repaint(); });
    EXPECT_GT (differingPixels (first, kept.snapshot()), 100);
    EXPECT_EQ (differingPixels (kept.snapshot(), buffered.snapshot()), 0);
    EXPECT_EQ (differingPixels (kept.snapshot (2.0f), buffered.snapshot (2.0f)), 0);

    all ([] (Host& h) { setColour (h, juce::Colours::teal, true); });
    EXPECT_EQ (differingPixels (kept.snapshot(), direct.snapshot()), 0);
    // A child's repaint reaches the picture too.
    all ([] (Host& h) {
        h.swatch.child.colour = juce::Colours::hotpink;
        h.swatch.child.repaint();
    });
    EXPECT_EQ (differingPixels (kept.snapshot(), direct.snapshot()), 0);

    Host fresh (Host::kept);
    for (auto* host : { &kept, &fresh })
    {
        host->swatch.child.colour = juce::Colours::hotpink;
        setColour (*host, juce::Colours::teal.withAlpha (0.3f), true);
    }
    EXPECT_EQ (differingPixels (kept.snapshot(), fresh.snapshot()), 0);
}
