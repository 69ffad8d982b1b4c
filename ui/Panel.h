#pragma once

#include <juce_graphics/juce_graphics.h>

// One titled panel of the editor: a rounded fill with a thin outline, the
// title on the left of its top row and the subtitle on the right, both
// through the language layer. An empty title draws the frame alone.
void drawPanel (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title,
                const juce::String& subtitle);

// The fonts of a panel's title and subtitle.
juce::Font panelTitleFont();
juce::Font panelSubtitleFont();

// Fills a rounded rectangle with whole-pixel bounds: the same pixels as
// Graphics::fillRoundedRectangle, but where whole units are whole device
// pixels only the corners go through paths, so a large box costs little more
// than a rectangle, also round opaque children, and a clip across it leaves
// no shaded pixels along its edge.
void fillRoundedBox (juce::Graphics&, juce::Rectangle<int> area, float cornerSize, juce::Colour);
