#include "UndoButton.h"

#include "ArmColours.h"

UndoButton::UndoButton() : juce::Button ("undo") {}

void UndoButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // The body and outline of the captioned dice beside it.
    using namespace ArmColours;
    const bool live = isEnabled();
    const float w = (float) juce::jmax (0, getWidth() - 2);
    const float h = (float) juce::jmax (0, getHeight() - 2);
    const juce::Rectangle<float> body (1.0f, 1.0f, w, h);
    g.setColour (live && isButtonDown ? raised.brighter (0.15f) : live && isMouseOver ? raised.brighter (0.06f) : raised);
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (live && (isMouseOver || isButtonDown) ? sodium : line2);
    g.drawRoundedRectangle (body, 4.0f, 1.0f);

    // Three quarters of a circle, open at the upper left, ending in an
    // arrow head that points back along it.
    const float s = juce::jmin (w, h);
    const auto c = body.getCentre();
    const float r = s * 0.24f;
    const float from = -0.3f * juce::MathConstants<float>::pi;
    const float to = 1.2f * juce::MathConstants<float>::pi;
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, r, r, 0.0f, from, to, true);
    g.setColour (live ? ArmColours::text : muted);
    g.strokePath (arc, juce::PathStrokeType (juce::jmax (1.5f, s * 0.07f), juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
    const auto tip = c.getPointOnCircumference (r, to);
    const float a = s * 0.14f;
    juce::Path head;
    head.addTriangle (tip.x - a, tip.y - a * 0.1f, tip.x + a * 0.9f, tip.y - a * 0.9f, tip.x + a * 0.3f, tip.y + a);
    g.fillPath (head);
}
