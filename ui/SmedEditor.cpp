/*
 * Edits one smith at a time: thirteen knobs, a rate and a team chooser and a die, all bound to
 * that smith's parameters by select, which rebinds them when another smith is picked. The panel
 * paints a title, the material and hammer, and a description, all taken from shown(). refresh
 * compares shown() with what was last asked for and repaints the whole panel only when it differs,
 * or when a partial paint has seen it differ.
 */
#include "SmedEditor.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"
#include "KeptPicture.h"
#include "Panel.h"
#include "RingRow.h"
#include "Sprak.h"
#include "TextLine.h"

using sprak::tr;
using sprak::trU;

SmedEditor::SmedEditor (FerrikProcessor& p) : processor (p)
{
    // Indexed by knob, in the same order as ids and names in select.
    static const char* const tips[13] {
        "Hur många steg ringen har (1-16)",
        "Hur många av stegen som slås. Sprids jämnt: euklidiskt",
        "Vrider mönstret ett steg i taget",
        "Hur lång tonslingan är. Annan längd än slagen: tonerna glider isär och möts på ettan",
        "Hur många skalsteg slingan får använda",
        "Oktav upp eller ner",
        "Hur länge metallen ringer",
        "Mörk eller ljus klang",
        "Hammaren studsar på städet: allt tätare, allt svagare",
        "Slaget studsar vidare till nästa smed",
        "Tonerna glider in i varandra",
        "Vänster eller höger",
        "Smedens volym",
    };

    // Item ids start at 1 because a ComboBox keeps 0 for no selection.
    rateBox.addItemList (sm::rateNames(), 1);
    teamBox.addItemList (sm::lagNames(), 1);
    rateBox.setTooltip (trU ("Hur fort smeden slår"));
    teamBox.setTooltip (trU ("Smeder i samma lag turas om att slå, som två smeder vid samma städ"));
    addAndMakeVisible (rateBox);
    addAndMakeVisible (teamBox);
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        knobs[k].slider.setTooltip (trU (tips[k]));
        knobs[k].setBackground (ArmColours::panel);
        addAndMakeVisible (knobs[k]);
    }

    smithDie.setTooltip (trU ("Slumpa den här smeden"));
    smithDie.onClick = [this] {
        smithDie.roll();
        // smith is read when the lambda runs, so the die acts on the smith selected at that time.
        processor.dieUndo.roll (processor, [this] { processor.randomiseRing (smith); });
    };
    addAndMakeVisible (smithDie);
    // Redrawn at 10 Hz by the content's timer, reused by the frames between;
    // opaque, as it paints the content's ground in its corners itself.
    setOpaque (true);
    keepPicture (*this);

    select (0);
}

void SmedEditor::select (int s)
{
    static const char* const ids[13] { "steg", "slag", "vrid", "toner", "omf", "okt", "klang",
                                       "ljus", "studs", "kedja", "glid", "pan", "niva" };
    static const char* const names[13] { "STEG", "SLAG", "VRID", "TONER", "OMFÅNG", "OKTAV", "KLANG",
                                         "LJUS", "STUDS", "KEDJA", "GLID", "PAN", "NIVÅ" };
    smith = s;
    const auto lane = ArmColours::lane (smith);
    auto& state = processor.apvts;

    for (size_t k = 0; k < knobs.size(); ++k)
    {
        knobs[k].attach (state, sm::rid (smith, ids[k]), trU (names[k]));
        knobs[k].slider.setColour (juce::Slider::rotarySliderFillColourId, lane);
        knobs[k].repaint();
    }

    // Both attachments are dropped first, so a box never stays bound to the previous smith; where
    // the new smith lacks the parameter, the box is left unbound.
    rateAttachment.reset();
    teamAttachment.reset();
    if (state.getParameter (sm::rid (smith, "takt")) != nullptr)
        rateAttachment = std::make_unique<ComboAttachment> (state, sm::rid (smith, "takt"), rateBox);
    if (state.getParameter (sm::rid (smith, "lag")) != nullptr)
        teamAttachment = std::make_unique<ComboAttachment> (state, sm::rid (smith, "lag"), teamBox);

    rateBox.setColour (juce::ComboBox::arrowColourId, lane);
    teamBox.setColour (juce::ComboBox::arrowColourId, lane);
    repaint();
}

