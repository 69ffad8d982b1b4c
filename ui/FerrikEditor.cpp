#include "FerrikEditor.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"
#include "Installningar.h"
#include "Sprak.h"

#include <algorithm>
#include <iterator>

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

    sizeButton.procent = sprak::laddaStorlek();
    sizeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    sizeButton.onChoose = [this] (int procent) { chooseSize (procent); };
    addAndMakeVisible (sizeButton);

    // The editor takes the keyboard focus when clicked, so that Ctrl+Z
    // reaches it from wherever in it the focus lies.
    setWantsKeyboardFocus (true);
    setResizable (false, false);
    applySize();
}

FerrikEditor::~FerrikEditor()
{
    setLookAndFeel (nullptr);
}

void FerrikEditor::applySize()
{
    const int w = juce::roundToInt ((float) baseWidth * (float) sizeButton.procent / 100.0f);
    const int h = juce::roundToInt ((float) baseHeight * (float) sizeButton.procent / 100.0f);
    // Fixed limits as well, so that a host resizing the window anyway (as
    // JUCE's LV2 wrapper passes on) cannot change the editor's size.
    setResizeLimits (w, h, w, h);
    setSize (w, h);
    resized();
}

void FerrikEditor::chooseSize (int procent)
{
    if (std::find (std::begin (sprak::storlekar), std::end (sprak::storlekar), procent) == std::end (sprak::storlekar))
        return;
    sizeButton.procent = procent;
    sizeButton.repaint();
    sprak::sparaStorlek (procent);
    applySize();
}

void FerrikEditor::resized()
{
    // Everything is laid out at 1180 x 800 and scaled as one picture.
    const auto scale = juce::AffineTransform::scale ((float) sizeButton.procent / 100.0f);
    if (content != nullptr)
    {
        content->setBounds (0, 0, baseWidth, baseHeight);
        content->setTransform (scale);
    }
    languageButton.setBounds (263, 14, 38, 14);
    languageButton.setTransform (scale);
    sizeButton.setBounds (263, 32, 38, 14);
    sizeButton.setTransform (scale);
}

bool FerrikEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0) && ferrik.dieUndo.canUndo())
    {
        ferrik.dieUndo.undo (ferrik);
        return true;
    }
    return false;
}

void FerrikEditor::rebuildContent()
{
    content.reset();
    content = std::make_unique<FerrikContent> (ferrik);
    sprak::oversattAllt (*content);
    addAndMakeVisible (*content);
    languageButton.toFront (false);
    languageButton.repaint();
    sizeButton.setTooltip (sprak::trU ("Fönstrets storlek"));
    sizeButton.toFront (false);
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
