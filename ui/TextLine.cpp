/*
 * Routes the editor's text drawing through one function, so that an optional process-wide watch
 * sees each line before it is drawn.
 */
#include "TextLine.h"

namespace
{
LineWatch& watch()
{
    static LineWatch w;
    return w;
}
} // namespace

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification j)
{
    if (auto& w = watch())
        w (text, g.getCurrentFont(), box);
    g.drawText (text, box, j, true);
}

float lineWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

void watchLines (LineWatch w)
{
    watch() = std::move (w);
}
