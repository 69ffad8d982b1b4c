/*
 * Shows the chosen size as a percentage in an outlined box and, when clicked, opens a menu of the
 * sizes in sprak::storlekar with the current one ticked. A chosen size goes through choose to
 * onChoose only; procent is left for the owner to set.
 */
#include "SizeButton.h"

#include "ArmColours.h"
#include "Installningar.h"
#include "TextLine.h"

SizeButton::SizeButton() : juce::Button ("size") {}

void SizeButton::choose (int newProcent)
{
    if (onChoose)
        onChoose (newProcent);
}

void SizeButton::clicked()
{
    juce::PopupMenu menu;
    for (const int p : sprak::storlekar)
        menu.addItem (p, juce::String (p) + "%", true, p == procent);
    // The menu answers later, so the callback holds a SafePointer and does nothing once the button
    // is gone; 0 means the menu was dismissed.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<SizeButton> (this)] (int chosen) {
                            if (safe != nullptr && chosen > 0)
                                safe->choose (chosen);
                        });
}

void SizeButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Drawn as the language toggle beside it: an outline and the text.
    using namespace ArmColours;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Inset by half a pixel so the one-pixel outline lies on pixel centres.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    g.setColour (highlighted || down ? sodium.withAlpha (0.7f) : line2);
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
    g.setFont (juce::Font (juce::jmin ((h - 1.0f) * 0.72f, 11.0f), juce::Font::bold));
    g.setColour (highlighted || down ? ArmColours::text : muted);
    drawLine (g, juce::String (procent) + "%", r, juce::Justification::centred);
}
