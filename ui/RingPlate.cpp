// The ring view's centre plate: key, tempo, the countdown to the one, a held
// gesture or the hardening, and the transport hint at the bottom.

#include "RingView.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"
#include "PathFill.h"
#include "Sprak.h"

#include <cmath>

juce::String RingView::keyText() const { return keyText (processor.readPatch()); }
juce::String RingView::countdownText() const { return countdownText (processor.readPatch()); }
juce::String RingView::badgeText() const { return badgeText (processor.readPatch()); }

juce::String RingView::keyText (const sm::SeqPatch& patch) const
{
    const int root = ((processor.engine.uiTranspose.load() + patch.grund) % 12 + 12) % 12;
    const auto& scales = sm::scaleNames();
    const auto scale = scales[juce::jlimit (0, scales.size() - 1, patch.skala)].toUpperCase().substring (0, 6);
    return sm::noteNames()[root] + " " + scale;
}

juce::String RingView::countdownText (const sm::SeqPatch& patch) const
{
    const int bars = patch.ettan;
    if (bars < 1)
        return {};
    const auto bar = (long) std::floor (processor.engine.uiBeat.load() * 0.25 + 1e-9);
    const long k = bars - ((bar % bars) + bars) % bars;
    return k == 1 ? juce::String ("ETTAN NU") : "ETTAN OM " + juce::String (k);
}

juce::String RingView::badgeText (const sm::SeqPatch& patch) const
{
    switch (processor.engine.uiGesture.load())
    {
        case 24: return sprak::trU ("SLÄCK");
        case 25: return "STORM";
        case 26: return sprak::trU ("ÄSSJAN");
        case 27: return sprak::trU ("HÄRDNING");
        default: break;
    }
    return patch.harda ? sprak::trU ("HÄRDAD") : juce::String();
}

void RingView::drawPlate (juce::Graphics& g, const sm::SeqPatch& patch)
{
    using namespace ArmColours;
    const auto& engine = processor.engine;
    const auto c = centre();

    g.setColour (ground.withAlpha (0.8f));
    g.fillRoundedRectangle (c.x - 69.0f, c.y - 42.0f, 138.0f, 84.0f, 8.0f);

    juce::Font keyFont (30.0f);
    keyFont.setHorizontalScale (0.9f);
    g.setColour (text);
    g.setFont (keyFont);
    g.drawText (keyText (patch), juce::Rectangle<float> (c.x - 75.0f, c.y - 46.0f, 150.0f, 52.0f),
                juce::Justification::centredBottom, true);

    g.setFont (juce::Font (10.5f));
    g.setColour (muted);
    g.drawText (juce::String (juce::roundToInt (engine.uiBpm.load())) + " BPM",
                juce::Rectangle<float> (c.x - 75.0f, c.y + 6.0f, 150.0f, 14.0f), juce::Justification::centred, true);

    // Drawn as they stand in either language.
    const auto countdown = countdownText (patch);
    if (countdown.isNotEmpty())
    {
        g.setColour (countdown == "ETTAN NU" ? sodium : muted);
        g.drawText (countdown, juce::Rectangle<float> (c.x - 75.0f, c.y + 22.0f, 150.0f, 14.0f),
                    juce::Justification::centred, true);
    }

    const auto badge = badgeText (patch);
    if (badge.isNotEmpty())
    {
        const juce::Rectangle<float> area (c.x - 46.0f, c.y - 65.0f, 92.0f, 18.0f);
        g.setColour (sodium);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (ground);
        g.setFont (juce::Font (11.0f));
        g.drawText (sprak::tr (badge), area, juce::Justification::centred, true);
    }
}

void RingView::paintPlate (juce::Graphics& g, const sm::SeqPatch& patch)
{
    const auto& engine = processor.engine;
    const auto c = centre();
    const auto toFrame = sprites.toFrame();

    // The plate is drawn anew only when one of its texts, the view's size or
    // its placement on the device's pixels changes; otherwise its last
    // picture is copied.
    const int bars = patch.ettan;
    const auto bar = (long) std::floor (engine.uiBeat.load() * 0.25 + 1e-9);
    const std::array<int, 8> look { ((engine.uiTranspose.load() + patch.grund) % 12 + 12) % 12,
                                    patch.skala,
                                    juce::roundToInt (engine.uiBpm.load()),
                                    bars < 1 ? 0 : (int) (bars - ((bar % bars) + bars) % bars),
                                    engine.uiGesture.load(),
                                    patch.harda ? 1 : 0,
                                    getWidth(),
                                    getHeight() };
    if (! plateImage.isValid() || look != plateLook || sprites.placement() != platePlacement)
    {
        plateLook = look;
        platePlacement = sprites.placement();
        // Everything the plate draws lies within 80 of the centre across and
        // from 70 above it to 50 below.
        const auto corner = juce::Point<float> (c.x - 80.0f, c.y - 70.0f).transformedBy (toFrame);
        const float scale = platePlacement.scale;
        plateX = (int) std::floor (corner.x);
        plateY = (int) std::floor (corner.y);
        plateImage = juce::Image (juce::Image::ARGB, (int) std::ceil (160.0f * scale) + 2,
                                  (int) std::ceil (120.0f * scale) + 2, true);
        juce::Graphics canvas (plateImage);
        canvas.addTransform (toFrame.translated ((float) -plateX, (float) -plateY));
        drawPlate (canvas, patch);
    }
    blendImageRGB (sprites.frame(), plateImage, plateX, plateY);

    if (! engine.uiPlaying.load())
    {
        using namespace ArmColours;
        const int h = juce::jmin (getHeight(), 16);
        g.setColour (muted);
        g.setFont (juce::Font (10.5f));
        g.drawText (sprak::trU ("Starta transporten så börjar smederna slå"), 0, getHeight() - h, getWidth(), h,
                    juce::Justification::centred, true);
    }
}
