#include "MidiDrag.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"

MidiDrag::MidiDrag (FerrikProcessor& p) : processor (p) {}

void MidiDrag::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) juce::jmax (0, getWidth() - 1),
                                    (float) juce::jmax (0, getHeight() - 1));
    g.setColour (ArmColours::raised);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (ArmColours::line2);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}
