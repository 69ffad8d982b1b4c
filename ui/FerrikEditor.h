#pragma once

#include "ArmLnF.h"
#include "FerrikContent.h"
#include "Knapp.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class FerrikProcessor;

// The plug-in's window: fixed 1180 x 800, the look and feel, the language
// toggle and one content built in the current language.
class FerrikEditor : public juce::AudioProcessorEditor, public juce::DragAndDropContainer
{
public:
    explicit FerrikEditor (FerrikProcessor&);
    ~FerrikEditor() override;

    void resized() override;

    // The language toggle's click: flips the language, stores it and
    // rebuilds the content once the click has been handled.
    void switchLanguage();

    FerrikContent* getContent() const { return content.get(); }
    sprak::Knapp& getLanguageButton() { return languageButton; }

private:
    void rebuildContent();

    FerrikProcessor& ferrik;
    ArmLnF lookAndFeel;
    std::unique_ptr<FerrikContent> content;
    sprak::Knapp languageButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrikEditor)
};
