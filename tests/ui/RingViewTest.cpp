#include "EditorFixture.h"
#include "Pointer.h"
#include "Rings.h"
#include "Tables.h"

#include <cmath>

// Preset 0 in a Swedish editor; the timer is stopped so that nothing but the
// test paints or moves the view. The view is 552 x 552: centre (276, 276),
// outer radius 250.
class RingViewTest : public EditorTest
{
protected:
    void SetUp() override
    {
        open (false);
        content().stopTimer();
        view().sparks.clear();
    }

    RingView& view() { return content().ringView; }

    // A point on smith i's ring, a share of a turn clockwise from twelve o'clock.
    juce::Point<float> onRing (int smith, double turns, float offset = 0.0f)
    {
        const float r = view().outerRadius() * ringRadius (smith) + offset;
        const double a = turns * juce::MathConstants<double>::twoPi;
        return view().centre() + juce::Point<float> ((float) std::sin (a) * r, (float) -std::cos (a) * r);
    }

    float param (const juce::String& id) { return pv (processor.apvts, id); }
};

TEST_F (RingViewTest, GeometryAndPicking)
{
    auto& v = view();
    EXPECT_EQ (v.centre(), juce::Point<float> (276.0f, 276.0f));
    EXPECT_EQ (v.outerRadius(), 250.0f);
    EXPECT_EQ (v.stepPosition (0, 0, 16), juce::Point<float> (276.0f, 26.0f));
    EXPECT_NEAR (v.stepPosition (0, 4, 16).x, 526.0f, 1e-3f);
    EXPECT_NEAR (v.stepPosition (3, 2, 4).y, 276.0f + 92.5f, 1e-3f); // smith 4 at 0.37 R, half way round

    const float r0 = 250.0f * ringRadius (0), r1 = 250.0f * ringRadius (1), r3 = 250.0f * ringRadius (3);
    // Neighbouring rings lie 0.21 R apart, so the point half way between two
    // is 0.105 R from both: too far to pick either.
    const float between = (r0 + r1) * 0.5f;
    const std::pair<float, int> cases[] = {
        { r0, 0 }, { r1, 1 }, { 250.0f * ringRadius (2), 2 }, { r3, 3 },
        { between, -1 }, { r0 - 24.9f, 0 }, { r1 + 24.9f, 1 },
        { r0 + 24.9f, 0 },       // within a tenth of R outside the outer ring
        { r0 + 25.0f, -1 },      // a tenth of R: nothing
        { r3 - 25.0f, -1 }, { 0.0f, -1 },
    };
    for (const auto& [d, smith] : cases)
        EXPECT_EQ (v.pickSmith (v.centre() + juce::Point<float> (0.0f, -d)), smith) << "distance " << d;

    // A click on a ring selects that smith everywhere; a click off every ring
    // changes nothing and drags nothing.
    v.mouseDown (pointerAt (v, onRing (2, 0.3)));
    v.mouseUp (pointerAt (v, onRing (2, 0.3)));
    EXPECT_EQ (content().selectedSmith, 2);
    EXPECT_EQ (v.selected, 2);
    EXPECT_EQ (content().smedEditor.selectedSmith(), 2);
    EXPECT_TRUE (content().rows[2]->selected);
    EXPECT_FALSE (content().rows[0]->selected);

    v.mouseDown (pointerAt (v, v.centre()));
    EXPECT_EQ (content().selectedSmith, 2);
    EXPECT_EQ (v.dragSmith, -1);
    v.mouseDrag (pointerAt (v, onRing (0, 0.5), v.centre()));
    v.mouseUp (pointerAt (v, onRing (0, 0.5)));
    EXPECT_EQ (param ("r1_vrid"), 0.0f);
}

