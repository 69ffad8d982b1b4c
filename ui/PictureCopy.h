#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// Draws a picture with its top left corner at (x, y): the same pixels as
// Graphics::drawImageAt, at a fraction of the cost where the editor's frames
// spend it. JUCE converts an RGB picture into the window's ARGB image one
// pixel at a time (some thirteen instructions each). When the graphics render
// in software onto an ARGB or RGB image, through a whole-pixel offset, a clip
// of rectangles and an opaque colour (as a window's repaint and a component
// snapshot do), the rows are written straight into that image instead, by
// loops the compiler vectorises: an RGB picture is copied, an ARGB one
// blended as JUCE blends it. Anything else is left to drawImageAt.
void copyPicture (juce::Graphics&, const juce::Image& picture, int x, int y);

// Where the device's pixels lie under a graphics context that renders in
// software: the context's point (0, 0) falls on device position `origin`, and
// one unit spans `scale` device pixels across and down. Pictures kept between
// paints are drawn on this grid, so that copying one back moves whole pixels
// and resamples nothing, at any scale and any position.
struct DeviceGrid
{
    float scale = 1.0f;
    juce::Point<float> origin;

    // An area of the context's units as device pixels: the pixel its top left
    // corner falls in, the fraction of a pixel it lies inside that pixel, and
    // the pixels it touches across and down.
    struct Placement
    {
        juce::Point<int> at;
        juce::Point<float> offset;
        int width = 0, height = 0;
        float scale = 1.0f;
        // Whether the area covers its pixels exactly, edges and all, so that
        // an opaque picture of it needs no alpha.
        bool whole = true;

        // The transform from the area's own units (its top left corner at
        // (0, 0)) to the pixels of a picture placed here.
        juce::AffineTransform toPicture() const { return juce::AffineTransform::scale (scale).translated (offset); }
        bool operator== (const Placement&) const;
        bool operator!= (const Placement& other) const { return ! operator== (other); }
    };
    Placement place (juce::Rectangle<int> area) const;
};

// The context's grid; none where it turns or skews or does not render in
// software, and callers then draw directly.
std::optional<DeviceGrid> deviceGrid (juce::Graphics&);

// Draws a picture of device pixels with its top left corner on device pixel
// `at`, through the context's clip and opacity but not its transform: the
// pixels drawImageAt leaves on an unscaled context, by copyPicture's path.
// Only for a context deviceGrid answers for.
void copyDevicePicture (juce::Graphics&, const juce::Image& picture, juce::Point<int> at);
