#pragma once

#include "ArmLnF.h"
#include "FerrikContent.h"
#include "Knapp.h"
#include "SizeButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class FerrikProcessor;

// The plug-in's window: a fixed 1180 x 800 picture, the look and feel, the
// language toggle, the size chooser and one content built in the current
// language. The chosen size (stored beside the language) scales the whole
// picture; the host's own scale factor, which JUCE's wrappers hand to
// setScaleFactor, scales the window on top of it. Hosts are told the window
// is not resizable.
class FerrikEditor : public juce::AudioProcessorEditor, public juce::DragAndDropContainer
{
public:
    static constexpr int baseWidth = 1180, baseHeight = 800;

    explicit FerrikEditor (FerrikProcessor&);
    ~FerrikEditor() override;

    void resized() override;
    // Ctrl+Z undoes the last die roll (see DieUndo).
    bool keyPressed (const juce::KeyPress&) override;

    // The language toggle's click: flips the language, stores it and
    // rebuilds the content once the click has been handled.
    void switchLanguage();

    // The window's size in per cent of 1180 x 800 (one of sprak::storlekar):
    // stores it and resizes the window.
    void chooseSize (int procent);
    int getSize() const { return sizeButton.procent; }

    FerrikContent* getContent() const { return content.get(); }
    sprak::Knapp& getLanguageButton() { return languageButton; }
    SizeButton& getSizeButton() { return sizeButton; }

private:
    void rebuildContent();
    void applySize();

    FerrikProcessor& ferrik;
    ArmLnF lookAndFeel;
    std::unique_ptr<FerrikContent> content;
    sprak::Knapp languageButton;
    SizeButton sizeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrikEditor)
};
