/*
 * Builds and runs the editor's content. The constructor creates every control and binds the combo
 * boxes and the harden button to parameters only where those parameters exist. It routes the dice
 * through the processor's DieUndo and the preset chooser through choosePreset, then starts a 25 ms
 * timer. resized() computes the panel rectangles that both the layout helpers and drawBackground
 * read, so it must run before the first cached background is drawn. The timer turns the engine's
 * hit counters and meters into flashes and sparks, refreshes texts every fourth tick, and tracks
 * the processor's current preset, both to mark drift from it and to drop an undo that no longer
 * applies.
 */
#include "FerrikContent.h"

#include "ArmColours.h"
#include "FerrikProcessor.h"
#include "KeptPicture.h"
#include "Panel.h"
#include "PictureCopy.h"
#include "PresetMark.h"
#include "Presets.h"
#include "Sprak.h"
#include "TextLine.h"

#include <cmath>

using sprak::tr;
using sprak::trU;

FerrikContent::FerrikContent (FerrikProcessor& p)
    : processor (p), ringView (p), smedEditor (p), midiDrag (p)
{
    // These three tables are parallel, one entry per macro knob, and their size of seven matches
    // macroKnobs, which indexes all three with the same k.
    static const char* const gNames[7] { "DÉJÀ VU", "KAOS", "SYMPATI", "GNISTOR", "HÄRDNING", "ROST", "SUB" };
    static const char* const gIds[7] { "dejavu", "kaos", "sympati", "gnistor", "hardning", "rost", "sub" };
    static const char* const gTips[7] {
        "Låser tonslingorna. 100 % = samma melodi varje period, lägre = toner byts ut här och där",
        "Slag faller bort, toner hoppar en oktav, anslagen lever",
        "De andra städen ringer svagt med, som strängarna på en sitar",
        "Hårda slag sprutar metallgnistor i stereo",
        "Metallen doppas i vatten efter varje slag: klangen kvävs och fräser",
        "Rost och ärg: lite ostämt, dovare, kortare",
        "Ren sub-bas som följer smed 1",
    };

    auto& state = processor.apvts;

    ringView.setTooltip (trU ("Klicka på en ring för att välja smed. Dra runt för att vrida, rulla för fler "
                              "eller färre slag"));
    // The smith editor needs a selection before anything else runs; the selectSmith (0) call at
    // the end then brings the ring view and the rows into step with it.
    smedEditor.select (0);
    midiDrag.setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    addAndMakeVisible (ringView);
    // The ring view and every row report a clicked smith through selectSmith, which keeps the ring
    // view, the rows and the smith editor on the same index.
    ringView.onSelect = [this] (int i) { selectSmith (i); };
    for (int i = 0; i < 4; ++i)
    {
        // There is one row per smith, for indices 0..3, matching the four hit counters and meters
        // the timer reads.
        rows[(size_t) i] = std::make_unique<RingRow> (processor, i);
        rows[(size_t) i]->onSelect = [this] (int s) { selectSmith (s); };
        addAndMakeVisible (*rows[(size_t) i]);
    }
    addAndMakeVisible (smedEditor);

    fillPresetBox();
    // Item ids are the preset index plus one, so id 0, meaning nothing is selected and the box
    // shows its fallback text, never applies a preset.
    presetBox.onChange = [this] {
        if (presetBox.getSelectedId() > 0)
            choosePreset (presetBox.getSelectedId() - 1);
    };
    // onChoose also hands over an item id, so the same minus-one mapping gives the preset index.
    presetBox.onChoose = [this] (int id) { choosePreset (id - 1); };
    presetBox.setTextWhenNothingSelected (trU ("Eget läge"));
    addAndMakeVisible (presetBox);
    prevButton.setButtonText ("<");
    nextButton.setButtonText (">");
    prevButton.onClick = [this] { previousPreset(); };
    nextButton.onClick = [this] { nextPreset(); };
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);

    // The face is rolled only for show. The real randomisation runs inside dieUndo.roll so that
    // every parameter it changes can be put back.
    allDice.onClick = [this] {
        allDice.roll();
        processor.dieUndo.roll (processor, [this] { processor.randomiseForge(); });
    };
    loopDice.onClick = [this] {
        loopDice.roll();
        processor.dieUndo.roll (processor, [this] { processor.newNoteLoops(); });
    };
    allDice.setTooltip (trU ("Slumpa en helt ny smedja"));
    loopDice.setTooltip (trU ("Nya tonslingor, samma rytmer och ljud"));
    addAndMakeVisible (allDice);
    addAndMakeVisible (loopDice);
    undoButton.onClick = [this] { processor.dieUndo.undo (processor); };
    undoButton.setTooltip (trU ("Ångra det senaste tärningsslaget (Ctrl+Z)"));
    // DieUndo lives in the processor, so a roll made under an earlier content can still be
    // undoable here; the timer then keeps the enabled state current.
    undoButton.setEnabled (processor.dieUndo.canUndo());
    addAndMakeVisible (undoButton);

    hardenButton.setButtonText (trU ("HÄRDA"));
    hardenButton.setClickingTogglesState (true);
    hardenButton.setTooltip (trU ("Fryser tonslingorna som de låter nu: inget DÉJÀ VU-byte och inget kaos. "
                                  "Skruva på GLÖD utan att melodierna ändras"));
    // The button is attached only when the parameter exists. Without the attachment it still
    // toggles but drives nothing.
    if (state.getParameter ("harda") != nullptr)
        hardenAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, "harda",
                                                                                                  hardenButton);
    addAndMakeVisible (hardenButton);
    midiDrag.setTooltip (trU ("Dra in ringarnas mönster (4 takter MIDI, ett spår per smed) i Bitwig och spela "
                              "dem med vilken synt som helst"));
    addAndMakeVisible (midiDrag);

    volumeKnob.attach (state, "volym", "VOLYM");
    volumeKnob.setBackground (ArmColours::ground);
    addAndMakeVisible (volumeKnob);

    static const juce::StringArray playNames { "Smed 1", "Smed 2", "Smed 3", "Smed 4" };
    setupCombo (scaleBox, sm::scaleNames(), "skala", scaleAttachment,
                "Skalan alla smeder spelar i. Tonerna kan aldrig hamna fel");
    setupCombo (rootBox, sm::noteNames(), "grund", rootAttachment, "Grundton");
    setupCombo (chordBox, sm::chordNames(), "ackord", chordAttachment,
                "Ackordet i ACKORD-städet: varje slag blir en dub-stab");
    setupCombo (ettanBox, sm::ettanNames(), "ettan", ettanAttachment,
                "Var N:e takt samlas alla ringar och slingor på ettan. Hur skevt det än går landar det där");
    setupCombo (keysBox, sm::keysNames(), "keys", keysAttachment,
                "Klaviaturen: TRANSPONERA flyttar smedjan (flera tangenter = ackordet), SPELA spelar en smed "
                "direkt");
    setupCombo (playBox, playNames, "spel", playAttachment, "Vilken smed klaviaturen spelar i läget SPELA");

    for (size_t k = 0; k < macroKnobs.size(); ++k)
    {
        macroKnobs[k].attach (state, gIds[k], trU (gNames[k]));
        macroKnobs[k].setBackground (ArmColours::panel);
        macroKnobs[k].slider.setTooltip (trU (gTips[k]));
        addAndMakeVisible (macroKnobs[k]);
    }
    // Only the first two macros, dejavu and kaos, get the cold fill colour; the other five keep
    // the look-and-feel's default arc.
    for (size_t k = 0; k < 2; ++k)
        macroKnobs[k].slider.setColour (juce::Slider::rotarySliderFillColourId, ArmColours::cold);

    // Hearth holds a reference to its knob, which is fine because the table is used only inside
    // this constructor while the members are alive.
    struct Hearth { Knob& knob; const char* id; juce::String caption; const char* tip; juce::Colour arc; };
    const Hearth hearth[] {
        { hammerKnob, "hammare", "HAMMARE",
          "Tätare och hårdare: fler slag, hårdare hammare, mer gnistor. Mitten = som ringarna står",
          ArmColours::steel },
        { glowKnob, "glod", trU ("GLÖD"),
          "Metallen hettas upp: längre och ljusare klang, och ässjan mättar ljudet", ArmColours::sodium },
        { echoKnob, "eko", "EKO", "Dub-eko som studsar mellan höger och vänster och mörknar", ArmColours::cold },
        { roomKnob, "rum", "RUM", "Smedjans rum", ArmColours::cold },
    };
    for (const auto& h : hearth)
    {
        h.knob.attach (state, h.id, h.caption);
        h.knob.setBackground (ArmColours::panel);
        h.knob.slider.setColour (juce::Slider::rotarySliderFillColourId, h.arc);
        h.knob.slider.setTooltip (trU (h.tip));
    }
    for (const auto& h : hearth)
        addAndMakeVisible (h.knob);

    setupCombo (echoTimeBox, sm::ekoNames(), "ekotid", echoTimeAttachment, "Ekots längd, synkat till tempot");

    seedLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    seedLabel.setJustificationType (juce::Justification::centredLeft);
    // Arguments are single click, double click and focus loss: editing opens only on a double
    // click, and losing focus keeps the typed text.
    seedLabel.setEditable (false, true, false);
    seedLabel.setColour (juce::Label::textColourId, ArmColours::text);
    seedLabel.setColour (juce::Label::backgroundWhenEditingColourId, ArmColours::raised);
    seedLabel.setColour (juce::Label::outlineWhenEditingColourId, ArmColours::sodium);
    seedLabel.setColour (juce::Label::textWhenEditingColourId, ArmColours::text);
    seedLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);
    seedLabel.setTooltip (trU ("Slingans frö: samma tal ger samma tonslingor. Dubbelklicka för att skriva in ett"));
    // The text editor exists only while editing is on, so the four-digit restriction is set again
    // each time it appears.
    seedLabel.onEditorShow = [this] {
        if (auto* editor = seedLabel.getCurrentTextEditor())
            editor->setInputRestrictions (4, "0123456789");
    };
    seedLabel.onTextChange = [this] {
        // A number from 0 to 9999; anything else puts the seed back on show.
        const auto typed = seedLabel.getText().trim();
        // The text is checked again here. For example, "0042" sets 42, while an empty entry leaves
        // the parameter alone. showSeed then rewrites the label from the parameter either way.
        if (typed.isNotEmpty() && typed.length() <= 4 && typed.containsOnly ("0123456789"))
            processor.setParam ("seed", (float) typed.getIntValue());
        showSeed();
    };
    showSeed();
    addAndMakeVisible (seedLabel);

    // The overlay is added hidden; mouseDown shows it on a click in the logo area.
    about = std::make_unique<AboutOverlay> ("FERRIK", trU ("euklidisk smedja"));
    addChildComponent (*about);

    // The controls change only when used or when their parameter moves, and
    // each such change repaints them: every other frame reuses their pictures.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &presetBox, &prevButton, &nextButton, &allDice, &loopDice, &undoButton, &hardenButton, &midiDrag, &scaleBox,
             &rootBox, &chordBox, &ettanBox, &keysBox, &playBox, &echoTimeBox })
        keepPicture (*c);

    // This runs last, once every child exists, so the rows, the ring view and the smith editor all
    // take smith 0.
    selectSmith (0);
    // 25 ms is 40 ticks a second. At 0.075 of decay per tick, a full flash fades in 14 ticks,
    // about 350 ms.
    startTimer (25);
}

