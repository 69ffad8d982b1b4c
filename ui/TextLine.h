#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// One line of text in its box, in the graphics' current font, cut with an
// ellipsis if it does not fit. Every line the editor draws itself goes
// through here, so that a watch can see each one: the tests hold every text
// to its box, in both languages.
void drawLine (juce::Graphics&, const juce::String& text, juce::Rectangle<float> box, juce::Justification);

inline void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, juce::Justification j)
{
    drawLine (g, text, box.toFloat(), j);
}

// The width a line takes in a font, as drawLine lays it out.
float lineWidth (const juce::Font&, const juce::String& text);

// Sees every line drawLine draws: its text, font and box. Empty by default;
// message thread only.
using LineWatch = std::function<void (const juce::String& text, const juce::Font&, juce::Rectangle<float> box)>;
void watchLines (LineWatch);
