/*
 * Lets tests paint a component the way JUCE normally would, bypassing the editor's kept images and
 * fast paths, so the two results can be compared. DirectContext forwards every drawing and
 * clipping call unchanged to a software renderer it owns. dropKeptPictures strips cached images
 * from a whole component tree. paintAtScale paints a component at a scale into a new image, either
 * through a normal Graphics or through the wrapper.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A graphics context that draws through JUCE's software renderer without
// being one: the editor's kept pictures and fast paths, which work only on
// that renderer, step aside, and everything is drawn the plain JUCE way.
class DirectContext : public juce::LowLevelGraphicsContext
{
public:
    // juce::Image is reference counted, so the inner renderer writes into the caller's pixels, and
    // the caller's image holds the drawing once painting ends.
    explicit DirectContext (const juce::Image& image) : inner (image) {}

    // Drawing is rasterised into pixels, so the context reports that it is not a vector device.
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> p) override { inner.setOrigin (p); }
    void addTransform (const juce::AffineTransform& t) override { inner.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override { inner.saveState(); }
    void restoreState() override { inner.restoreState(); }
    void beginTransparencyLayer (float opacity) override { inner.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { inner.endTransparencyLayer(); }
    void setFill (const juce::FillType& f) override { inner.setFill (f); }
    void setOpacity (float o) override { inner.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }
    void fillAll() override { inner.fillAll(); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { inner.fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { inner.fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { inner.fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.fillPath (p, t); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { inner.drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { inner.drawLine (l); }
    void setFont (const juce::Font& f) override { inner.setFont (f); }
    const juce::Font& getFont() override { return inner.getFont(); }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override { inner.drawGlyph (glyph, t); }
    // Text layout is also left to the inner renderer, so text drawn through the wrapper matches
    // plain software rendering.
    bool drawTextLayout (const juce::AttributedString& s, const juce::Rectangle<float>& r) override
    {
        return inner.drawTextLayout (s, r);
    }

private:
    // This is the only state: every override hands its call to this renderer and adds nothing of
    // its own.
    juce::LowLevelGraphicsSoftwareRenderer inner;
};

// Drops the pictures a component and its descendants keep between paints.
inline void dropKeptPictures (juce::Component& c)
{
    // Setting a null cached image removes any kept picture, so the next paint draws from scratch;
    // the function recurses depth first over every descendant.
    c.setCachedComponentImage (nullptr);
    for (auto* child : c.getChildren())
        dropKeptPictures (*child);
}

// A component painted whole at a scale, through its kept pictures and fast
// paths or, with `direct`, through a context they cannot use.
inline juce::Image paintAtScale (juce::Component& c, float scale, bool direct = false)
{
    // The image size is the component size times the scale, rounded: 1180 by 800 at 1.5 becomes
    // 1770 by 1200. The last argument clears the image to transparent first.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    if (direct)
    {
        // The context is declared before the Graphics that uses it, so it outlives that Graphics.
        DirectContext context (image);
        juce::Graphics g (context);
        // The scale is applied before painting, so the component draws in its own coordinates and
        // lands scaled in the image.
        g.addTransform (juce::AffineTransform::scale (scale));
        // Passing true ignores the component's own alpha level, so the picture shows it fully
        // opaque.
        c.paintEntireComponent (g, true);
    }
    else
    {
        // A Graphics built on the image uses that image's normal renderer, the path on which the
        // component's kept pictures and fast paths can take effect.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, true);
    }
    // Both Graphics objects have gone out of scope by this point, so all drawing has been finished
    // before the image is returned.
    return image;
}
