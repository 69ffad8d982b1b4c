#include "KeptPicture.h"

#include "PictureCopy.h"

void KeptPicture::paint (juce::Graphics& g)
{
    const auto bounds = owner.getLocalBounds();
    const auto grid = deviceGrid (g);
    if (! grid)
    {
        // No device pixels to keep a picture in: painted as JUCE would.
        image = {};
        validArea.clear();
        owner.paintEntireComponent (g, false);
        return;
    }

    // An opaque component whose bounds cover whole pixels keeps an opaque
    // picture; otherwise the picture's edge pixels are partly the
    // component's and are blended onto what lies beneath, as a direct
    // paint's anti-aliased edges are.
    const auto place = grid->place (bounds);
    const bool opaque = owner.isOpaque() && place.whole;
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
    if (image.isNull() || place != placement || image.getFormat() != format)
    {
        image = juce::Image (format, place.width, place.height, ! opaque);
        placement = place;
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        // A translucent picture is drawn anew whole: only what is drawn over
        // a cleared picture is the component's own.
        if (! opaque)
        {
            image.clear (image.getBounds());
            validArea.clear();
        }
        juce::Graphics canvas (image);
        auto& context = canvas.getInternalContext();
        context.addTransform (place.toPicture());
        for (const auto& r : validArea)
            context.excludeClipRectangle (r);
        owner.paintEntireComponent (canvas, true);
    }
    validArea = bounds;

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    copyDevicePicture (g, image, place.at);
}

bool KeptPicture::invalidateAll()
{
    validArea.clear();
    return true;
}

bool KeptPicture::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void KeptPicture::releaseResources()
{
    image = {};
}

void keepPicture (juce::Component& c)
{
    c.setCachedComponentImage (new KeptPicture (c));
}