void SmedEditor::resized()
{
    // A margin of 12 at the sides and 10 at top and bottom; jmax keeps a tiny panel from giving
    // negative sizes.
    auto inner = juce::Rectangle<int> (12, 10, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 20));
    auto top = inner.removeFromTop (juce::jmin (24, inner.getHeight()));
    // The top row is filled from the right: die 24, gap 8, team 96, gap 6, rate 82. The rest is
    // left to the title and heading that paint draws.
    smithDie.setBounds (top.removeFromRight (24));
    top.removeFromRight (8);
    teamBox.setBounds (top.removeFromRight (96));
    top.removeFromRight (6);
    rateBox.setBounds (top.removeFromRight (82));
    inner.removeFromTop (20); // the material's description, and a gap

    auto upper = inner.removeFromTop (inner.getHeight() / 2);
    auto lower = inner;
    // Six knobs above and seven below; at a width of 600 the upper ones get 100 each and the lower
    // 85 each, with the 5 left over unused.
    const int upperWidth = upper.getWidth() / 6;
    const int lowerWidth = lower.getWidth() / 7;
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        if (k < 6)
            knobs[k].setBounds (upper.removeFromLeft (upperWidth));
        else
            knobs[k].setBounds (lower.removeFromLeft (lowerWidth));
    }
}

SmedEditor::Shown SmedEditor::shown() const
{
    const auto patch = processor.readPatch();
    const auto& ring = patch.rings[smith];
    const auto& materials = sm::materialNames();
    const auto& hammers = sm::hammerNames();
    // Clamped so that an out-of-range patch value still names an entry.
    const int mat = juce::jlimit (0, materials.size() - 1, ring.mat);
    const int ham = juce::jlimit (0, hammers.size() - 1, ring.ham);
    return { tr ("SMED ") + juce::String (smith + 1), tr (materials[mat]) + trU (" · ") + tr (hammers[ham]),
             tr (sm::materialHelp()[mat]) };
}

void SmedEditor::refresh()
{
    const auto now = shown();
    // A paint that covered only a knob may have met new texts without drawing them in full, so
    // paintedOther forces the whole repaint here.
    if (now != shownAsked || paintedOther)
    {
        shownAsked = now;
        paintedOther = false;
        repaint();
    }
}

void SmedEditor::paint (juce::Graphics& g)
{
    // As in RingRow::paint: a paint for a knob that moved covers that knob only.
    const auto now = shown();
    if (now != shownAsked)
        paintedOther = true;

    using namespace ArmColours;
    g.fillAll (ground);
    drawPanel (g, getLocalBounds(), {}, {});

    // The title, then material and hammer up to the choosers in the top
    // row; the description across the panel's width below.
    const int w = getWidth();
    // Equals the top row's height in resized, so the title lines up with the choosers.
    const int th = juce::jmin (24, juce::jmax (0, getHeight() - 20));
    g.setColour (ArmColours::lane (smith));
    g.setFont (juce::Font (17.0f, juce::Font::bold));
    drawLine (g, now.title, juce::Rectangle<int> (14, 10, 74, th), juce::Justification::centredLeft);

    g.setColour (muted);
    g.setFont (juce::Font (11.0f));
    // The heading runs from x 92 to 8 pixels short of the rate chooser.
    drawLine (g, now.heading, juce::Rectangle<int> (92, 10, juce::jmax (0, rateBox.getX() - 8 - 92), th),
              juce::Justification::centredLeft);
    drawLine (g, now.description, juce::Rectangle<int> (14, 10 + th, juce::jmax (0, w - 28), 16),
              juce::Justification::centredLeft);
}
