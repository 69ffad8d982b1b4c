#pragma once

#include "AboutOverlay.h"
#include "DiceButton.h"
#include "Knob.h"
#include "MidiDrag.h"
#include "PictureCopy.h"
#include "PresetBox.h"
#include "RingRow.h"
#include "RingView.h"
#include "SmedEditor.h"
#include "UndoButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class FerrikProcessor;

// Everything inside the editor window: header, the ring panel and rows, the
// smith panel, the forge and hearth panels. Built in one language; a language
// switch builds a new one. Its 25 ms timer turns the engine's strike counters
// into flashes and sparks and keeps the preset chooser in step.
class FerrikContent : public juce::Component, public juce::Timer
{
public:
    explicit FerrikContent (FerrikProcessor&);
    ~FerrikContent() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;

    void selectSmith (int i);
    void nextPreset();
    void previousPreset();
    // Applies a factory preset from the editor; the dice's undo is forgotten.
    void choosePreset (int index);

    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    FerrikProcessor& processor;
    RingView ringView;
    std::array<std::unique_ptr<RingRow>, 4> rows;
    SmedEditor smedEditor;
    PresetBox presetBox;
    juce::ComboBox scaleBox, rootBox, chordBox;
    juce::ComboBox ettanBox, keysBox, playBox;
    juce::ComboBox echoTimeBox;
    // The loop seed (`seed`): shown so that a player can note it and get
    // back to a loop; a double click types one in.
    juce::Label seedLabel;
    std::unique_ptr<ComboAttachment> scaleAttachment, rootAttachment, chordAttachment;
    std::unique_ptr<ComboAttachment> ettanAttachment, keysAttachment, playAttachment;
    std::unique_ptr<ComboAttachment> echoTimeAttachment;
    juce::TextButton prevButton, nextButton;
    juce::TextButton hardenButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> hardenAttachment;
    DiceButton allDice { "ALLT" };
    DiceButton loopDice { "NY SLINGA" };
    UndoButton undoButton;
    MidiDrag midiDrag;
    Knob volumeKnob;
    std::array<Knob, 7> macroKnobs;
    Knob hammerKnob, glowKnob, echoKnob, roomKnob;
    juce::TooltipWindow tooltipWindow { this, 600 };
    std::unique_ptr<AboutOverlay> about;
    int selectedSmith = 0;
    int tickCount = 0;
    int presetSeen = -2; // currentPreset at the last tick
    bool presetMoved = false;
    juce::Rectangle<int> ringPanel, forgePanel, hearthPanel, logoArea, gesturesBox;
    juce::Rectangle<float> seedCaption; // "SLINGA", before the seed

private:
    void fillPresetBox();
    void setupCombo (juce::ComboBox&, const juce::StringArray& items, const juce::String& paramId,
                     std::unique_ptr<ComboAttachment>&, const char* tip);
    void layoutHeader();
    void layoutForge();
    void layoutHearth();
    void showSeed();
    void spawnSparks (int smith, int strikes);
    // The ground, the title, the three panels and the gestures box.
    void drawBackground (juce::Graphics&);
    void drawTitle (juce::Graphics&);
    void drawGestures (juce::Graphics&);

    // The background as last drawn, where it was placed on the device's
    // pixels and the language it was drawn in.
    juce::Image background;
    DeviceGrid::Placement backgroundPlacement;
    bool backgroundEnglish = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrikContent)
};
