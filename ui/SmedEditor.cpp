#include "SmedEditor.h"

#include "FerrikProcessor.h"
#include "Panel.h"

SmedEditor::SmedEditor (FerrikProcessor& p) : processor (p)
{
    select (0);
}

void SmedEditor::select (int s)
{
    smith = s;
    repaint();
}

void SmedEditor::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds(), {}, {});
}
