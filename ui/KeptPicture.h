#pragma once

#include "PictureCopy.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A component's picture kept between paints, as Component::setBufferedToImage
// keeps one: drawn by the component (children included) where it was
// repainted, RGB for an opaque component and ARGB otherwise. The differences
// are the grid and the way out: the picture's pixels are the device's (see
// DeviceGrid), so at any scale and position it is copied back without being
// resampled, and it goes through copyPicture, the same pixels without JUCE's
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
    DeviceGrid::Placement placement;
    juce::RectangleList<int> validArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeptPicture)
};

// Gives the component a KeptPicture in place of any cached image it had.
void keepPicture (juce::Component&);
