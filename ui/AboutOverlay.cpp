/*
 * Draws the about card: a 90 % veil of the ground colour over the whole component, with a fixed
 * 680 by 520 card centred on it. The card shows a hazard-striped top edge, the translated heading
 * and tagline, the story text and a footer with the title and subtitle. Every string passes
 * through the sprak translation, so the card follows the current language. A click anywhere on the
 * component hides it.
 */
#include "AboutOverlay.h"

#include "ArmColours.h"
#include "Sprak.h"
#include "TextLine.h"

using namespace ArmColours;
using sprak::trU;

AboutOverlay::AboutOverlay (const juce::String& t, const juce::String& s) : title (t), subtitle (s) {}

juce::Point<int> AboutOverlay::cardOrigin (int width, int height)
{
    // The card keeps its size and is centred. An 800 by 600 area gives (60, 40); a smaller area
    // gives a negative origin and cuts the card equally on both sides.
    return { (width - 680) / 2, (height - 520) / 2 };
}

void AboutOverlay::mouseDown (const juce::MouseEvent&)
{
    // Reacts to a click anywhere on the component, the card included.
    setVisible (false);
}

namespace
{
    juce::Font scaled (float height, int style, float horizontalScale)
    {
        juce::Font f (height, style);
        f.setHorizontalScale (horizontalScale);
        return f;
    }
}

// Built from translated pieces in two weights, with the names in bold sodium. Word wrapping lets
// the layout width decide where lines break.
juce::AttributedString AboutOverlay::story()
{
    const juce::Font plain (14.5f, juce::Font::plain);
    const juce::Font bold (14.5f, juce::Font::bold);
    juce::AttributedString s;
    s.setLineSpacing (5.0f);
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setReadingDirection (juce::AttributedString::natural);
    s.append (trU ("Ostvind Audio är en liten verkstad i ett gammalt hamnmagasin i "), plain, text);
    s.append (trU ("Gävle"), bold, sodium);
    s.append (trU (", där vinden från Bottenhavet blåser rakt genom väggarna. Här bygger vi instrument "
                   "som beter sig som maskiner med eget huvud: de lyssnar på tempot, minns vad de har "
                   "spelat och hittar alltid hem igen.\n\n"),
              plain, text);
    s.append (trU ("FERRIK"), bold, sodium);
    s.append (trU (" är smedjan i Verkstan: fyra smeder som slår skeva euklidiska mönster på glödande metall. "
                   "Det går aldrig riktigt i takt, men det landar alltid på ettan."),
              plain, text);
    return s;
}

void AboutOverlay::paint (juce::Graphics& g)
{
    g.fillAll (ground.withAlpha (0.9f));

    const auto [x, y] = cardOrigin (getWidth(), getHeight());
    const auto fx = (float) x;
    const auto fy = (float) y;
    g.setColour (panel);
    g.fillRoundedRectangle (fx, fy, 680.0f, 520.0f, 8.0f);
    g.setColour (sodium);
    // Inset by half a pixel so the 1.2 px outline lies on the card's edge instead of straddling
    // it.
    g.drawRoundedRectangle (fx + 0.5f, fy + 0.5f, 679.0f, 519.0f, 8.0f, 1.2f);

    // Hazard stripes along the card's top edge.
    {
        juce::Graphics::ScopedSaveState clip (g);
        // The clip confines the stripes to a 10 px band inside the side borders. The loop starts
        // one stripe pitch to the left, so the first slanted stripe still covers the left end.
        // Each stripe is a right-leaning parallelogram, 10 px wide and tall, repeated every 20 px.
        g.reduceClipRegion (x + 1, y, 678, 10);
        g.setColour (sodium);
        for (int sx = x + 1 - 20; sx < x + 1 + 678; sx += 20)
        {
            juce::Path stripe;
            stripe.startNewSubPath ((float) sx, fy + 10.0f);
            stripe.lineTo ((float) sx + 10.0f, fy);
            stripe.lineTo ((float) sx + 20.0f, fy);
            stripe.lineTo ((float) sx + 10.0f, fy + 10.0f);
            stripe.closeSubPath();
            g.fillPath (stripe);
        }
    }

    const int left = x + 44;
    g.setColour (sodium);
    // A 0.8 horizontal scale narrows the large heading.
    g.setFont (scaled (46.0f, juce::Font::bold, 0.8f));
    drawLine (g, sprak::tr ("VERKSTAN"), juce::Rectangle<int> (left, y + 38, 592, 48), juce::Justification::centredLeft);

    g.setColour (muted);
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    drawLine (g, trU ("OSTVIND AUDIO"), juce::Rectangle<int> (left, y + 86, 592, 16), juce::Justification::centredLeft);

    g.setColour (text);
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    drawLine (g, trU ("Verktyg för musik som aldrig står still"), juce::Rectangle<int> (left, y + 128, 592, 30), juce::Justification::centredLeft);

    {
        juce::TextLayout layout;
        layout.createLayout (story(), 592.0f);
        // Uses the laid-out height plus 4, capped at 322. The clip cuts off any text beyond that.
        const juce::Rectangle<float> area ((float) left, fy + 170.0f, 592.0f,
                                           juce::jmin (std::floor (layout.getHeight()) + 4.0f, 322.0f));
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (area.getSmallestIntegerContainer());
        layout.draw (g, area);
    }

    const juce::Rectangle<int> footer (left, y + 480, 592, 18);
    g.setColour (muted);
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    // Both footer strings share one rectangle, one justified left and the other right.
    drawLine (g, title + trU ("  ·  ") + subtitle, footer, juce::Justification::centredLeft);
    drawLine (g, trU ("Klicka för att stänga"), footer, juce::Justification::centredRight);
}
