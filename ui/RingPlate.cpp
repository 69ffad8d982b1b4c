// The ring view's centre plate: key, tempo, the countdown to the one, a held
// gesture or the hardening, and the transport hint at the bottom.

#include "RingView.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"
#include "PathFill.h"
#include "Sprak.h"
#include "TextLine.h"

#include <cmath>

// Each of these reads the current patch and hands it to the overload that takes one; paintPlate
// reads the patch once and passes it to all of them.
juce::String RingView::keyText() const { return keyText (processor.readPatch()); }
juce::String RingView::countdownText() const { return countdownText (processor.readPatch()); }
juce::String RingView::badgeText() const { return badgeText (processor.readPatch()); }

// Empty when the keyboard has not transposed, so drawPlate draws no line for it; a negative shift
// carries its own minus from juce::String, and a positive one gets a plus added.
juce::String RingView::transposeText() const
{
    const int t = processor.engine.uiTranspose.load();
    return t == 0 ? juce::String() : sprak::trU ("TRANSPONERAD ") + (t > 0 ? "+" : "") + juce::String (t);
}

juce::String RingView::keyText (const sm::SeqPatch& patch) const
{
    // The key that sounds: the root as the keyboard has moved it. The
    // scale's name in the editor's language, upper case and cut to six
    // characters, but never ending in a blank ("Minor penta" reads MINOR P).
    const int root = ((processor.engine.uiTranspose.load() + patch.grund) % 12 + 12) % 12;
    const auto& scales = sm::scaleNames();
    const auto name = sprak::tr (scales[juce::jlimit (0, scales.size() - 1, patch.skala)]).toUpperCase();
    // The cut starts at six characters and grows past any blank it ends on: "MINOR PENTA" cut to
    // six is "MINOR ", so the length grows to seven.
    int length = juce::jmin (6, name.length());
    while (length < name.length() && name[length - 1] == ' ')
        ++length;
    // The double modulo has already put the root in 0 to 11: a transpose of -5 on a root of 2
    // gives -3, then 9.
    return sm::noteNames()[root] + " " + name.substring (0, length);
}

// Counts down through a cycle of ettan bars, from ettan in its first bar to 1 in its last, taking
// four beats to a bar counted from zero; the 1e-9 lifts a beat computed a hair under a bar line
// onto it. With ettan 4, beat 9 lies in bar 2 and gives 2, and beat 12 lies in bar 3 and gives 1.
int RingView::barsToTheOne (const sm::SeqPatch& patch) const
{
    const int bars = patch.ettan;
    // A cycle of zero or fewer bars means no countdown, which countdownText shows as empty text.
    if (bars < 1)
        return 0;
    const auto bar = (long) std::floor (shownBeat() * 0.25 + 1e-9);
    return (int) (bars - ((bar % bars) + bars) % bars);
}

juce::String RingView::countdownText (const sm::SeqPatch& patch) const
{
    const int k = barsToTheOne (patch);
    if (k < 1)
        return {};
    return k == 1 ? sprak::trU ("ETTAN NU") : sprak::trU ("ETTAN OM ") + juce::String (k);
}

// A held gesture takes the badge before the hardened state; with neither the text is empty and
// drawPlate draws no badge.
juce::String RingView::badgeText (const sm::SeqPatch& patch) const
{
    switch (processor.engine.uiGesture.load())
    {
        case sm::gesture::quench: return sprak::trU ("SLÄCK");
        case sm::gesture::storm: return "STORM";
        case sm::gesture::hearth: return sprak::trU ("ÄSSJAN");
        case sm::gesture::harden: return sprak::trU ("HÄRDNING");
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

    const auto transposed = transposeText();
    if (transposed.isNotEmpty())
    {
        g.setFont (juce::Font (10.5f));
        g.setColour (muted);
        drawLine (g, transposed, juce::Rectangle<float> (c.x - 75.0f, c.y - 40.0f, 150.0f, 14.0f),
                  juce::Justification::centred);
    }

    juce::Font keyFont (30.0f);
    keyFont.setHorizontalScale (0.9f);
    g.setColour (text);
    g.setFont (keyFont);
    drawLine (g, keyText (patch), juce::Rectangle<float> (c.x - 75.0f, c.y - 46.0f, 150.0f, 52.0f), juce::Justification::centredBottom);

    g.setFont (juce::Font (10.5f));
    g.setColour (muted);
    drawLine (g, juce::String (juce::roundToInt (engine.uiBpm.load())) + " BPM", juce::Rectangle<float> (c.x - 75.0f, c.y + 6.0f, 150.0f, 14.0f), juce::Justification::centred);

    const auto countdown = countdownText (patch);
    if (countdown.isNotEmpty())
    {
        g.setColour (barsToTheOne (patch) == 1 ? sodium : muted);
        drawLine (g, countdown, juce::Rectangle<float> (c.x - 75.0f, c.y + 22.0f, 150.0f, 14.0f), juce::Justification::centred);
    }

    const auto badge = badgeText (patch);
    if (badge.isNotEmpty())
    {
        const juce::Rectangle<float> area (c.x - 46.0f, c.y - 65.0f, 92.0f, 18.0f);
        g.setColour (sodium);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (ground);
        g.setFont (juce::Font (11.0f));
        drawLine (g, sprak::tr (badge), area, juce::Justification::centred);
    }
}

// Draws the plate into a cached ARGB picture on the frame's pixel grid and blends it onto the
// sprites' frame; the hint, drawn only while the transport is stopped, goes straight to g.
void RingView::paintPlate (juce::Graphics& g, const sm::SeqPatch& patch)
{
    const auto& engine = processor.engine;
    const auto c = centre();
    const auto toFrame = sprites.toFrame();

    // The plate is drawn anew only when one of its texts, the view's size or
    // its placement on the device's pixels changes; otherwise its last
    // picture is copied.
    const std::array<int, 9> look { engine.uiTranspose.load(),
                                    patch.grund,
                                    patch.skala,
                                    juce::roundToInt (engine.uiBpm.load()),
                                    barsToTheOne (patch),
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
        // Flooring puts the picture's corner on the frame pixel that holds the plate area's
        // corner, so the blend moves whole pixels.
        plateX = (int) std::floor (corner.x);
        plateY = (int) std::floor (corner.y);
        // 160 by 120 view units times the scale, plus two pixels for the floored corner and the
        // rounding up; at scale 2 that is 322 by 242.
        plateImage = juce::Image (juce::Image::ARGB, (int) std::ceil (160.0f * scale) + 2,
                                  (int) std::ceil (120.0f * scale) + 2, true);
        juce::Graphics canvas (plateImage);
        canvas.addTransform (toFrame.translated ((float) -plateX, (float) -plateY));
        drawPlate (canvas, patch);
    }
    blendImageRGB (sprites.frame(), plateImage, plateX, plateY);

    // The hint is not part of the picture, so nothing in look keys it; it takes at most the bottom
    // 16 pixels of the view.
    if (! engine.uiPlaying.load())
    {
        using namespace ArmColours;
        const int h = juce::jmin (getHeight(), 16);
        g.setColour (muted);
        g.setFont (juce::Font (10.5f));
        drawLine (g, sprak::trU ("Starta transporten så börjar smederna slå"), juce::Rectangle<int> (0, getHeight() - h, getWidth(), h), juce::Justification::centred);
    }
}
