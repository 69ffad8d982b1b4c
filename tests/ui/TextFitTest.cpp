#include "EditorFixture.h"
#include "Presets.h"
#include "TextLine.h"

#include <set>

// No text the editor shows is cut short or squeezed, in either language:
// every line it draws itself is held to its box (TextLine's watch), and every
// text JUCE draws for it (chooser items, button texts) to the room JUCE
// gives it, by JUCE's own measure of the font's width.
class TextFitTest : public EditorTest
{
protected:
    void TearDown() override
    {
        watchLines ({});
        EditorTest::TearDown();
    }

    void expectFits (const juce::String& where, const juce::String& text, const juce::Font& font, float room)
    {
        const float width = lineWidth (font, text);
        if (width > room + 0.01f)
            misfits.insert (where + ": \"" + text + "\" is " + juce::String (width, 1) + " wide in "
                            + juce::String (room, 1));
    }

    // Paints the whole editor once, every line watched.
    void paintAll()
    {
        editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        ++paints;
    }

    // Every chooser item and button text under a component, against the room
    // the look and feel leaves it.
    void checkControls (juce::Component& c)
    {
        auto& lnf = c.getLookAndFeel();
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        {
            for (auto* child : box->getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                {
                    const auto border = lnf.getLabelBorderSize (*label);
                    const float room = (float) (label->getWidth() - border.getLeftAndRight());
                    const auto font = lnf.getComboBoxFont (*box);
                    for (int i = 0; i < box->getNumItems(); ++i)
                        expectFits ("chooser " + box->getTooltip().substring (0, 20), box->getItemText (i), font, room);
                    expectFits ("chooser", box->getTextWhenNothingSelected(), font, room);
                    expectFits ("chooser", box->getText(), font, room);
                }
        }
        else if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && dynamic_cast<juce::ComboBox*> (c.getParentComponent()) == nullptr)
        {
            const auto border = lnf.getLabelBorderSize (*label);
            expectFits ("label", label->getText(), lnf.getLabelFont (*label),
                        (float) (label->getWidth() - border.getLeftAndRight()));
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (&c))
        {
            // LookAndFeel_V2::drawButtonText's room.
            const auto font = lnf.getTextButtonFont (*button, button->getHeight());
            const int cornerSize = juce::jmin (button->getHeight(), button->getWidth()) / 2;
            const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
            const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnLeft() ? 4 : 2));
            const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnRight() ? 4 : 2));
            expectFits ("button", button->getButtonText(), font, (float) (button->getWidth() - leftIndent - rightIndent));
        }
        for (auto* child : c.getChildren())
            checkControls (*child);
    }

    std::set<juce::String> misfits;
    int paints = 0;
};