FerrikContent::~FerrikContent()
{
    // The timer is stopped before member destruction begins, so no tick can touch half-destroyed
    // children.
    stopTimer();
}

void FerrikContent::setupCombo (juce::ComboBox& box, const juce::StringArray& items, const juce::String& paramId,
                                std::unique_ptr<ComboAttachment>& attachment, const char* tip)
{
    // Ids start at 1 because 0 means nothing is selected; the combo box attachment maps choice
    // index i to id i+1.
    box.addItemList (items, 1);
    if (processor.apvts.getParameter (paramId) != nullptr)
        attachment = std::make_unique<ComboAttachment> (processor.apvts, paramId, box);
    box.setTooltip (trU (tip));
    addAndMakeVisible (box);
}

void FerrikContent::fillPresetBox()
{
    // Clearing without notification keeps the refill from firing onChange and applying a preset.
    presetBox.clear (juce::dontSendNotification);
    const auto& library = sm::presets();
    // Presets are grouped by walking the categories in order and scanning the whole library for
    // each one. Every item keeps id = library index + 1, so the id maps straight back to the
    // preset whatever the grouping.
    for (const auto& cat : sm::presetCats())
    {
        // Headings show the stored category names in either language.
        if (cat.isNotEmpty())
            presetBox.addSectionHeading (cat);
        for (size_t i = 0; i < library.size(); ++i)
        {
            if (juce::String::fromUTF8 (library[i].cat) != cat)
                continue;
            const auto name = tr (juce::String::fromUTF8 (library[i].name));
            // A preset whose translated name comes out empty is left out, and its id goes unused.
            if (name.isNotEmpty())
                presetBox.addItem (name, (int) i + 1);
        }
    }
}

