/*
 * Draws a button that looks like a die and can carry a caption. roll() picks a random face and
 * repaints. pips() turns a face into pip centres given as fractions of the die's side. dieArea()
 * places the die's square, and paintButton scales those fractions into it. With a caption,
 * paintButton first draws a rounded body with the translated caption to the right of the die;
 * without one the die fills the button. The die's colour follows the hover and press state.
 */
#include "DiceButton.h"

#include "ArmColours.h"
#include "Sprak.h"
#include "TextLine.h"

DiceButton::DiceButton (const juce::String& c) : juce::Button ("dice"), caption (c) {}

void DiceButton::roll()
{
    // nextInt (6) yields 0..5, so face always lands in 1..6, the range pips lays out as a real
    // die.
    face = 1 + juce::Random::getSystemRandom().nextInt (6);
    repaint();
}

// Each face is built in layers. Odd faces get the centre, faces above 1 get one diagonal pair,
// faces above 3 the other diagonal, and 6 the middle pair. For example, 5 gives the centre plus
// both diagonals (five points), 4 gives both diagonals (four) and 0 gives none.
std::vector<juce::Point<float>> DiceButton::pips (int face)
{
    std::vector<juce::Point<float>> at;
    if (face % 2 == 1)
        at.push_back ({ 0.5f, 0.5f });
    if (face > 1)
        at.insert (at.end(), { { 0.27f, 0.27f }, { 0.73f, 0.73f } });
    if (face > 3)
        at.insert (at.end(), { { 0.73f, 0.27f }, { 0.27f, 0.73f } });
    if (face == 6)
        at.insert (at.end(), { { 0.27f, 0.5f }, { 0.73f, 0.5f } });
    return at;
}

juce::Rectangle<float> DiceButton::dieArea() const
{
    // A one-pixel inset on each side, clamped at zero so a button narrower than 2 px yields an
    // empty die instead of a negative size.
    const float w = (float) juce::jmax (0, getWidth() - 2);
    const float h = (float) juce::jmax (0, getHeight() - 2);
    if (caption.isEmpty())
    {
        // Without a caption the die is the largest square that fits the inset area, centred in it.
        const float s = juce::jmin (w, h);
        return juce::Rectangle<float> (s, s).withCentre ({ 1.0f + w * 0.5f, 1.0f + h * 0.5f });
    }
    // With a caption the die shrinks by 8 px and sits 5 px from the left, centred vertically. For
    // example, an 84×30 button gives w=82, h=28, s=20 and y=5+(28-8-20)/2=5, so the die spans
    // 5..25.
    const float s = juce::jmax (0.0f, juce::jmin (w, h) - 8.0f);
    return { 5.0f, 5.0f + (h - 8.0f - s) * 0.5f, s, s };
}

void DiceButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    using namespace ArmColours;
    const float w = (float) juce::jmax (0, getWidth() - 2);
    const float h = (float) juce::jmax (0, getHeight() - 2);

    if (caption.isNotEmpty())
    {
        const juce::Rectangle<float> body (1.0f, 1.0f, w, h);
        g.setColour (isButtonDown ? raised.brighter (0.15f) : isMouseOver ? raised.brighter (0.06f) : raised);
        g.fillRoundedRectangle (body, 4.0f);
        g.setColour (isMouseOver || isButtonDown ? sodium : line2);
        g.drawRoundedRectangle (body, 4.0f, 1.0f);
        g.setColour (ArmColours::text);
        g.setFont (juce::Font (12.5f, juce::Font::bold));
        // The caption box starts at h+1, just past the die's square footprint, and gets the
        // remaining width w-h, clamped at zero.
        drawLine (g, sprak::tr (caption), juce::Rectangle<float> (h + 1.0f, 1.0f, juce::jmax (0.0f, w - h), h), juce::Justification::centred);
    }

    const auto die = dieArea();
    const float s = die.getWidth();
    auto paler = [] (juce::Colour c) {
        // Each channel keeps five sixths of its distance to white, moving one sixth toward white.
        // For example, 60 becomes 255-(195*5/6)=255-162=93 in integer arithmetic.
        auto up = [] (juce::uint8 x) { return (juce::uint8) (255 - (255 - x) * 5 / 6); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()));
    };
    g.setColour (isButtonDown ? paler (sodium) : isMouseOver ? sodium : sodiumDk);
    g.fillRoundedRectangle (die, 0.22f * s);

    g.setColour (ground);
    // The pip radius and the corner radius both scale with the side, so a face keeps its
    // proportions at any button size.
    const float r = 0.09f * s;
    for (const auto& p : pips (face))
        g.fillEllipse (die.getX() + p.x * s - r, die.getY() + p.y * s - r, 2.0f * r, 2.0f * r);
}