TEST_F (TextFitTest, EveryTextFitsItsBoxInBothLanguages)
{
    for (const bool english : { false, true })
    {
        open (english);
        auto& c = content();
        c.stopTimer();
        watchLines ([this] (const juce::String& text, const juce::Font& font, juce::Rectangle<float> box) {
            expectFits ("line", text, font, box.getWidth());
        });
        auto& engine = processor.engine;

        // Every preset's name, and marked once the forge has moved from it.
        const auto& library = sm::presets();
        for (size_t i = 0; i < library.size(); ++i)
        {
            processor.applyPreset ((int) i);
            c.timerCallback();
            checkControls (*editor);
            processor.setParam ("kaos", 0.77f);
            for (int tick = 0; tick < 4; ++tick)
                c.timerCallback();
            EXPECT_TRUE (c.presetBox.getText().endsWith (" *")) << i;
            checkControls (*editor);
        }

        // Every material, hammer and rate of every smith, each smith in the panel.
        for (int smith = 0; smith < 4; ++smith)
        {
            c.selectSmith (smith);
            for (int mat = 0; mat < sm::materialNames().size(); ++mat)
                for (int ham = 0; ham < sm::hammerNames().size(); ++ham)
                {
                    processor.setParam (sm::rid (smith, "mat"), (float) mat);
                    processor.setParam (sm::rid (smith, "ham"), (float) ham);
                    processor.setParam (sm::rid (smith, "takt"), (float) ((mat + ham) % 4));
                    paintAll();
                }
        }
        // Readouts at their widest, with the widest notes.
        processor.setParam ("hammare", 1.0f);
        for (int smith = 0; smith < 4; ++smith)
        {
            processor.setParam (sm::rid (smith, "steg"), 16.0f);
            processor.setParam (sm::rid (smith, "slag"), 16.0f);
            processor.setParam (sm::rid (smith, "takt"), 2.0f);
        }
        for (const int note : { 1, 22, 127, 121 })
        {
            for (auto& n : engine.lastNote)
                n.store (note);
            for (auto& row : c.rows)
                row->refresh();
            paintAll();
        }

        // The centre plate: every scale and key, transposed, every countdown,
        // every gesture, the hardening, the tempo's extremes, a stopped transport.
        for (int scale = 0; scale < sm::scaleNames().size(); ++scale)
            for (const int root : { 1, 3, 6 })
                for (const int transpose : { 0, -11, 7 })
                {
                    processor.setParam ("skala", (float) scale);
                    processor.setParam ("grund", (float) root);
                    engine.uiTranspose.store (transpose);
                    paintAll();
                }
        for (int ettan = 0; ettan < sm::ettanNames().size(); ++ettan)
            for (const double beat : { 0.0, 4.5, 28.0, 31.0 })
            {
                processor.setParam ("ettan", (float) ettan);
                engine.uiBeat.store (beat);
                paintAll();
            }
        for (const int gesture : { 24, 25, 26, 27, -1 })
        {
            engine.uiGesture.store (gesture);
            processor.setParam ("harda", 1.0f);
            engine.uiBpm.store (gesture == 24 ? 400.0 : 20.0);
            engine.uiPlaying.store (gesture != 25);
            paintAll();
        }

        // Every knob at its extremes and on the way.
        std::vector<Knob*> knobs { &c.volumeKnob, &c.hammerKnob, &c.glowKnob, &c.echoKnob, &c.roomKnob };
        for (auto& k : c.macroKnobs)
            knobs.push_back (&k);
        for (auto& k : c.smedEditor.knobs)
            knobs.push_back (&k);
        for (auto* knob : knobs)
        {
            const auto range = knob->slider.getRange();
            for (int step = 0; step <= 40; ++step)
            {
                knob->slider.setValue (range.getStart() + range.getLength() * step / 40.0);
                juce::Graphics g (juce::Image (juce::Image::ARGB, knob->getWidth(), knob->getHeight(), true));
                knob->paintEntireComponent (g, true);
            }
        }

        // The about card, the undo and the size in every state.
        c.about->setVisible (true);
        paintAll();
        c.about->setVisible (false);
        c.allDice.onClick();
        c.timerCallback();
        processor.setParam ("seed", 8888.0f);
        for (int tick = 0; tick < 4; ++tick)
            c.timerCallback();
        ASSERT_EQ (c.seedLabel.getText(), "8888");
        for (const int size : sprak::storlekar)
        {
            editor->getSizeButton().procent = size;
            paintAll();
        }
        checkControls (*editor);

        // The language toggle's two halves.
        const auto& toggle = editor->getLanguageButton();
        const juce::Font toggleFont (juce::jmin ((float) (toggle.getHeight() - 1) * 0.72f, 11.0f), juce::Font::bold);
        for (const char* code : { "SV", "EN" })
            expectFits ("toggle", code, toggleFont, (float) (toggle.getWidth() - 1) / 2.0f);
        watchLines ({});
    }
    EXPECT_GT (paints, 300);
    for (const auto& m : misfits)
        ADD_FAILURE() << m;
}