TEST_F (RingViewTest, DragTurnsThePatternOneStepPerStepOfArc)
{
    GestureCounter gestures;
    processor.addListener (&gestures);
    auto& v = view();

    // Smith 1: 16 steps from rotation 14, so a quarter turn wraps to 2.
    processor.setParam ("r1_vrid", 14.0f);
    gestures.begins.clear();
    gestures.ends.clear();
    const auto start = onRing (0, 0.0);
    v.mouseDown (pointerAt (v, start));
    EXPECT_EQ (v.dragSmith, 0);
    EXPECT_EQ (v.dragStartRotation, 14);
    const std::pair<double, float> outer[] = { { 0.25, 2.0f }, { 0.5, 6.0f }, { 0.97, 14.0f }, { 0.94, 13.0f },
                                               { 0.0, 14.0f } };
    for (const auto& [turns, rotation] : outer)
    {
        // The pointer may wander off the ring: only its angle counts.
        v.mouseDrag (pointerAt (v, onRing (0, turns, -60.0f), start));
        EXPECT_EQ (param ("r1_vrid"), rotation) << turns;
    }
    v.mouseUp (pointerAt (v, start));
    EXPECT_EQ (v.dragSmith, -1);

    // One host gesture around the whole drag.
    const int index = sm::paramIds().indexOf ("r1_vrid");
    EXPECT_EQ (gestures.begins[index], 1);
    EXPECT_EQ (gestures.ends[index], 1);
    EXPECT_EQ (gestures.begins.size(), 1u);

    // Smith 4: 7 steps from rotation 1; a seventh of a turn is one step and a
    // step back from 0 lands on 6, so the drawn hits stay under the pointer.
    processor.setParam ("r4_vrid", 1.0f);
    const auto inner = onRing (3, 0.1);
    v.mouseDown (pointerAt (v, inner));
    EXPECT_EQ (v.dragSmith, 3);
    const std::pair<double, float> seven[] = { { 0.1 + 1.0 / 7.0, 2.0f }, { 0.1 + 3.0 / 7.0, 4.0f },
                                               { 0.1 - 1.0 / 7.0, 0.0f }, { 0.1 - 2.0 / 7.0, 6.0f } };
    for (const auto& [turns, rotation] : seven)
    {
        v.mouseDrag (pointerAt (v, onRing (3, turns), inner));
        EXPECT_EQ (param ("r4_vrid"), rotation) << turns;
    }
    v.mouseUp (pointerAt (v, inner));
    processor.removeListener (&gestures);
}

TEST_F (RingViewTest, WheelChangesTheHitsOfTheRingUnderThePointer)
{
    auto& v = view();
    const float notch = 50.0f / 256.0f; // one notch as the X11 peer reports it
    auto wheel = [&v] (juce::Point<float> at, float deltaY, bool reversed = false) {
        juce::MouseWheelDetails details { 0.0f, deltaY, reversed, false, false };
        v.mouseWheelMove (pointerAt (v, at), details);
    };

    // Smith 2 (16 steps, no hits in preset 0): up adds, down removes, 0 is the floor.
    struct Case { float delta; bool reversed; float hits; };
    const Case cases[] = { { notch, false, 1.0f }, { 2.0f * notch, false, 3.0f }, { -notch, false, 2.0f },
                           { notch, true, 1.0f }, { notch * 0.5f, false, 1.0f }, { notch * 0.5f, false, 2.0f },
                           { -5.0f * notch, false, 0.0f } };
    for (const auto& c : cases)
    {
        wheel (onRing (1, 0.6, 3.0f), c.delta, c.reversed);
        EXPECT_EQ (param ("r2_slag"), c.hits) << c.delta;
    }

    // Smith 4 has 7 steps: the hits stop at 7.
    wheel (onRing (3, 0.2), 10.0f * notch);
    EXPECT_EQ (param ("r4_slag"), 7.0f);

    // Off every ring nothing changes.
    wheel (v.centre(), notch);
    wheel ({ 2.0f, 2.0f }, notch);
    EXPECT_EQ (param ("r1_slag"), 5.0f);
    EXPECT_EQ (param ("r4_slag"), 7.0f);
    EXPECT_EQ (param ("r2_slag"), 0.0f);
}

namespace
{
juce::Colour paler (juce::Colour c)
{
    auto up = [] (int x) { return (juce::uint8) (255 - (255 - x) * 5 / 6); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()));
}
} // namespace

TEST_F (RingViewTest, PaintShowsTheCycleThePlayheadIsIn)
{
    auto& v = view();
    auto& engine = processor.engine;
    processor.setParam ("r1_vrid", 3.0f);
    processor.setParam ("r2_on", 1.0f);
    processor.setParam ("r2_slag", 6.0f);
    processor.setParam ("r2_lag", 1.0f); // smiths 2 and 3 in team A: turns silence some hits
    processor.setParam ("r3_lag", 1.0f);

    // (beat, storm) → the playhead step of each ring; ettan every 4 bars.
    struct Case { double beat; bool storm; int steps[4]; };
    const Case cases[] = { { 5.1, false, { 4, 4, 4, 6 } }, { 5.1, true, { 8, 8, 8, 5 } },
                           { 29.0, false, { 4, 4, 4, 3 } } };
    for (const auto& c : cases)
    {
        engine.uiBeat.store (c.beat);
        engine.uiStorm.store (c.storm);
        const auto image = paintOf (v);
        const auto patch = processor.readPatch();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (v.paintedStep[i], c.steps[i]) << c.beat << " smith " << i;
            const int n = patch.rings[i].steg;
            const double perStep = sm::stepBeats (patch.rings[i].takt, c.storm);
            const auto [step, period] = sm::rings::stepClock (c.beat + 1e-7, perStep, patch.ettan);
            const long base = step - v.paintedStep[i];
            for (int m = 0; m < n; ++m)
            {
                const auto r = sm::rings::info (i, base + m, period, patch);
                const auto at = v.stepPosition (i, m, n);
                const auto pixel = image.getPixelAt ((int) at.x, (int) at.y);
                juce::Colour expected;
                if (m == v.paintedStep[i] && r.hit && r.plays)
                    expected = heatColour (0.75f);
                else if (r.hit && r.plays)
                    expected = ArmColours::lane (i);
                else if (! r.hit && m != v.paintedStep[i])
                    expected = paler (ArmColours::line2);
                else
                    continue; // outlines: their centre shows what lies beneath
                EXPECT_EQ (pixel, expected) << c.beat << " smith " << i << " step " << m;
            }
        }
    }
}

