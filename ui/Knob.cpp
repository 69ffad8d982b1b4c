/*
 * Builds and paints the rotary knob. The slider fills everything above the bottom 26 pixels, where
 * the caption and the parameter's value text are drawn. attach rebinds the slider to a parameter,
 * and every value change repaints the whole knob so its value text stays current.
 */
#include "Knob.h"

#include "ArmColours.h"
#include "KeptPicture.h"
#include "Sprak.h"
#include "TextLine.h"

Knob::Knob()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Angles run clockwise from twelve o'clock, so 1.25π to 2.75π is a 270° sweep from lower left
    // to lower right, stopping at both ends.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f,
                                juce::MathConstants<float>::pi * 2.75f, true);
    slider.setDoubleClickReturnValue (false, 0.0);
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
    // Knobs change only with their value, hover or focus, each of which
    // repaints: between those the editor's frames reuse the knob's picture.
    keepPicture (*this);
}

void Knob::attach (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                   const juce::String& newCaption)
{
    attachment.reset();
    caption = newCaption;

    if (auto* param = state.getParameter (paramId))
    {
        attachment = std::make_unique<juce::SliderParameterAttachment> (*param, slider, state.undoManager);
        const auto& range = param->getNormalisableRange();
        // Alt+double-click returns the parameter's default, converted from its normalised 0..1
        // value into the slider's range.
        slider.setDoubleClickReturnValue (true, range.convertFrom0to1 (param->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
    }
    repaint();
}

void Knob::setBackground (juce::Colour surface)
{
    background = surface;
    setOpaque (surface.isOpaque());
    repaint();
}

void Knob::resized()
{
    slider.setBounds (0, 0, getWidth(), juce::jmax (getHeight() - 26, 0));
}

void Knob::paint (juce::Graphics& g)
{
    const int h = getHeight();
    // The text band e is 26 pixels, or the whole height on a shorter knob. The caption takes its
    // top f pixels (at most 12) and the value text the rest. For h = 100 the caption spans y 74 to
    // 86 and the value 86 to 100. For h = 20 the value gets only 8 pixels.
    const int e = juce::jmin (h, 26);
    const int f = juce::jmin (e, 12);
    const auto w = (float) getWidth();

    if (isOpaque())
        g.fillAll (background);
    g.setColour (ArmColours::muted);
    g.setFont (juce::Font (9.5f, juce::Font::plain));
    drawLine (g, sprak::tr (caption), juce::Rectangle<float> (0.0f, (float) (h - e), w, (float) f), juce::Justification::centred);

    g.setColour (ArmColours::text);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    drawLine (g, slider.getTextFromValue (slider.getValue()), juce::Rectangle<float> (0.0f, (float) (h - e + f), w, (float) (e - f)), juce::Justification::centred);
}