void FerrikContent::showSeed()
{
    // The label is not overwritten while the player is typing, since the timer calls this every
    // fourth tick.
    if (! seedLabel.isBeingEdited())
        seedLabel.setText (juce::String (juce::roundToInt (pv (processor.apvts, "seed"))), juce::dontSendNotification);
}

void FerrikContent::choosePreset (int index)
{
    // The undo is forgotten first, because the preset replaces what the last roll changed; undoing
    // afterwards would mix the roll's old values into the preset.
    processor.dieUndo.forget();
    processor.applyPreset (index);
}

void FerrikContent::nextPreset()
{
    const int n = (int) sm::presets().size();
    const int cur = processor.currentPreset.load();
    // A current preset that is negative or out of range starts from the first one. Otherwise the
    // index wraps, for example n=10 and cur=9 gives 0.
    choosePreset (cur >= 0 && cur < n ? (cur + 1) % n : 0);
}

void FerrikContent::previousPreset()
{
    const int n = (int) sm::presets().size();
    const int cur = processor.currentPreset.load();
    // This wraps backwards, and with no valid current preset it goes to the last one. For example,
    // n=10 and cur=0 gives 9, and cur=-1 also gives 9.
    choosePreset (cur >= 0 && cur < n ? (cur - 1 + n) % n : n - 1);
}