TEST_F (RingViewTest, PlateTexts)
{
    auto& v = view();
    auto& engine = processor.engine;

    // The countdown to the one, with ettan every 4 bars (choice 3), 1 bar (1) and off (0).
    struct Countdown { int ettan; double beat; const char* text; };
    const Countdown countdowns[] = { { 3, 12.0, "ETTAN NU" }, { 3, 0.0, "ETTAN OM 4" }, { 3, 4.0, "ETTAN OM 3" },
                                     { 3, 15.99, "ETTAN NU" }, { 3, 16.0, "ETTAN OM 4" }, { 1, 5.5, "ETTAN NU" },
                                     { 0, 12.0, "" } };
    for (const auto& c : countdowns)
    {
        processor.setParam ("ettan", (float) c.ettan);
        engine.uiBeat.store (c.beat);
        EXPECT_EQ (v.countdownText(), c.text) << c.ettan << " at " << c.beat;
    }

    // The key that sounds: root F (5) moved by the keyboard, with the
    // transposition beside it; the scale's name cut to six characters but
    // never ending in a blank.
    processor.setParam ("grund", 5.0f);
    processor.setParam ("skala", 2.0f);
    engine.uiTranspose.store (-7);
    EXPECT_EQ (v.keyText(), "A# DORISK");
    EXPECT_EQ (v.transposeText(), "TRANSPONERAD -7");
    engine.uiTranspose.store (4);
    processor.setParam ("skala", 4.0f);
    EXPECT_EQ (v.keyText(), "A HARMON");
    EXPECT_EQ (v.transposeText(), "TRANSPONERAD +4");
    engine.uiTranspose.store (0);
    EXPECT_EQ (v.transposeText(), "");

    // In English the word list's texts, the scale's name in English.
    open (true);
    {
        auto& en = content().ringView;
        struct Case { int skala; int transpose; int ettan; double beat; const char* key; const char* countdown; };
        const Case cases[] = { { 1, 0, 3, 12.0, "F PHRYGI", "THE ONE NOW" }, { 3, 2, 3, 0.0, "G MINOR P", "THE ONE IN 4" },
                               { 0, -5, 2, 4.0, "C MINOR", "THE ONE NOW" }, { 8, 1, 4, 8.0, "F# CHROMA", "THE ONE IN 6" } };
        for (const auto& k : cases)
        {
            processor.setParam ("skala", (float) k.skala);
            processor.setParam ("ettan", (float) k.ettan);
            engine.uiTranspose.store (k.transpose);
            engine.uiBeat.store (k.beat);
            EXPECT_EQ (en.keyText(), k.key);
            EXPECT_EQ (en.countdownText(), k.countdown);
        }
        EXPECT_EQ (en.transposeText(), "TRANSPOSED +1");
    }
    processor.setParam ("skala", 4.0f);
    engine.uiTranspose.store (4);

    // The badge: a held gesture, else the hardening.
    struct Badge { int gesture; bool harda; const char* sv; const char* en; };
    const Badge badges[] = { { 24, false, "SLÄCK", "QUENCH" },        { 25, false, "STORM", "STORM" },
                             { 26, false, "ÄSSJAN", "THE HEARTH" },   { 27, true, "HÄRDNING", "HARDENING" },
                             { -1, true, "HÄRDAD", "HARDENED" },      { -1, false, "", "" } };
    for (const bool english : { false, true })
    {
        open (english);
        for (const auto& b : badges)
        {
            engine.uiGesture.store (b.gesture);
            processor.setParam ("harda", b.harda ? 1.0f : 0.0f);
            EXPECT_EQ (content().ringView.badgeText(), juce::String::fromUTF8 (english ? b.en : b.sv)) << b.gesture;
        }
        EXPECT_EQ (content().ringView.keyText(), "A HARMON");
    }
}
