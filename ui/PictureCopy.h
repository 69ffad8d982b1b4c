#pragma once

#include <juce_graphics/juce_graphics.h>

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
