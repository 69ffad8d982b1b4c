#include "KeptPicture.h"

#include "PictureCopy.h"

void KeptPicture::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;
    const bool opaque = owner.isOpaque();
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;

    // A component that turned opaque or clear since gets a picture of the
    // other kind, as it would after a change of size.
    if (image.isNull() || image.getBounds() != imageBounds || image.getFormat() != format)
    {
        image = juce::Image (format, juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()),
                             ! opaque);
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics canvas (image);
        auto& context = canvas.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        for (const auto& r : validArea)
            context.excludeClipRectangle (r);
        if (! opaque)
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }
        owner.paintEntireComponent (canvas, true);
    }
    validArea = bounds;

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    if (image.getBounds() == bounds)
        copyPicture (g, image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                                     (float) bounds.getHeight() / (float) image.getHeight()),
                                false);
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