void FerrikContent::selectSmith (int i)
{
    selectedSmith = i;
    ringView.selected = i;
    for (size_t j = 0; j < rows.size(); ++j)
    {
        // Exactly one row is marked for i in 0..3; any other i marks none.
        rows[j]->selected = (int) j == i;
        rows[j]->repaint();
    }
    smedEditor.select (i);
}

void FerrikContent::mouseDown (const juce::MouseEvent& e)
{
    // logoArea is set in resized, so a click before the first layout matches nothing.
    if (logoArea.contains (e.getPosition()))
    {
        about->setVisible (true);
        about->toFront (false);
    }
}

void FerrikContent::resized()
{
    logoArea = { 18, 8, 300, 44 };
    // The volume knob sits in the top-right corner of the 62 px header strip, and layoutHeader
    // leaves room for it.
    volumeKnob.setBounds (getLocalBounds().removeFromTop (62).removeFromRight (86).reduced (6, 2));
    layoutHeader();

    // The body lies below the 60 px header and above a 12 px bottom margin, with 16 px side
    // margins.
    auto body = getLocalBounds().withTrimmedTop (60).withTrimmedBottom (12).reduced (16, 0);
    // The left column and the ring panel are both capped at 560, so the ring panel stays square
    // whenever there is room.
    auto left = body.removeFromLeft (juce::jmin (560, body.getWidth()));
    ringPanel = left.removeFromTop (juce::jmin (560, left.getHeight()));
    ringView.setBounds (ringPanel.reduced (4));

    left.removeFromTop (8);
    // The four rows share what is left after 12 px for three 4 px gaps. For example, 200 px gives
    // (200-12)/4=47 per row; the trailing gap is clamped away.
    const int rowHeight = juce::jmax (0, (left.getHeight() - 12) / 4);
    for (auto& row : rows)
    {
        row->setBounds (left.removeFromTop (rowHeight));
        left.removeFromTop (4);
    }

    // The right column stacks the smith editor (262 px), the forge panel (236 px) and the hearth
    // panel (the rest), with 10 px between them.
    body.removeFromLeft (14);
    smedEditor.setBounds (body.removeFromTop (262));
    body.removeFromTop (10);
    forgePanel = body.removeFromTop (236);
    body.removeFromTop (10);
    hearthPanel = body;
    // Both helpers read forgePanel and hearthPanel, so they must run after those rectangles are
    // assigned.
    layoutForge();
    layoutHearth();

    about->setBounds (getLocalBounds());
}

