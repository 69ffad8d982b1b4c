#include "RingView.h"

#include "ArmColours.h"
#include "PathFill.h"
#include "PictureCopy.h"
#include "FerrikProcessor.h"
#include "Rings.h"
#include "Sprak.h"
#include "Tables.h"

#include <cmath>

float ringRadius (int smith)
{
    static const float radii[4] { 1.0f, 0.79f, 0.58f, 0.37f };
    return radii[juce::jlimit (0, 3, smith)];
}

juce::Colour heatColour (float v)
{
    static const juce::Colour stops[5] { juce::Colour (0xff4a2620), ArmColours::sodiumDk, ArmColours::sodium,
                                         ArmColours::cold, ArmColours::concrete };
    if (v <= 0.0f)
        return stops[0];
    if (v >= 1.0f)
        return stops[4];
    const float x = v * 4.0f;
    const int i = juce::jmin (3, (int) x);
    return stops[i].interpolatedWith (stops[i + 1], x - (float) i);
}

namespace
{
// The JUCE X11 peer reports one wheel notch as this much deltaY.
constexpr float wheelNotch = 50.0f / 256.0f;
} // namespace

RingView::RingView (FerrikProcessor& p) : processor (p)
{
    sparks.reserve (maxSparks);
    setOpaque (true);
}

RingView::~RingView()
{
    endDrag();
}

double RingView::shownBeat() const
{
    return holding ? heldBeat : processor.engine.uiBeat.load();
}

void RingView::followTransport()
{
    // The last beat seen playing is one the forge played: held from the
    // first tick that finds the transport stopped.
    const auto& engine = processor.engine;
    if (engine.uiPlaying.load())
    {
        holding = false;
        heldBeat = engine.uiBeat.load();
        seenPlaying = true;
    }
    else if (! holding)
    {
        if (! seenPlaying)
            heldBeat = engine.uiBeat.load();
        holding = true;
    }
}

juce::Point<float> RingView::centre() const
{
    return { (float) getWidth() * 0.5f, (float) getHeight() * 0.5f };
}

float RingView::outerRadius() const
{
    return (float) juce::jmin (getWidth(), getHeight()) * 0.5f - 26.0f;
}

juce::Point<float> RingView::stepPosition (int smith, int step, int steps) const
{
    const float angle = juce::MathConstants<float>::twoPi * (float) step / (float) juce::jmax (1, steps)
                        - juce::MathConstants<float>::halfPi;
    const float radius = outerRadius() * ringRadius (smith);
    const auto c = centre();
    return { c.x + std::cos (angle) * radius, c.y + std::sin (angle) * radius };
}

int RingView::pickSmith (juce::Point<float> p) const
{
    const float d = p.getDistanceFrom (centre());
    const float R = outerRadius();
    int best = -1;
    float bestDistance = 1e9f;
    for (int i = 0; i < 4; ++i)
    {
        const float off = std::abs (d - R * ringRadius (i));
        if (off < bestDistance)
        {
            best = i;
            bestDistance = off;
        }
    }
    return bestDistance < 0.1f * R ? best : -1;
}

double RingView::turnsOf (juce::Point<float> p) const
{
    const auto c = centre();
    const double a = (std::atan2 ((double) (p.y - c.y), (double) (p.x - c.x)) + juce::MathConstants<double>::halfPi)
                     / juce::MathConstants<double>::twoPi;
    return a - std::floor (a);
}

void RingView::mouseDown (const juce::MouseEvent& e)
{
    endDrag();
    const int i = pickSmith (e.position);
    if (i >= 0)
    {
        if (onSelect)
            onSelect (i);
        selected = i;
        dragSmith = i;
        dragStartRotation = juce::roundToInt (pv (processor.apvts, sm::rid (i, "vrid")));
        // One host gesture for the whole drag, however many steps it turns.
        dragParam = processor.apvts.getParameter (sm::rid (i, "vrid"));
        if (dragParam != nullptr)
            dragParam->beginChangeGesture();
    }
    dragStartAngle = turnsOf (e.position);
}

void RingView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragSmith < 0 || dragParam == nullptr)
        return;

    // One step per 1/steg of a turn, so the step under the pointer stays under
    // it. The swept angle is taken the short way round; rotation only matters
    // modulo the ring's length, which keeps the value within 0..15.
    const int n = juce::jlimit (1, 16, juce::roundToInt (pv (processor.apvts, sm::rid (dragSmith, "steg"))));
    double swept = turnsOf (e.position) - dragStartAngle;
    swept -= std::floor (swept + 0.5);
    int rotation = dragStartRotation + (int) std::lround (swept * n);
    while (rotation > 15)
        rotation -= n;
    while (rotation < 0)
        rotation += n;

    if (rotation != juce::roundToInt (dragParam->convertFrom0to1 (dragParam->getValue())))
        dragParam->setValueNotifyingHost (dragParam->convertTo0to1 ((float) rotation));
}

void RingView::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void RingView::endDrag()
{
    if (dragParam != nullptr)
        dragParam->endChangeGesture();
    dragParam = nullptr;
    dragSmith = -1;
}

