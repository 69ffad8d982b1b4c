/*
 * Paints the MIDI drag button, brightening it and outlining it in sodium while hovered. It turns a
 * drag out of the button into an external file drag of the processor's four-bar export.
 */
#include "MidiDrag.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"
#include "Sprak.h"
#include "TextLine.h"

MidiDrag::MidiDrag (FerrikProcessor& p) : processor (p) {}

void MidiDrag::paint (juce::Graphics& g)
{
    using namespace ArmColours;
    const bool over = isMouseOver();
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1),
                                    (float) juce::jmax (0, getHeight() - 1));
    g.setColour (over ? raised.brighter (0.08f) : raised);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (over ? sodium : line2);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
    g.setColour (text);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    drawLine (g, sprak::trU ("DRA MIDI ↓"), r, juce::Justification::centred);
}

void MidiDrag::mouseDrag (const juce::MouseEvent& e)
{
    // Later drag events of the same gesture, and any movement within 3 pixels, do nothing.
    if (dragging || e.getDistanceFromDragStart() <= 3)
        return;

    // One file per gesture: written when the pointer first leaves the
    // 3-pixel dead zone, offered until the drag ends or the button is let go.
    dragging = true;
    const auto file = processor.writeMidiFile (4);
    // The end callback may arrive after the button is gone, so it clears the flag only while the
    // button still exists.
    juce::Component::SafePointer<MidiDrag> self (this);
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this, [self] {
        if (self != nullptr)
            self->dragging = false;
    });
}

void MidiDrag::mouseUp (const juce::MouseEvent&)
{
    // Releasing the button also clears the flag, so the next press can start a new drag.
    dragging = false;
}

void MidiDrag::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void MidiDrag::mouseExit (const juce::MouseEvent&)
{
    repaint();
}
