#include "RingRow.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"

RingRow::RingRow (FerrikProcessor& p, int s) : processor (p), smith (s) {}

void RingRow::paint (juce::Graphics& g)
{
    g.setColour (selected ? ArmColours::raised : ArmColours::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    g.setColour (selected ? ArmColours::lane (smith) : ArmColours::line);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 5.0f, 1.0f);
}

void RingRow::mouseDown (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect (smith);
}
