#include "DiceButton.h"

#include "ArmColours.h"

DiceButton::DiceButton (const juce::String& c) : juce::Button ("dice"), caption (c) {}

void DiceButton::roll()
{
    face = 1 + juce::Random::getSystemRandom().nextInt (6);
    repaint();
}

void DiceButton::paintButton (juce::Graphics& g, bool, bool)
{
    const float w = (float) juce::jmax (0, getWidth() - 2);
    const float h = (float) juce::jmax (0, getHeight() - 2);
    g.setColour (ArmColours::line2);
    g.drawRoundedRectangle (1.0f, 1.0f, w, h, 4.0f, 1.0f);
}
