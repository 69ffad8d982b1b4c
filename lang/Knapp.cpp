/*
 * Paints the language toggle: a one-pixel rounded border that brightens when hovered, with "SV" in
 * the left half and "EN" in the right, the language in use drawn in onColour.
 */
#include "Knapp.h"

#include "Sprak.h"

namespace sprak
{

Knapp::Knapp() : juce::Button ({}) {}

void Knapp::paintButton (juce::Graphics& g, bool highlighted, bool /*down*/)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Inset by half a pixel so the one-pixel stroke sits on pixel centres; jmax keeps the
    // rectangle non-negative for tiny bounds.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

    g.setColour (highlighted ? onColour.withAlpha (0.7f) : borderColour);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);

    g.setFont (juce::Font (juce::jmin ((h - 1.0f) * 0.72f, 11.0f), juce::Font::bold));
    // Until a language is loaded or chosen, SV is lit even if lage() says English, matching when
    // tr translates.
    const bool engelska = laddat() && lage();
    const float half = (w - 1.0f) / 2.0f;

    g.setColour (engelska ? offColour : onColour);
    g.drawText ("SV", juce::Rectangle<float> (0.5f, 0.5f, half, h - 1.0f), juce::Justification::centred, false);
    g.setColour (engelska ? onColour : offColour);
    g.drawText ("EN", juce::Rectangle<float> (half + 0.5f, 0.5f, half, h - 1.0f), juce::Justification::centred, false);
}

} // namespace sprak
