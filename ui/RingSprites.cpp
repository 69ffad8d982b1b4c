/*
 * Caches the ring view's drawing in frame pixels, the device pixels of the current placement, so a
 * frame is mostly copies of pictures drawn before. place() takes the placement and invalidates
 * every cache when it changes. frame() makes the RGB frame on demand, and backdrop, mark and spark
 * blend cached pictures onto it at whole-pixel corners. ringLine, polygon and stroke return edge
 * tables in frame pixels, each rebuilt only when the inputs it was built from change.
 */
#include "RingSprites.h"

#include "ArmColours.h"
#include "PathFill.h"
#include "RingView.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each channel a sixth of the way towards white.
juce::Colour paler (juce::Colour c)
{
    // Integer arithmetic: 0 becomes 255 - 1275 / 6 = 43, and 255 stays 255; alpha is kept.
    auto up = [] (juce::uint8 x) { return (juce::uint8) (255 - (255 - x) * 5 / 6); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

// A transparent picture of side 2 × half + 1 frame pixels whose centre pixel
// is the one `at` falls in; returns the graphics drawing into it in view
// pixels, so the picture's pixel grid is the frame's.
struct SpriteCanvas
{
    // x and y receive the frame pixel of the picture's top left, so `at` falls in picture pixel
    // (half, half); half 3 gives a 7 by 7 picture.
    SpriteCanvas (juce::Image& image, int& x, int& y, juce::Point<float> at, int half,
                  const juce::AffineTransform& toFrame)
    {
        const auto d = at.transformedBy (toFrame);
        x = (int) std::floor (d.x) - half;
        y = (int) std::floor (d.y) - half;
        image = juce::Image (juce::Image::ARGB, 2 * half + 1, 2 * half + 1, true);
        g = std::make_unique<juce::Graphics> (image);
        g->addTransform (toFrame.translated ((float) -x, (float) -y));
    }

    std::unique_ptr<juce::Graphics> g;
};

// The points joined by straight lines, closed back to the first if asked.
juce::Path polygonPath (const juce::Point<float>* points, int count, bool closed)
{
    juce::Path path;
    for (int k = 0; k < count; ++k)
    {
        if (k == 0)
            path.startNewSubPath (points[k]);
        else
            path.lineTo (points[k]);
    }
    if (closed)
        path.closeSubPath();
    return path;
}
} // namespace

void RingSprites::fillDot (juce::Graphics& g, juce::Point<float> p, float diameter)
{
    g.fillEllipse (p.x - diameter * 0.5f, p.y - diameter * 0.5f, diameter, diameter);
}

void RingSprites::ringDot (juce::Graphics& g, juce::Point<float> p, float diameter, float lineWidth)
{
    g.drawEllipse (p.x - diameter * 0.5f, p.y - diameter * 0.5f, diameter, diameter, lineWidth);
}

void RingSprites::drawMark (juce::Graphics& g, juce::Point<float> p, Mark kind, juce::Colour lane)
{
    switch (kind)
    {
        case soundingHit:    g.setColour (lane); fillDot (g, p, 9.0f); break;
        case silentHit:      g.setColour (lane.withAlpha (0.6f)); ringDot (g, p, 9.0f, 1.2f); break;
        case hitOfIdleSmith: g.setColour (lane.withAlpha (0.25f)); ringDot (g, p, 9.0f, 1.2f); break;
        case restOn:         g.setColour (paler (ArmColours::line2)); fillDot (g, p, 3.0f); break;
        case restOff:        g.setColour (paler (ArmColours::line2).withAlpha (0.4f)); fillDot (g, p, 3.0f); break;
        case markKinds:      break;
    }
}

void RingSprites::drawBackdrop (juce::Graphics& g, int width, int height, juce::Colour glow,
                                juce::Colour ringLine, float ringLineWidth)
{
    // The view lies inside the ring panel's fill.
    g.fillAll (ArmColours::panel);
    const juce::Point<float> c ((float) width * 0.5f, (float) height * 0.5f);
    // R leaves 26 units between the ring and the view's shorter side; with no room left only the
    // panel fill is drawn.
    const float R = (float) juce::jmin (width, height) * 0.5f - 26.0f;
    if (R <= 0.0f)
        return;
    juce::ColourGradient halo (glow, c.x, c.y, ArmColours::ground.withAlpha (0.0f), c.x + 1.1f * R, c.y, true);
    g.setGradientFill (halo);
    g.fillEllipse (c.x - 1.15f * R, c.y - 1.15f * R, 2.3f * R, 2.3f * R);
    g.setColour (ringLine);
    g.drawEllipse (c.x - R, c.y - R, 2.0f * R, 2.0f * R, ringLineWidth);
}

void RingSprites::drawSpark (juce::Graphics& g, juce::Point<float> p, float t, float pixelsPerPoint)
{
    // As t runs from 0 to 1 the spark cools and its diameter shrinks from 2.6 to 1.04 points; the
    // clamp keeps alpha valid for t outside that range.
    const float v = 1.0f - t;
    g.setColour (heatColour (v).withAlpha (juce::jlimit (0.0f, 1.0f, v)));
    fillDot (g, p, 2.6f * (1.0f - 0.6f * t) * pixelsPerPoint);
}

void RingSprites::place (const DeviceGrid::Placement& placement)
{
    // An unchanged placement keeps every cache; any change puts every picture and table on the
    // wrong grid, so all go.
    if (placement == where)
        return;
    where = placement;
    dropPictures();
}

void RingSprites::dropPictures()
{
    frameImage = {};
    for (auto& line : ringLines)
        line.table.reset();
    for (auto& shape : polygons)
        shape.table.reset();
    // A count of -1 matches no clamped count, so the next stroke call for that ring rebuilds.
    for (auto& ring : strokes)
        ring.count = -1;
    backdropImage = {};
    for (auto& ring : marks)
        for (auto& step : ring)
            for (auto& sprite : step)
                sprite.image = {};
    for (auto& image : sparks)
        image = {};
}

juce::Image& RingSprites::frame()
{
    // Made as opaque RGB and not cleared; backdrop blits an opaque picture of the same size at (0,
    // 0) over it.
    if (! frameImage.isValid())
        frameImage = juce::Image (juce::Image::RGB, where.width, where.height, false);
    return frameImage;
}

void RingSprites::blit (const juce::Image& image, int x, int y)
{
    blendImageRGB (frameImage, image, x, y);
}

void RingSprites::backdrop (int width, int height, juce::Colour glow, juce::Colour ringLine, float ringLineWidth)
{
    // width and height are the view's size in units and only key the cache; the picture itself is
    // always the placement's size in pixels.
    if (! backdropImage.isValid() || width != backdropWidth || height != backdropHeight || glow != backdropGlow
        || ringLine != backdropLine || ringLineWidth != backdropLineWidth)
    {
        backdropWidth = width;
        backdropHeight = height;
        backdropGlow = glow;
        backdropLine = ringLine;
        backdropLineWidth = ringLineWidth;
        backdropImage = juce::Image (juce::Image::RGB, where.width, where.height, false);
        juce::Graphics canvas (backdropImage);
        canvas.addTransform (toFrame());
        drawBackdrop (canvas, width, height, glow, ringLine, ringLineWidth);
    }
    frame();
    blit (backdropImage, 0, 0);
}

void RingSprites::mark (int ring, int step, juce::Point<float> p, Mark kind, juce::Colour lane)
{
    if (ring < 0 || ring >= (int) marks.size() || step < 0 || step >= 16 || kind < 0 || kind >= markKinds)
        return;
    auto& sprite = marks[(size_t) ring][(size_t) step][(size_t) kind];
    // One picture per ring, step and kind, redrawn when its point moves; at scale 2 half is ceil
    // (10.2) + 1 = 12, a 25 by 25 picture.
    if (! sprite.image.isValid() || sprite.at != p)
    {
        // An outline of 9 with its 1.2 line reaches 5.1 from the centre.
        const SpriteCanvas canvas (sprite.image, sprite.x, sprite.y, p, (int) std::ceil (5.1f * where.scale) + 1,
                                   toFrame());
        drawMark (*canvas.g, p, kind, lane);
        sprite.at = p;
    }
    blit (sprite.image, sprite.x, sprite.y);
}

void RingSprites::spark (juce::Point<float> p, float t)
{
    // An age outside 0 to 1, or not a number, is drawn straight onto the frame and not cached.
    if (! (t >= 0.0f && t <= 1.0f))
    {
        juce::Graphics g (frame());
        g.addTransform (toFrame());
        drawSpark (g, p, t);
        return;
    }
    // Age and position are rounded to steps far below what one frame moves a
    // spark; a spark at most 2.6 across fits 1.3 + 1 device pixels round its
    // centre's pixel.
    const int age = juce::roundToInt (t * (float) ageSteps);
    const auto d = p.transformedBy (toFrame());
    // Positions are quantised in frame pixels: px is the whole pixel and fx the step within it,
    // floored so negatives work; with four steps per pixel, x = -0.3 gives qx = -1, px = -1, fx =
    // 3.
    const float qx = std::round (d.x * (float) subPixels);
    const float qy = std::round (d.y * (float) subPixels);
    if (! (std::abs (qx) < 1.0e8f && std::abs (qy) < 1.0e8f))
        return; // far off the view, or not a number
    const int px = (int) std::floor (qx / (float) subPixels), py = (int) std::floor (qy / (float) subPixels);
    const int fx = (int) qx - px * subPixels, fy = (int) qy - py * subPixels;
    const int half = (int) std::ceil (1.3f * where.scale) + 1;
    const int x = px - half, y = py - half;

    // One picture per age and sub-pixel step serves every spark; the whole-pixel part of the
    // position goes into x and y only.
    auto& image = sparks[(size_t) ((age * subPixels + fy) * subPixels + fx)];
    if (! image.isValid())
    {
        // Drawn as a spark whose centre lies fx/4, fy/4 into pixel (half, half).
        const juce::Point<float> at ((float) half + (float) fx / subPixels, (float) half + (float) fy / subPixels);
        image = juce::Image (juce::Image::ARGB, 2 * half + 1, 2 * half + 1, true);
        juce::Graphics canvas (image);
        // Drawn without a transform, straight in picture pixels, so the size is scaled by passing
        // the placement's scale.
        drawSpark (canvas, at, (float) age / (float) ageSteps, where.scale);
    }
    blit (image, x, y);
}

// A band of lineWidth centred on the circle's edge, as an edge table over the frame in frame
// pixels, one per ring with the index clamped to 0 to 3.
const juce::EdgeTable& RingSprites::ringLine (int ring, juce::Rectangle<float> circle, float lineWidth)
{
    auto& line = ringLines[(size_t) juce::jlimit (0, 3, ring)];
    if (line.table == nullptr || line.circle != circle || line.width != lineWidth)
    {
        juce::Path outline;
        outline.addEllipse (circle.expanded (lineWidth * 0.5f));
        outline.addEllipse (circle.reduced (lineWidth * 0.5f));
        // Both ellipses wind the same way, so non-zero winding would fill the inner disc too;
        // even-odd leaves only the band between them.
        outline.setUsingNonZeroWinding (false);
        line.table = std::make_unique<juce::EdgeTable> (frame().getBounds(), outline, toFrame());
        line.circle = circle;
        line.width = lineWidth;
    }
    return *line.table;
}

const juce::EdgeTable& RingSprites::polygon (int ring, const juce::Point<float>* points, int count)
{
    auto& shape = polygons[(size_t) juce::jlimit (0, 3, ring)];
    // count is clamped to the stored points' capacity, and the stored copy is compared point by
    // point.
    count = juce::jlimit (0, (int) shape.points.size(), count);
    if (shape.table == nullptr || shape.count != count || ! std::equal (points, points + count, shape.points.begin()))
    {
        const auto path = polygonPath (points, count, true);
        shape.table = std::make_unique<juce::EdgeTable> (frame().getBounds(), path, toFrame());
        std::copy (points, points + count, shape.points.begin());
        shape.count = count;
    }
    return *shape.table;
}

// Per ring, tables for up to strokeWidths widths of the same points, replaced in turn; new points
// drop them all.
const juce::EdgeTable& RingSprites::stroke (int ring, const juce::Point<float>* points, int count, float width)
{
    auto& cache = strokes[(size_t) juce::jlimit (0, 3, ring)];
    count = juce::jlimit (0, (int) cache.points.size(), count);
    if (cache.count != count || ! std::equal (points, points + count, cache.points.begin()))
    {
        std::copy (points, points + count, cache.points.begin());
        cache.count = count;
        for (auto& entry : cache.widths)
            entry.table.reset();
    }
    for (const auto& entry : cache.widths)
        if (entry.table != nullptr && entry.width == width)
            return *entry.table;

    // As Graphics::strokePath outlines a path before filling it.
    const auto path = polygonPath (points, count, count >= 3);
    juce::Path outline;
    // The scale goes in as extra accuracy, so the outline's curves are flattened finely enough for
    // device pixels.
    juce::PathStrokeType (width).createStrokedPath (outline, path, {}, where.scale);
    auto& entry = cache.widths[(size_t) cache.next];
    cache.next = (cache.next + 1) % strokeWidths;
    entry.table = std::make_unique<juce::EdgeTable> (frame().getBounds(), outline, toFrame());
    entry.width = width;
    return *entry.table;
}
