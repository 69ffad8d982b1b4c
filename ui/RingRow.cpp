#include "RingRow.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"
#include "KeptPicture.h"
#include "Panel.h"
#include "Rings.h"
#include "Sprak.h"
#include "TextLine.h"

namespace sm
{
const juce::StringArray& materialHelp()
{
    static const juce::StringArray list = [] {
        juce::StringArray l;
        for (auto* t : { "Klar klocka. Lång klang, glittrande toppar", "Mörkt och tungt. Ett städ som klonkar",
                         "Skramlig plåt. Täta, ostämda toner, nästan gong", "Stämt rör. Ren grundton, bra till bas",
                         "Sträng av stål. Knäpp som en stålsträng",
                         "Ett helt ackord i städet. Varje slag blir en dub-stab" })
            l.add (juce::String::fromUTF8 (t));
        return l;
    }();
    return list;
}

const juce::StringArray& hammerHelp()
{
    static const juce::StringArray list = [] {
        juce::StringArray l;
        for (auto* t : { "Stålhammare: hårt, ljust anslag", "Klubba: mjukt, runt anslag",
                         "Gnistburst: brusigt och krispigt, väcker allt", "Blåsbälg: toner som andas och står kvar" })
            l.add (juce::String::fromUTF8 (t));
        return l;
    }();
    return list;
}
} // namespace sm

RingRow::RingRow (FerrikProcessor& p, int s) : processor (p), smith (s)
{
    auto& state = processor.apvts;
    const auto lane = ArmColours::lane (smith);

    onButton.setButtonText (sprak::tr ("SMED ") + juce::String (smith + 1));
    onButton.setColour (juce::TextButton::buttonOnColourId, lane);
    onButton.setClickingTogglesState (true);
    if (state.getParameter (sm::rid (smith, "on")) != nullptr)
        onAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            state, sm::rid (smith, "on"), onButton);
    // A press of the button switches the smith on or off and selects it; a
    // change of the parameter from elsewhere only shows.
    onButton.onClick = [this] {
        if (onButton.wasClickedByUser() && onSelect)
            onSelect (smith);
    };
    addAndMakeVisible (onButton);
    // Redrawn at 10 Hz by the content's timer, reused by the frames between;
    // opaque, as it paints the content's ground in its corners itself.
    setOpaque (true);
    keepPicture (*this);

    // Each chooser explains its choice in its tooltip, from the first
    // selection (the attachment's) on, in the editor's language.
    const std::pair<juce::ComboBox*, const juce::StringArray*> boxes[] { { &materialBox, &sm::materialHelp() },
                                                                        { &hammerBox, &sm::hammerHelp() } };
    for (const auto& [box, help] : boxes)
    {
        box->setColour (juce::ComboBox::arrowColourId, lane);
        box->onChange = [box = box, help = help] {
            const int i = box->getSelectedItemIndex();
            if (i >= 0 && i < help->size())
                box->setTooltip (sprak::tr ((*help)[i]));
        };
        addAndMakeVisible (*box);
    }
    materialBox.addItemList (sm::materialNames(), 1);
    hammerBox.addItemList (sm::hammerNames(), 1);
    if (state.getParameter (sm::rid (smith, "mat")) != nullptr)
        materialAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            state, sm::rid (smith, "mat"), materialBox);
    if (state.getParameter (sm::rid (smith, "ham")) != nullptr)
        hammerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            state, sm::rid (smith, "ham"), hammerBox);
}

void RingRow::resized()
{
    auto inner = juce::Rectangle<int> (6, 5, juce::jmax (0, getWidth() - 12), juce::jmax (0, getHeight() - 10));
    onButton.setBounds (inner.removeFromLeft (juce::jmin (78, inner.getWidth())));
    inner.removeFromLeft (6);
    // Room for the longest material and hammer, in either language.
    materialBox.setBounds (inner.removeFromLeft (122));
    inner.removeFromLeft (6);
    hammerBox.setBounds (inner.removeFromLeft (96));
    inner.removeFromLeft (10);
    infoArea = inner.toFloat();
}

juce::String RingRow::noteName (int midiNote)
{
    if (midiNote < 1)
        return "-";
    static const char* const names[12] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (names[midiNote % 12]) + juce::String (midiNote / 12 - 2);
}

juce::String RingRow::lastNoteText() const
{
    return noteName (processor.engine.lastNote[smith].load (std::memory_order_relaxed));
}

juce::String RingRow::readout() const
{
    const auto patch = processor.readPatch();
    const auto& ring = patch.rings[smith];
    const int hits = juce::jlimit (0, ring.steg, sm::rings::effectiveHits (ring.steg, ring.slag, patch.hammare));
    const auto& rates = sm::rateNames();
    return juce::String (hits) + "/" + juce::String (ring.steg) + "  "
           + rates[juce::jlimit (0, rates.size() - 1, ring.takt)];
}

RingRow::Shown RingRow::shown() const
{
    return { sprak::tr (readout()), lastNoteText(), processor.readPatch().rings[smith].on, selected };
}

void RingRow::refresh()
{
    const auto now = shown();
    if (now != shownAsked || paintedOther)
    {
        shownAsked = now;
        paintedOther = false;
        repaint();
    }
}

void RingRow::paint (juce::Graphics& g)
{
    // A paint for a child that changed covers that child only: had it drawn
    // something new, the rest of the row would still show the old. Then the
    // next refresh repaints the whole row.
    const auto now = shown();
    if (now != shownAsked)
        paintedOther = true;

    using namespace ArmColours;
    const auto lane = ArmColours::lane (smith);
    g.fillAll (ground);
    // Filled as rectangles away from the corners: a path cut by the clip of a
    // paint for one child would leave the pixels along the cut a shade off.
    fillRoundedBox (g, getLocalBounds(), 5.0f, now.selected ? raised : panel);
    g.setColour (now.selected ? lane : line);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 5.0f, 1.0f);

    g.setColour (muted);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    drawLine (g, now.readout, infoArea.withTrimmedRight (44.0f), juce::Justification::centredLeft);

    g.setColour (now.on ? text : muted);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    drawLine (g, now.note, infoArea, juce::Justification::centredRight);
}

void RingRow::mouseDown (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect (smith);
}
