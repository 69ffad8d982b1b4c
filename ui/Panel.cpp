#include "Panel.h"

#include "ArmColours.h"
#include "PictureCopy.h"
#include "Sprak.h"
#include "TextLine.h"

#include <cmath>

namespace
{
// Whether the context's whole units fall on whole device pixels, so that a
// rectangle of them is filled without anti-aliased edges.
bool onWholePixels (juce::Graphics& g)
{
    const auto grid = deviceGrid (g);
    return grid && grid->scale == std::floor (grid->scale) && grid->origin.x == std::floor (grid->origin.x)
           && grid->origin.y == std::floor (grid->origin.y);
}

// The rounded fill in `panel` and the one-pixel outline in `line`. Where whole
// units are whole device pixels, both lie on whole pixels away from the
// corners, so they are filled as rectangles; only the corners are drawn as
// rounded paths, each clipped to its own square. The pixels are those of the
// whole paths, but a large panel costs little more than its fill, also when
// drawn round opaque children. At other scales the whole paths are drawn.
void drawFrame (juce::Graphics& g, juce::Rectangle<int> area)
{
    auto rounded = [&g] (juce::Rectangle<int> box) {
        g.setColour (ArmColours::panel);
        g.fillRoundedRectangle (box.toFloat(), 6.0f);
        g.setColour (ArmColours::line);
        g.drawRoundedRectangle ({ (float) box.getX() + 0.5f, (float) box.getY() + 0.5f,
                                  (float) juce::jmax (box.getWidth() - 1, 0),
                                  (float) juce::jmax (box.getHeight() - 1, 0) },
                                6.0f, 1.0f);
    };

    // The corner of radius 6 and the outline's half pixel lie within 8.
    constexpr int corner = 8;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (w < 3 * corner || h < 3 * corner || ! onWholePixels (g))
    {
        rounded (area);
        return;
    }

    // A path cut by a clip leaves the last pixel before the cut a shade
    // lighter, so each corner's clip reaches one pixel past its square on
    // every side: outwards the paths draw nothing, and inwards the
    // rectangles, filled after the corners, paint that pixel exactly. Within
    // the clip a small box sharing the corner has the same edges and arc as
    // the whole panel, at a fraction of the cost.
    const int side = 3 * corner;
    for (const auto& [cx, cy] : { std::pair<int, int> { x, y }, { x + w - corner, y }, { x, y + h - corner },
                                  { x + w - corner, y + h - corner } })
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cx - 1, cy - 1, corner + 2, corner + 2);
        rounded ({ cx == x ? x : x + w - side, cy == y ? y : y + h - side, side, side });
    }

    g.setColour (ArmColours::panel);
    g.fillRect (area.reduced (0, corner));
    g.fillRect (x + corner, y, w - 2 * corner, corner);
    g.fillRect (x + corner, y + h - corner, w - 2 * corner, corner);
    g.setColour (ArmColours::line);
    g.fillRect (x + corner, y, w - 2 * corner, 1);
    g.fillRect (x + corner, y + h - 1, w - 2 * corner, 1);
    g.fillRect (x, y + corner, 1, h - 2 * corner);
    g.fillRect (x + w - 1, y + corner, 1, h - 2 * corner);
}
} // namespace

void fillRoundedBox (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, juce::Colour colour)
{
    g.setColour (colour);
    const int corner = (int) std::ceil (cornerSize) + 1;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int side = 3 * corner;
    if (w < side || h < side || ! onWholePixels (g))
    {
        g.fillRoundedRectangle (area.toFloat(), cornerSize);
        return;
    }
    // Each corner as in drawFrame: clipped a pixel past its square, drawn as
    // a small box sharing the corner.
    for (const auto& [cx, cy] : { std::pair<int, int> { x, y }, { x + w - corner, y }, { x, y + h - corner },
                                  { x + w - corner, y + h - corner } })
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cx - 1, cy - 1, corner + 2, corner + 2);
        g.fillRoundedRectangle (juce::Rectangle<int> (cx == x ? x : x + w - side, cy == y ? y : y + h - side, side,
                                                      side).toFloat(),
                                cornerSize);
    }
    g.fillRect (area.reduced (0, corner));
    g.fillRect (x + corner, y, w - 2 * corner, corner);
    g.fillRect (x + corner, y + h - corner, w - 2 * corner, corner);
}

juce::Font panelTitleFont() { return juce::Font (13.0f, juce::Font::bold); }
juce::Font panelSubtitleFont() { return juce::Font (10.0f, juce::Font::plain); }

void drawPanel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                const juce::String& subtitle)
{
    drawFrame (g, area);

    if (title.isEmpty())
        return;

    // The title from the left and the subtitle from the right share the
    // row: each is given what the other leaves, with a gap between.
    const juce::Rectangle<float> row ((float) area.getX() + 12.0f, (float) area.getY() + 8.0f,
                                      (float) juce::jmax (area.getWidth() - 24, 0),
                                      (float) juce::jmin (juce::jmax (area.getHeight() - 16, 0), 16));
    const auto titleText = sprak::tr (title);
    const auto subtitleText = sprak::tr (subtitle);
    constexpr float gap = 16.0f;
    const float subtitleWidth = subtitle.isEmpty() ? 0.0f : lineWidth (panelSubtitleFont(), subtitleText) + gap;
    const float titleWidth = lineWidth (panelTitleFont(), titleText) + gap;

    g.setColour (ArmColours::text);
    g.setFont (panelTitleFont());
    drawLine (g, titleText, row.withTrimmedRight (subtitleWidth), juce::Justification::centredLeft);

    if (subtitle.isEmpty())
        return;

    g.setColour (ArmColours::muted);
    g.setFont (panelSubtitleFont());
    drawLine (g, subtitleText, row.withTrimmedLeft (titleWidth), juce::Justification::centredRight);
}
