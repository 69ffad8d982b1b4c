#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class FerrikProcessor;

// The plug-in's window: fixed size, hosting the editor content.
class FerrikEditor : public juce::AudioProcessorEditor
{
public:
    explicit FerrikEditor (FerrikProcessor&);
    ~FerrikEditor() override;

    void paint (juce::Graphics&) override;

private:
    FerrikProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrikEditor)
};