void FerrikContent::layoutHeader()
{
    // Controls are packed from the right edge toward the left, and the leftmost 320 px are kept
    // for the title.
    auto inner = getLocalBounds().removeFromTop (60).reduced (18, 13);
    inner.removeFromLeft (320); // the title
    inner.removeFromRight (82); // the volume knob stands here
    midiDrag.setBounds (inner.removeFromRight (100));
    inner.removeFromRight (8);
    hardenButton.setBounds (inner.removeFromRight (74));
    inner.removeFromRight (8);
    loopDice.setBounds (inner.removeFromRight (110));
    inner.removeFromRight (6);
    allDice.setBounds (inner.removeFromRight (82));
    inner.removeFromRight (6);
    undoButton.setBounds (inner.removeFromRight (34));
    inner.removeFromRight (10);
    nextButton.setBounds (inner.removeFromRight (28));
    inner.removeFromRight (4);
    // Room for the longest preset name with its mark.
    presetBox.setBounds (inner.removeFromRight (180));
    inner.removeFromRight (4);
    prevButton.setBounds (inner.removeFromRight (28));
}

void FerrikContent::layoutForge()
{
    // The panel is inset and 26 px are kept for its title line; two rows of three combo boxes come
    // next, then the macro knobs.
    auto inner = forgePanel.reduced (12, 10).withTrimmedTop (26);
    // There are three equal columns with two 8 px gaps; the third combo box takes whatever
    // remains. For example, 400 px gives cw=128 and a third box of 400-128-8-128-8=128.
    const int cw = juce::jmax (0, (inner.getWidth() - 16) / 3);
    for (const auto& line : { std::array<juce::ComboBox*, 3> { &scaleBox, &rootBox, &chordBox },
                        std::array<juce::ComboBox*, 3> { &ettanBox, &keysBox, &playBox } })
    {
        auto strip = inner.removeFromTop (26);
        line[0]->setBounds (strip.removeFromLeft (cw));
        strip.removeFromLeft (8);
        line[1]->setBounds (strip.removeFromLeft (cw));
        strip.removeFromLeft (8);
        line[2]->setBounds (strip);
        inner.removeFromTop (8);
    }
    // Seven knobs of equal width; the remainder of the integer division stays unused at the right.
    const int kw = inner.getWidth() / 7;
    for (auto& knob : macroKnobs)
        knob.setBounds (inner.removeFromLeft (kw));

    // The seed in the title line, after the panel's title.
    const float titleEnd = (float) forgePanel.getX() + 12.0f + lineWidth (panelTitleFont(), tr ("SMEDJAN"));
    seedCaption = juce::Rectangle<float> (titleEnd + 18.0f, (float) forgePanel.getY() + 8.0f,
                                          std::ceil (lineWidth (panelSubtitleFont(), trU ("SLINGA"))), 16.0f);
    seedLabel.setBounds ((int) std::ceil (seedCaption.getRight()) + 2, forgePanel.getY() + 6, 52, 20);
}

void FerrikContent::layoutHearth()
{
    // The panel is inset and 22 px are kept for its title. The hammer and glow knobs come first,
    // then the echo column and the room knob.
    auto inner = hearthPanel.reduced (12, 10).withTrimmedTop (22);
    const int top = inner.getY();
    hammerKnob.setBounds (inner.removeFromLeft (104));
    glowKnob.setBounds (inner.removeFromLeft (104));
    inner.removeFromLeft (8);
    // Wide enough for the echo time's longest name.
    auto echo = inner.removeFromLeft (110);
    echoTimeBox.setBounds (echo.removeFromTop (26).reduced (4, 0));
    echoKnob.setBounds (echo.withSizeKeepingCentre (86, echo.getHeight())); // as wide as the room's
    roomKnob.setBounds (inner.removeFromLeft (86).withTop (top + 26));
    inner.removeFromLeft (8);
    // The gestures box takes the remaining width, at most 104 tall. When no width is left,
    // removeFromLeft leaves it at zero and drawBackground skips it.
    gesturesBox = { inner.getX(), hearthPanel.getY() + 36, inner.getWidth(), juce::jmin (104, inner.getHeight()) };
}

