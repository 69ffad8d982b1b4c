#include "FerrikEditor.h"

#include "FerrikProcessor.h"

FerrikEditor::FerrikEditor (FerrikProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setResizable (false, false);
    setSize (1180, 800);
}

FerrikEditor::~FerrikEditor() = default;

void FerrikEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff16110e));
    g.setColour (juce::Colour (0xffe8a050));
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawText (processor.getName(), getLocalBounds().removeFromTop (60), juce::Justification::centred);
}
