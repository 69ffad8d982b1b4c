/*
 * Checks the editor's language switch and that the chosen language reaches every text the editor
 * shows. Tests call switchLanguage on a live editor and check the flags in sprak, the stored
 * setting, and the content rebuilt once messages are pumped. Paint comparisons use paintOf and
 * differingPixels to prove captions and kept backgrounds follow the language and size. The final
 * test walks every component and every drawn line across many forge states, collecting any Swedish
 * it finds.
 */
#include "EditorFixture.h"
#include "Ordlista.h"
#include "Pixels.h"
#include "TextLine.h"

#include <set>

TEST_F (EditorTest, TwoSwitchesReturnToTheFirstLanguageStoringEachChoice)
{
    open (false);
    const auto* first = editor->getContent();
    EXPECT_EQ (content().hardenButton.getButtonText(), juce::String::fromUTF8 ("HÄRDA"));

    editor->switchLanguage();
    EXPECT_TRUE (sprak::lage());
    EXPECT_EQ (storedLanguage(), "en");
    // Right after the switch the old content object is still in place; the rebuild is posted as a
    // message and only runs in pumpMessages below.
    EXPECT_EQ (editor->getContent(), first) << "the content is rebuilt after the click, not inside it";
    pumpMessages();
    EXPECT_EQ (content().hardenButton.getButtonText(), "HARDEN");
    EXPECT_EQ (content().presetBox.getTextWhenNothingSelected(), "Custom");
    EXPECT_EQ (content().getBounds(), editor->getLocalBounds());
    const int n = editor->getNumChildComponents();
    // After the rebuild, the language and size buttons must still be the last two children, so the
    // new content does not cover them.
    EXPECT_EQ (editor->getChildComponent (n - 2), &editor->getLanguageButton());
    EXPECT_EQ (editor->getChildComponent (n - 1), &editor->getSizeButton());

    editor->switchLanguage();
    EXPECT_FALSE (sprak::lage());
    EXPECT_EQ (storedLanguage(), "sv");
    pumpMessages();
    EXPECT_EQ (content().hardenButton.getButtonText(), juce::String::fromUTF8 ("HÄRDA"));
}

TEST_F (EditorTest, FirstSwitchBeforeAnythingIsLoadedChoosesEnglish)
{
    open (false);
    // Clearing laddat makes it look as if no language has been loaded, so the switch must load
    // first and still end on lage true with "en" stored.
    sprak::laddat() = false;
    editor->switchLanguage();
    EXPECT_TRUE (sprak::laddat());
    EXPECT_TRUE (sprak::lage());
    EXPECT_EQ (storedLanguage(), "en");
}

TEST_F (EditorTest, ASwitchPendingWhenTheEditorClosesDoesNothing)
{
    open (false);
    editor->switchLanguage();
    // The editor is destroyed while its rebuild is still posted, so the pumped message runs with
    // no editor; the test passes as long as this does not crash.
    editor.reset();
    pumpMessages();
    SUCCEED();
}

TEST_F (EditorTest, EnglishContentCarriesEnglishTexts)
{
    open (true);
    auto& c = content();
    EXPECT_EQ (c.ringView.getTooltip(),
               "Click a ring to select a smith. Drag around to turn, scroll for more or fewer hits");
    EXPECT_EQ (c.scaleBox.getItemText (0), "Minor");
    EXPECT_EQ (c.ettanBox.getItemText (2), "every 2nd bar");
    EXPECT_EQ (c.keysBox.getItemText (0), "TRANSPOSE");
    EXPECT_EQ (c.playBox.getItemText (1), "Smith 2");
    EXPECT_EQ (c.chordBox.getItemText (3), "Fourth");
    EXPECT_EQ (c.rows[2]->onButton.getButtonText(), "SMITH 3");
    EXPECT_EQ (c.echoTimeBox.getItemText (1), "1/8 dotted");
    EXPECT_EQ (c.macroKnobs[1].caption, "CHAOS");
    EXPECT_EQ (c.macroKnobs[0].slider.getTooltip().substring (0, 21), "Locks the note loops.");
    EXPECT_EQ (c.midiDrag.getTooltip().substring (0, 24), "Drag the rings' patterns");
    EXPECT_EQ (c.allDice.getTooltip(), "Randomize a whole new forge");
}