void FerrikContent::paint (juce::Graphics& g)
{
    // What is painted here changes only with the size, the language and the
    // placement on the device's pixels: it is kept as one picture on them,
    // and only the parts no opaque child covers are copied out.
    const auto grid = deviceGrid (g);
    // Without a device grid the background is drawn directly on every paint and nothing is cached.
    if (! grid)
    {
        drawBackground (g);
        return;
    }
    const auto place = grid->place (getLocalBounds());
    // The cache is redrawn when there is no image yet, when the placement on the device's pixels
    // has changed, or when the language differs from the one it was drawn in.
    if (! background.isValid() || place != backgroundPlacement || backgroundEnglish != sprak::lage())
    {
        // When place.whole is false the image is ARGB and cleared (the last argument); otherwise
        // it is an opaque RGB image left uncleared.
        background = juce::Image (place.whole ? juce::Image::RGB : juce::Image::ARGB, place.width, place.height,
                                  ! place.whole);
        backgroundPlacement = place;
        backgroundEnglish = sprak::lage();
        juce::Graphics canvas (background);
        // The transform maps component coordinates onto the image's pixels, so drawBackground uses
        // the same units as when it draws directly.
        canvas.addTransform (place.toPicture());
        drawBackground (canvas);
    }
    g.setColour (juce::Colours::black);
    copyDevicePicture (g, background, place.at);
}

void FerrikContent::drawBackground (juce::Graphics& g)
{
    using namespace ArmColours;
    {
        // The panels cover their insides whole: the ground goes round them.
        const juce::Graphics::ScopedSaveState state (g);
        for (const auto& area : { ringPanel, forgePanel, hearthPanel })
            g.excludeClipRegion (area.reduced (8));
        g.fillAll (ground);
    }

    drawTitle (g);
    drawPanel (g, ringPanel, {}, {});
    drawPanel (g, forgePanel, "SMEDJAN", tr ("skala, minne och metall"));
    g.setColour (muted);
    g.setFont (panelSubtitleFont());
    drawLine (g, trU ("SLINGA"), seedCaption, juce::Justification::centredLeft);
    drawPanel (g, hearthPanel, trU ("ÄSSJAN"), tr ("makron och rum"));
    if (gesturesBox.getWidth() > 0 && gesturesBox.getHeight() > 0)
        drawGestures (g);
}

void FerrikContent::drawTitle (juce::Graphics& g)
{
    using namespace ArmColours;
    const int w = getWidth();
    // The title width is clamped to 0..150 after a 36 px margin, and the height is capped at 44
    // and kept at zero or more on tiny sizes.
    const int titleW = juce::jlimit (0, 150, w - 36);
    const int h = juce::jmin (juce::jmax (getHeight() - 16, 0), 44);
    juce::Font titleFont (40.0f, juce::Font::bold);
    titleFont.setHorizontalScale (0.82f);
    g.setColour (sodium);
    g.setFont (titleFont);
    drawLine (g, tr ("FERRIK"), juce::Rectangle<int> (18, 8, titleW, h), juce::Justification::centredLeft);

    const int subW = juce::jmin (juce::jmax (0, w - 36 - titleW), 160);
    g.setColour (muted);
    g.setFont (juce::Font (10.0f, juce::Font::plain));
    // The subtitle sits right of the title in its lower half; h - h/2 gives an odd height's extra
    // pixel to the subtitle.
    drawLine (g, tr ("euklidisk smedja"), juce::Rectangle<int> (18 + titleW, 8 + h / 2, subW, h - h / 2), juce::Justification::topLeft);
}

void FerrikContent::drawGestures (juce::Graphics& g)
{
    using namespace ArmColours;
    static const char* const lines[5] { "C0  SLÄCK", "C#0 STORM", "D0  ÄSSJAN", "D#0 HÄRDNING", "C1+ klaviatur" };
    fillRoundedBox (g, gesturesBox, 5.0f, raised);
    auto inner = juce::Rectangle<int> (gesturesBox.getX() + 10, gesturesBox.getY() + 8,
                                       juce::jmax (0, gesturesBox.getWidth() - 20),
                                       juce::jmax (0, gesturesBox.getHeight() - 16));
    g.setColour (text);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    drawLine (g, tr ("MIDI-GESTER"), inner.removeFromTop (16), juce::Justification::centredLeft);
    g.setColour (muted);
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    for (const auto* line : lines)
        drawLine (g, trU (line), inner.removeFromTop (15), juce::Justification::centredLeft);
}

