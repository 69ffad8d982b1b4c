#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component's picture kept between paints, as Component::setBufferedToImage
// keeps one: drawn by the component (children included) where it was
// repainted, RGB for an opaque component and ARGB otherwise, at the device's
// pixel scale. The difference is the way out: at one device pixel per point
// the picture goes through copyPicture, the same pixels without JUCE's
// per-pixel conversion.
class KeptPicture : public juce::CachedComponentImage
{
public:
    explicit KeptPicture (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeptPicture)
};

// Gives the component a KeptPicture in place of any cached image it had.
void keepPicture (juce::Component&);
