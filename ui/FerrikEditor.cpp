#include "FerrikEditor.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"
#include "Installningar.h"
#include "Sprak.h"

FerrikEditor::FerrikEditor (FerrikProcessor& p)
    : juce::AudioProcessorEditor (p), ferrik (p)
{
    languageButton.setButtonText ("SV | EN");
    languageButton.setTooltip ("Svenska / English");
    languageButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    languageButton.onColour = ArmColours::sodium;

    setLookAndFeel (&lookAndFeel);
    sprak::laddaOm();
    rebuildContent();

    languageButton.onClick = [this] { switchLanguage(); };
    addAndMakeVisible (languageButton);
    setSize (1180, 800);
}

FerrikEditor::~FerrikEditor()
{
    setLookAndFeel (nullptr);
}

void FerrikEditor::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
    languageButton.setBounds (263, 14, 38, 14);
}

void FerrikEditor::rebuildContent()
{
    content.reset();
    content = std::make_unique<FerrikContent> (ferrik);
    sprak::oversattAllt (*content);
    addAndMakeVisible (*content);
    languageButton.toFront (false);
    languageButton.repaint();
    if (getWidth() > 0)
        resized();
}

void FerrikEditor::switchLanguage()
{
    const bool english = sprak::laddat() ? ! sprak::lage() : true;
    sprak::lage() = english;
    sprak::laddat() = true;
    sprak::sparaSprak (english);

    // Never destroy the content from inside one of its own clicks.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<FerrikEditor> (this)] {
        if (safe != nullptr)
            safe->rebuildContent();
    });
}