void FerrikContent::timerCallback()
{
    // followTransport runs first, so paintedStep is current when sparks are placed at a ring's
    // step below.
    ringView.followTransport();
    for (int i = 0; i < 4; ++i)
    {
        // A ring's strike counts; a key played on the keyboard (SPELA) only
        // lights the smith's meter, so a meter that rose with no new count is
        // one strike too, with the transport stopped as well.
        const int d = processor.engine.hitCount[i].load (std::memory_order_relaxed);
        const int f = ringView.lastHitCount[i];
        const float meter = processor.engine.meter[i].load (std::memory_order_relaxed);
        // A strike by key is recognised only when the hit count is unchanged and the meter rose by
        // more than 0.01. For example, 0.30 to 0.32 counts, while 0.30 to 0.305 does not.
        const bool keyStruck = d == f && meter > ringView.lastMeter[i] + 0.01f;
        ringView.lastMeter[i] = meter;
        if (d != f || keyStruck)
        {
            ringView.lastHitCount[i] = d;
            ringView.flash[i] = 1.0f;
            // Sparks scale with the strikes since the last tick, clamped to 1..4, so a counter
            // that went backwards still gives one. For example, 3 new strikes give 4*3+5=17
            // sparks.
            spawnSparks (i, juce::jlimit (1, 4, d - f));
        }
        // The flash decays every tick whether or not a strike happened; a new strike resets it to
        // 1 first.
        ringView.flash[i] = juce::jmax (0.0f, ringView.flash[i] - 0.075f);
    }

    moveSparks (ringView.sparks);
    ringView.repaint();

    // The rows and the smith panel at 10 Hz, each only if its texts moved:
    // their pictures are kept in between.
    const int cur = processor.currentPreset.load();
    // Every fourth tick is every 100 ms. The drift mark is also recomputed at once when the preset
    // changes between those ticks, so the chooser never shows a stale mark.
    if (++tickCount % 4 == 0)
    {
        for (auto& row : rows)
            row->refresh();
        smedEditor.refresh();
        showSeed();
        presetMoved = movedFromPreset (processor, cur);
    }
    else if (cur != presetSeen)
        presetMoved = movedFromPreset (processor, cur);

    // The chooser follows the processor's preset, marked once the forge has
    // moved from it.
    presetBox.show (cur < 0 ? 0 : cur + 1, presetMoved);

    // A preset chosen elsewhere (the host) replaces what a roll changed.
    if (cur != presetSeen && presetSeen != -2)
        processor.dieUndo.forget();
    presetSeen = cur;
    undoButton.setEnabled (processor.dieUndo.canUndo());
}

void FerrikContent::spawnSparks (int smith, int strikes)
{
    const float cx = (float) ringView.getWidth() * 0.5f;
    const float cy = (float) ringView.getHeight() * 0.5f;
    // The step count is kept at 1 or more, so the angle below never divides by zero.
    const int steps = juce::jmax (1, juce::roundToInt (pv (processor.apvts, sm::rid (smith, "steg"))));
    // The radius is half the smaller side less a 26 px margin, scaled by the smith's ring factor.
    const float radius = ((float) juce::jmin (ringView.getWidth(), ringView.getHeight()) * 0.5f - 26.0f)
                         * ringRadius (smith);
    // The angle starts at the top because of the minus half pi. For example, 8 steps with
    // paintedStep 2 gives 2/8·2π−π/2 = 0, the right-hand side of the ring.
    const float angle = (float) ringView.paintedStep[smith] / (float) steps * juce::MathConstants<float>::twoPi
                        - juce::MathConstants<float>::halfPi;
    const float x = cx + std::cos (angle) * radius;
    const float y = cy + std::sin (angle) * radius;
    auto& random = juce::Random::getSystemRandom();
    // Each strike adds four sparks on top of a base of five.
    for (int k = 0; k < 4 * strikes + 5; ++k)
        emitSpark (ringView.sparks, x, y, random);
}
