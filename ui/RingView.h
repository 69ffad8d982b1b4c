#pragma once

#include "Patch.h"
#include "RingSprites.h"
#include "Spark.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

class FerrikProcessor;

// The radius of smith 0..3's ring as a share of the outermost ring's radius.
float ringRadius (int smith);

// The colour scale of heat, 0 = dull ember to 1 = white-yellow; clamped.
juce::Colour heatColour (float v);

// The four concentric rings: each smith's pattern for the cycle the playhead
// is in, the sounding hits joined into a polygon, the playhead step lit, and
// in the centre the key, tempo, countdown to the one and a held gesture.
// A click on a ring selects that smith, a drag around the centre turns its
// pattern, the wheel adds or removes hits. Everything is read afresh on each
// paint; the content's timer feeds the flashes and sparks. The view is opaque:
// it paints the ring panel's colour under its rings itself.
class RingView : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit RingView (FerrikProcessor&);
    ~RingView() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // Geometry of the current size.
    juce::Point<float> centre() const;
    float outerRadius() const;
    juce::Point<float> stepPosition (int smith, int step, int steps) const;

    // The smith whose ring lies nearest to the point, or -1 when none lies
    // within a tenth of the outer radius. On a tie the outer ring wins.
    int pickSmith (juce::Point<float> p) const;

    // The centre plate's texts as the engine and the parameters stand now.
    juce::String keyText() const;       // the key that sounds
    juce::String transposeText() const; // the keyboard's transposition; empty at 0
    juce::String countdownText() const; // empty with the one switched off
    juce::String badgeText() const;     // empty when nothing is held or hardened

    // The beat the view shows: the engine's while the transport plays; while
    // it is stopped, the last beat the content's timer saw played, so that
    // the playhead and the countdown stand still (the engine's position may
    // run on by itself).
    double shownBeat() const;
    // Called by the content's timer on every tick.
    void followTransport();

    std::function<void (int)> onSelect;
    int selected = 0;
    int lastHitCount[4] {};
    float lastMeter[4] {};
    int paintedStep[4] {};
    float flash[4] {};
    std::vector<Spark> sparks;

    int dragSmith = -1;
    int dragStartRotation = 0;
    double dragStartAngle = 0.0;

private:
    // Pointer angle in turns, 0 at twelve o'clock growing clockwise, in [0, 1).
    double turnsOf (juce::Point<float> p) const;
    void endDrag();
    void paintPlate (juce::Graphics&, const sm::SeqPatch&);
    void drawPlate (juce::Graphics&, const sm::SeqPatch&);
    juce::String keyText (const sm::SeqPatch&) const;
    juce::String countdownText (const sm::SeqPatch&) const;
    int barsToTheOne (const sm::SeqPatch&) const; // 1..ettan, 0 with the one switched off
    juce::String badgeText (const sm::SeqPatch&) const;

    FerrikProcessor& processor;
    double heldBeat = 0.0;
    bool holding = false, seenPlaying = false;
    juce::RangedAudioParameter* dragParam = nullptr;
    float wheelTravel = 0.0f;
    int wheelSmith = -1;

    // Pictures reused between frames: the backdrop, resting marks and sparks,
    // and the centre plate with what decided its look when it was drawn.
    RingSprites sprites;
    juce::Image plateImage;
    int plateX = 0, plateY = 0;
    std::array<int, 9> plateLook {};
    DeviceGrid::Placement platePlacement;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RingView)
};
