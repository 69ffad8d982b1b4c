#pragma once

#include <juce_graphics/juce_graphics.h>

// Fills a path with a colour straight into an RGB image, pixel for pixel as
// JUCE's software renderer blends it (the same edge table, the same integer
// blend), but with the long runs inside the shape blended by a loop the
// compiler turns into vector code. For large translucent shapes drawn every
// frame, such as the ring view's hit polygons. The transform maps the path
// into the image's pixels; an image of another format is left untouched.
void fillPathRGB (juce::Image& image, const juce::Path& path, const juce::AffineTransform& transform,
                  juce::Colour colour);

// Draws a picture into an RGB image with its top left corner on pixel
// (x, y), cut to the image: an RGB picture is copied, an ARGB one blended as
// JUCE blends an image drawn at full opacity.
void blendImageRGB (juce::Image& image, const juce::Image& picture, int x, int y);

// The same for a shape already turned into an edge table (in the image's
// pixels, clipped to its bounds), which a caller may keep between frames.
void fillEdgeTableRGB (juce::Image& image, const juce::EdgeTable& table, juce::Colour colour);