TEST_F (EditorTest, SwedishCaptionsPaintInEnglish)
{
    // A caption given in Swedish paints exactly like its English text when
    // English is active, and differently in Swedish.
    const std::pair<Knob* (*) (FerrikContent&), const char*> knobs[] = {
        { [] (FerrikContent& c) { return &c.hammerKnob; }, "HAMMER" },
        { [] (FerrikContent& c) { return &c.echoKnob; }, "ECHO" },
        { [] (FerrikContent& c) { return &c.roomKnob; }, "ROOM" },
        { [] (FerrikContent& c) { return &c.volumeKnob; }, "VOLUME" },
    };
    open (true);
    for (const auto& [pick, english] : knobs)
    {
        auto& knob = *pick (content());
        // The reference knob copies everything the real knob paints from (range, skew, value, fill
        // colour, value text, background, bounds), so only the caption can make the pictures
        // differ.
        Knob reference;
        content().addChildComponent (reference);
        reference.attach (processor.apvts, "unbound", english);
        reference.slider.setRange (knob.slider.getRange(), knob.slider.getInterval());
        reference.slider.setSkewFactor (knob.slider.getSkewFactor());
        reference.slider.setValue (knob.slider.getValue(), juce::dontSendNotification);
        reference.slider.setColour (juce::Slider::rotarySliderFillColourId,
                                    knob.slider.findColour (juce::Slider::rotarySliderFillColourId));
        reference.slider.textFromValueFunction = knob.slider.textFromValueFunction;
        reference.setBackground (knob.getBackground());
        reference.setBounds (knob.getBounds());
        EXPECT_TRUE (samePixels (paintOf (knob), paintOf (reference))) << english;

        // Flipping lage without rebuilding changes the real knob's picture, so its caption is
        // turned into the active language when painted, not when set.
        sprak::lage() = false;
        EXPECT_FALSE (samePixels (paintOf (knob), paintOf (reference))) << english;
        sprak::lage() = true;
        content().removeChildComponent (&reference);
    }
}

TEST_F (EditorTest, KeptBackgroundFollowsTheContentsSizeAndLanguage)
{
    // The dice show random faces: the same ones everywhere here, so only the
    // content's own background can differ.
    auto sameDice = [] (FerrikContent& c) {
        // Every die shows face 5, so random faces cannot add differing pixels.
        for (auto* die : { &c.allDice, &c.loopDice, &c.smedEditor.smithDie })
            die->face = 5;
    };
    open (false);
    sameDice (content());
    content().setSize (1100, 760);
    const auto smaller = paintOf (content());

    open (false);
    sameDice (content());
    // This first paint at full size makes the content keep its background at that size; after the
    // resize, the new paint must match one built fresh at the smaller size, so the kept background
    // is redrawn and not reused.
    paintOf (content()); // keeps the background at the full size
    content().setSize (1100, 760);
    EXPECT_EQ (differingPixels (paintOf (content()), smaller), 0);

    // A language flipped under a living content reaches the panels' titles.
    const auto titleRow = content().hearthPanel.withHeight (30);
    const auto swedish = paintOf (content()).getClippedImage (titleRow);
    // Flipped under the same content with no rebuild, while the English picture below comes from
    // content opened in English at the same size.
    sprak::lage() = true;
    const auto flipped = paintOf (content()).getClippedImage (titleRow);
    open (true);
    content().setSize (1100, 760);
    const auto english = paintOf (content()).getClippedImage (titleRow);
    EXPECT_EQ (differingPixels (flipped, english), 0);
    // More than 50 differing pixels proves the Swedish title really differs, so the zero
    // difference above is meaningful.
    EXPECT_GT (differingPixels (swedish, english), 50);
}

