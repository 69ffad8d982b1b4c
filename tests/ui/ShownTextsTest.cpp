#include "EditorFixture.h"
#include "Presets.h"

#include <thread>

// Whatever changes what the rows, the smith panel or the header show must
// reach the picture a host shows within one 10 Hz refresh, however the
// change comes: a die, a preset, the host's automation, a restored state, a
// language switch. The editor is painted after every tick through its kept
// pictures, as a host's 40 Hz repaint does, and compared with a fresh editor
// in the same state, which has nothing kept.
class ShownTextsTest : public EditorTest
{
protected:
    juce::Image frame() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    // The change's asynchronous updates land and the host repaints; then one
    // 10 Hz refresh passes: four ticks, each followed by a repaint.
    juce::Image settle()
    {
        pumpMessages();
        frame();
        for (int tick = 0; tick < 4; ++tick)
        {
            content().timerCallback();
            pumpMessages();
            frame();
        }
        return frame();
    }

    // The editor's picture where it shows no dice and no rings (a die's face
    // is drawn at random, the rings move), against a fresh editor's; the
    // number of pixels that differ.
    int staleAgainstFresh (const juce::Image& shown)
    {
        FerrikEditor fresh (processor);
        auto& c = *fresh.getContent();
        c.stopTimer();
        c.selectSmith (content().selectedSmith);
        c.timerCallback(); // the preset chooser follows the processor from the first tick
        const auto truth = fresh.createComponentSnapshot (fresh.getLocalBounds(), true, 1.0f);

        juce::RectangleList<int> skipped;
        auto& mine = content();
        skipped.add (mine.ringView.getBounds());
        skipped.add (mine.allDice.getBounds());
        skipped.add (mine.loopDice.getBounds());
        skipped.add (mine.smedEditor.smithDie.getBounds() + mine.smedEditor.getPosition());
        int n = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                if (! skipped.containsPoint ({ x, y }) && shown.getPixelAt (x, y) != truth.getPixelAt (x, y))
                    ++n;
        return n;
    }

    void setFromAnotherThread (std::initializer_list<std::pair<const char*, float>> values)
    {
        std::thread host ([this, values] {
            for (const auto& [id, value] : values)
            {
                auto* p = processor.apvts.getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (value));
            }
        });
        host.join();
    }
};

TEST_F (ShownTextsTest, EveryPathReachesTheRowsHeaderAndPanelWithinOneRefresh)
{
    struct Path { const char* name; std::function<void()> act; };
    const Path paths[] = {
        { "ALLT die", [this] { content().allDice.onClick(); } },
        { "NY SLINGA die", [this] { content().loopDice.onClick(); } },
        { "smith die", [this] { content().smedEditor.smithDie.onClick(); } },
        { "preset chooser", [this] { content().presetBox.setSelectedId (14, juce::sendNotificationSync); } },
        { "preset step", [this] { content().nextButton.onClick(); } },
        { "host automation",
          [this] {
              setFromAnotherThread ({ { "r3_on", 1.0f }, { "r3_steg", 11.0f }, { "r3_slag", 4.0f },
                                        { "r3_takt", 2.0f }, { "r3_mat", 5.0f }, { "r3_ham", 3.0f },
                                        { "hammare", 0.9f } });
          } },
        { "state restore",
          [this] {
              FerrikProcessor other;
              other.applyPreset (21);
              other.setParam ("r3_mat", 4.0f);
              other.setParam ("r2_slag", 9.0f);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              processor.setStateInformation (state.getData(), (int) state.getSize());
          } },
        { "language switch", [this] { editor->switchLanguage(); } },
        { "a strike's note", [this] { processor.engine.lastNote[2].store (67); } },
    };

    for (const bool english : { false, true })
        for (const auto& path : paths)
        {
            processor.applyPreset (0);
            open (english);
            content().stopTimer();
            content().selectSmith (2);
            settle();

            path.act();
            if (content().isTimerRunning()) // a new content after a language switch
                content().stopTimer();
            EXPECT_EQ (staleAgainstFresh (settle()), 0) << path.name << (english ? " in English" : " in Swedish");
        }
}