void RingView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int i = pickSmith (e.position);
    if (i < 0)
        return;
    if (i != wheelSmith)
        wheelTravel = 0.0f;
    wheelSmith = i;

    // One hit per notch, up adds; smooth wheels add up their small movements.
    wheelTravel += wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    const int notches = (int) (wheelTravel / wheelNotch);
    if (notches == 0)
        return;
    wheelTravel -= (float) notches * wheelNotch;

    const int steps = juce::jlimit (1, 16, juce::roundToInt (pv (processor.apvts, sm::rid (i, "steg"))));
    const float current = pv (processor.apvts, sm::rid (i, "slag"));
    const int hits = juce::jlimit (0, steps, juce::jmin (juce::roundToInt (current), steps) + notches);
    if ((float) hits != current)
        processor.setParam (sm::rid (i, "slag"), (float) hits);
}

void RingView::paint (juce::Graphics& out)
{
    using namespace ArmColours;
    const auto patch = processor.readPatch();
    const auto& engine = processor.engine;
    const double beat = shownBeat();
    const bool storm = engine.uiStorm.load();
    const auto c = centre();
    const float R = outerRadius();

    // The view is drawn into its own opaque frame, on the device's pixels,
    // and copied out whole: the large translucent hit polygons, their
    // strokes, the ring lines and the kept pictures are blended there
    // directly (see PathFill.h), which is faster than blending into the
    // host's picture. Where no device grid can be named, the frame is drawn
    // at the context's pixel scale and drawn back through it.
    const auto grid = deviceGrid (out);
    sprites.place (grid.value_or (DeviceGrid { out.getInternalContext().getPhysicalPixelScaleFactor(), {} })
                       .place (getLocalBounds()));
    auto& frame = sprites.frame();
    juce::Graphics g (frame);
    g.addTransform (sprites.toFrame());

    // The glow and the outer ring's line come with the backdrop: nothing is
    // drawn between them.
    const float glow = patch.glod;
    const auto ringColour = [&patch, this] (int i) {
        return (i == selected ? line2.brighter (0.35f) : line2).withAlpha (patch.rings[i].on ? 1.0f : 0.5f);
    };
    sprites.backdrop (getWidth(), getHeight(),
                      heatColour (0.35f + 0.5f * glow).withAlpha (0.16f + 0.14f * glow), ringColour (0),
                      selected == 0 ? 1.6f : 1.0f);

    if (R > 0.0f)
    {
        for (int i = 0; i < 4; ++i)
        {
            const auto& ring = patch.rings[i];
            const bool on = ring.on;
            const bool isSelected = i == selected;
            const float f = flash[i];
            const auto lane = ArmColours::lane (i);
            const float radius = R * ringRadius (i);

            if (i > 0)
            {
                const juce::Rectangle<float> circle (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
                fillEdgeTableRGB (frame, sprites.ringLine (i, circle, isSelected ? 1.6f : 1.0f), ringColour (i));
            }

            // The whole cycle the playhead is in, with that cycle's period.
            const int n = juce::jlimit (1, 16, ring.steg);
            const double perStep = sm::stepBeats (ring.takt, storm);
            const auto [step, period] = sm::rings::stepClock (beat + 1e-7, perStep, patch.ettan);
            const int cur = (int) (((step % n) + n) % n);
            const long base = step - cur;
            paintedStep[i] = cur;

            sm::rings::StepInfo steps[16];
            juce::Point<float> at[16];
            juce::Point<float> corners[16];
            int sounding = 0;
            for (int m = 0; m < n; ++m)
            {
                steps[m] = sm::rings::info (i, base + m, period, patch);
                at[m] = stepPosition (i, m, n);
                if (! (steps[m].hit && steps[m].plays))
                    continue;
                corners[sounding++] = at[m];
            }
            if (sounding >= 2)
            {
                if (sounding >= 3)
                {
                    fillEdgeTableRGB (frame, sprites.polygon (i, corners, sounding),
                                      lane.withAlpha (0.12f * f + (on ? 0.06f : 0.02f)));
                }
                fillEdgeTableRGB (frame, sprites.stroke (i, corners, sounding, 1.2f + 1.2f * f),
                                  lane.withAlpha (on ? 0.45f + 0.4f * f : 0.15f));
            }

            for (int m = 0; m < n; ++m)
            {
                const auto p = at[m];
                const auto& r = steps[m];
                if (on && m == cur)
                {
                    // The lit playhead changes with the flash: drawn directly.
                    const float s = 9.0f + 5.0f * f;
                    if (r.hit && r.plays)
                    {
                        g.setColour (heatColour (0.7f + 0.3f * f).withAlpha (0.35f * f));
                        RingSprites::fillDot (g, p, 3.2f * s);
                        g.setColour (heatColour (0.75f + 0.25f * f));
                        RingSprites::fillDot (g, p, s);
                    }
                    else if (r.hit)
                    {
                        g.setColour (lane.withAlpha (0.6f));
                        RingSprites::ringDot (g, p, s, 1.2f);
                    }
                    else
                    {
                        g.setColour (text.withAlpha (0.8f));
                        RingSprites::fillDot (g, p, 5.0f);
                    }
                    continue;
                }
                const auto kind = r.hit && r.plays && on ? RingSprites::soundingHit
                                  : r.hit               ? (on ? RingSprites::silentHit : RingSprites::hitOfIdleSmith)
                                  : on                  ? RingSprites::restOn
                                                        : RingSprites::restOff;
                sprites.mark (i, m, p, kind, lane);
            }
        }
    }

    for (const auto& s : sparks)
        sprites.spark ({ s.x, s.y }, s.age / s.life);

    paintPlate (g, patch);

    out.setColour (juce::Colours::black);
    if (grid)
        copyDevicePicture (out, frame, sprites.placement().at);
    else
        out.drawImageTransformed (frame, sprites.toFrame().inverted());
}
