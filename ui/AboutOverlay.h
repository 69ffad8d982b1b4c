#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about card: a dark veil over the whole editor with the maker's card in
// the middle. Any click on it hides it again.
class AboutOverlay : public juce::Component
{
public:
    AboutOverlay (const juce::String& title, const juce::String& subtitle);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // The card's top-left corner in an area of the given size; a smaller
    // area cuts the card off symmetrically.
    static juce::Point<int> cardOrigin (int width, int height);

    // The maker's story in the current language, as the card lays it out.
    static juce::AttributedString story();

private:
    juce::String title, subtitle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
};
