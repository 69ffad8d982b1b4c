#pragma once

#include "PictureCopy.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <memory>

// The ring view's pictures: the frame it paints into, and the pictures that
// look the same from one frame to the next, drawn once on the device's pixel
// grid (the view's placement on it, see DeviceGrid) and then copied into
// each frame:
// the backdrop (the panel colour under the view, the glow and the outer
// ring's line), the resting mark of every step, and spark dots by age and
// sub-pixel position. Each picture is drawn by the same calls a direct paint
// makes, on the same pixel grid, so a copy looks like the direct drawing.
// A cached picture is redrawn only when what decides its look changes.
class RingSprites
{
public:
    // The look of a step that is not the lit playhead.
    enum Mark { soundingHit, silentHit, hitOfIdleSmith, restOn, restOff, markKinds };

    // Marks of the rings' steps: a filled dot, a circle outline, a small dot.
    static void fillDot (juce::Graphics&, juce::Point<float> centre, float diameter);
    static void ringDot (juce::Graphics&, juce::Point<float> centre, float diameter, float lineWidth);
    static void drawMark (juce::Graphics&, juce::Point<float> centre, Mark, juce::Colour lane);

    // Fills the view's bounds (width, height) with the panel colour, the glow
    // of colour `glow` round the centre out to 1.1 R and the outer ring's line.
    static void drawBackdrop (juce::Graphics&, int width, int height, juce::Colour glow, juce::Colour ringLine,
                              float ringLineWidth);

    // A spark t of the way through its life, as the view draws it; its size
    // is multiplied by `pixelsPerPoint` for a picture in device pixels.
    static void drawSpark (juce::Graphics&, juce::Point<float> centre, float t, float pixelsPerPoint = 1.0f);

    // Where the view lies on the device's pixels: the pictures are drawn for
    // this placement of the view's bounds, and a new one drops them all.
    void place (const DeviceGrid::Placement&);
    const DeviceGrid::Placement& placement() const { return where; }
    // View pixels to frame pixels.
    juce::AffineTransform toFrame() const { return where.toPicture(); }

    // The opaque picture of the whole view to draw one frame into, kept
    // between frames. Where the view covers its edge pixels only in part they
    // are the backdrop's fill all the same: the view lies on the ring panel,
    // whose fill is that colour, so a direct paint leaves them so too.
    juce::Image& frame();

    // The pictures below are drawn straight into the frame.
    void backdrop (int width, int height, juce::Colour glow, juce::Colour ringLine, float ringLineWidth);
    // The resting mark of ring `ring`'s step `step`, centred on p (view
    // pixels); a step that moves gets its pictures drawn anew.
    void mark (int ring, int step, juce::Point<float> p, Mark, juce::Colour lane);
    void spark (juce::Point<float> p, float t);

    // Shapes kept as edge tables over the frame while they stay the same:
    // an inner ring's line (a circle outlined as Graphics::drawEllipse does)
    // and a ring's closed hit polygon through `count` points.
    const juce::EdgeTable& ringLine (int ring, juce::Rectangle<float> circle, float lineWidth);
    const juce::EdgeTable& polygon (int ring, const juce::Point<float>* points, int count);
    // The stroke of width `width` along a ring's hit path through `count`
    // points, closed from three on: as a flash fades its width steps through
    // a dozen values, each kept until the ring's hits change.
    const juce::EdgeTable& stroke (int ring, const juce::Point<float>* points, int count, float width);

private:
    // Copies a picture whose top left corner lies on frame pixel (x, y).
    void blit (const juce::Image&, int x, int y);
    void dropPictures();

    static constexpr int ageSteps = 64;    // spark ages told apart
    static constexpr int subPixels = 4;    // spark positions per device pixel and axis

    struct Sprite
    {
        juce::Image image;
        int x = 0, y = 0;        // device pixel of its top left corner
        juce::Point<float> at;   // the centre it was drawn for, in view pixels
    };

    DeviceGrid::Placement where;

    juce::Image frameImage;

    juce::Image backdropImage;
    int backdropWidth = 0, backdropHeight = 0;
    juce::Colour backdropGlow, backdropLine;
    float backdropLineWidth = 0.0f;

    std::array<std::array<std::array<Sprite, markKinds>, 16>, 4> marks;

    std::array<juce::Image, (ageSteps + 1) * subPixels * subPixels> sparks;

    struct RingLine
    {
        std::unique_ptr<juce::EdgeTable> table;
        juce::Rectangle<float> circle;
        float width = 0.0f;
    };
    struct Polygon
    {
        std::unique_ptr<juce::EdgeTable> table;
        std::array<juce::Point<float>, 16> points;
        int count = 0;
    };
    std::array<RingLine, 4> ringLines;
    std::array<Polygon, 4> polygons;

    static constexpr int strokeWidths = 16;
    struct Stroke
    {
        std::unique_ptr<juce::EdgeTable> table;
        float width = 0.0f;
    };
    struct Strokes
    {
        std::array<juce::Point<float>, 16> points;
        int count = 0;
        int next = 0; // the entry replaced next
        std::array<Stroke, strokeWidths> widths;
    };
    std::array<Strokes, 4> strokes;
};
