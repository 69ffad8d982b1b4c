#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A rotary control for one parameter: the slider above, the caption and the
// parameter's value text in the bottom 26 pixels. The caption is stored in
// Swedish and translated when painted. The tooltip lives on the slider.
class Knob : public juce::Component
{
public:
    Knob();

    // Binds the slider to a parameter of the state (left unbound when the
    // state has no such parameter) and sets the caption.
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                 const juce::String& caption);

    // The colour of the surface the knob stands on. Once set, the knob paints
    // it under itself and is opaque, so its picture copies without blending
    // and nothing behind it is painted.
    void setBackground (juce::Colour surface);
    juce::Colour getBackground() const { return background; }

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::Slider slider;
    juce::String caption;

private:
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::Colour background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