// In English every text the editor shows is English: every line it draws,
// every chooser item and button text, every tooltip, whatever the forge's
// state. Swedish shows as a whole Swedish text of the word list, as one of
// its one-word texts among other words (SMED 1, ETTAN OM 4, F MOLL), or as a
// letter å, ä or ö. Preset names and categories are names and stay.
TEST_F (EditorTest, EnglishAllTheWay)
{
    std::set<juce::String> swedishTexts, swedishWords;
    for (const auto& [sv, en] : sprak::kOrdlista)
    {
        const auto key = juce::String::fromUTF8 (sv).trim();
        swedishTexts.insert (key);
        // Only single words of at least four letters become word keys, uppercased so case does not
        // matter; shorter keys would flag ordinary tokens.
        if (! key.containsChar (' ') && key.length() >= 4)
            swedishWords.insert (key.toUpperCase());
    }

    std::set<juce::String> swedish;
    const auto check = [&] (const juce::String& where, const juce::String& text) {
        bool found = text.containsAnyOf (juce::String::fromUTF8 ("åäöÅÄÖ")) || swedishTexts.count (text.trim()) > 0;
        // Text is split on spaces and on the characters :,.()+- and each piece is compared
        // uppercased, so a Swedish word counts even inside a longer label.
        for (const auto& word : juce::StringArray::fromTokens (text, " :,.()+-", ""))
            found = found || swedishWords.count (word.toUpperCase()) > 0;
        if (found)
            swedish.insert (where + ": " + text);
    };

    open (true);
    auto& c = content();
    c.stopTimer();
    auto& engine = processor.engine;
    // Every line the editor draws passes through check, so painted text is covered as well as
    // component properties.
    watchLines ([&] (const juce::String& text, const juce::Font&, juce::Rectangle<float>) { check ("drawn", text); });
    const std::function<void (juce::Component&)> walk = [&] (juce::Component& comp) {
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&comp))
            check ("tooltip", tip->getTooltip());
        if (auto* button = dynamic_cast<juce::Button*> (&comp))
            check ("button", button->getButtonText());
        // The preset box is skipped because its items are names.
        if (auto* box = dynamic_cast<juce::ComboBox*> (&comp); box != nullptr && box != &c.presetBox)
        {
            for (int i = 0; i < box->getNumItems(); ++i)
                check ("chooser", box->getItemText (i));
            check ("chooser", box->getTextWhenNothingSelected());
        }
        if (auto* label = dynamic_cast<juce::Label*> (&comp))
            check ("label", label->getText());
        for (auto* child : comp.getChildren())
            walk (*child);
    };
    const auto paintAndWalk = [&] {
        // Taking a snapshot forces a full paint, which feeds the line watcher, before the
        // component tree is walked.
        editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        walk (*editor);
    };

    // Each of the four smiths is shown with six values of mat (0 to 5) and ham cycling 0 to 3, so
    // the smith editor paints each state.
    for (int smith = 0; smith < 4; ++smith)
    {
        c.selectSmith (smith);
        for (int k = 0; k < 6; ++k)
        {
            processor.setParam (sm::rid (smith, "mat"), (float) k);
            processor.setParam (sm::rid (smith, "ham"), (float) (k % 4));
            pumpMessages();
            c.smedEditor.refresh();
            paintAndWalk();
        }
    }
    for (int scale = 0; scale < sm::scaleNames().size(); ++scale)
    {
        processor.setParam ("skala", (float) scale);
        // The transpose runs from -4 upward alongside the scale index, so the scale display is
        // painted with negative, zero and positive shifts.
        engine.uiTranspose.store (scale - 4);
        paintAndWalk();
    }
    for (const double beat : { 0.0, 4.0, 12.0 })
    {
        engine.uiBeat.store (beat);
        paintAndWalk();
    }
    // Gesture values 24 to 27 are shown with harda off, then -1 with harda on and playback
    // stopped.
    for (const int gesture : { 24, 25, 26, 27, -1 })
    {
        engine.uiGesture.store (gesture);
        processor.setParam ("harda", gesture == -1 ? 1.0f : 0.0f);
        engine.uiPlaying.store (false);
        paintAndWalk();
    }
    c.about->setVisible (true);
    paintAndWalk();
    // The watcher is unhooked before the results are checked, so later paints are not collected.
    watchLines ({});

    EXPECT_TRUE (swedish.empty());
    // Each Swedish hit is reported on its own with where it was found.
    for (const auto& s : swedish)
        ADD_FAILURE() << s;
}
