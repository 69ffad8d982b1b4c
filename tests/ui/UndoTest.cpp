#include "EditorFixture.h"
#include "Pointer.h"

namespace
{
std::vector<float> values (FerrikProcessor& p)
{
    std::vector<float> v;
    for (const auto& id : sm::paramIds())
        v.push_back (pv (p.apvts, id));
    return v;
}
} // namespace

class UndoTest : public EditorTest
{
protected:
    void SetUp() override
    {
        open (false);
        content().stopTimer();
    }

    void tick()
    {
        content().timerCallback();
        pumpMessages();
    }
};

// Each die's roll is undone by the button beside the dice: every parameter
// the roll changed goes back, each as a host gesture; then there is nothing
// left to undo.
TEST_F (UndoTest, TheButtonUndoesTheLastRollOfEachDie)
{
    auto& c = content();
    c.selectSmith (1);
    const std::pair<const char*, DiceButton*> dice[] = { { "ALLT", &c.allDice }, { "NY SLINGA", &c.loopDice },
                                                         { "smith", &c.smedEditor.smithDie } };
    for (const auto& [name, die] : dice)
    {
        tick();
        EXPECT_FALSE (c.undoButton.isEnabled()) << name;
        const auto before = values (processor);
        die->onClick();
        tick();
        ASSERT_NE (values (processor), before) << name;
        EXPECT_TRUE (c.undoButton.isEnabled()) << name;

        GestureCounter gestures;
        processor.addListener (&gestures);
        c.undoButton.onClick();
        processor.removeListener (&gestures);
        EXPECT_EQ (values (processor), before) << name;
        EXPECT_FALSE (gestures.begins.empty()) << name;
        EXPECT_EQ (gestures.begins, gestures.ends) << name;
        for (const auto& [index, n] : gestures.begins)
            EXPECT_EQ (n, 1) << name << " parameter " << index;
        tick();
        EXPECT_FALSE (c.undoButton.isEnabled()) << name;
    }
}

// One level: the undo goes back to just before the last roll, and leaves a
// parameter the roll did not touch as it was set since.
TEST_F (UndoTest, OnlyTheLastRollAndOnlyWhatItChanged)
{
    auto& c = content();
    c.allDice.onClick();
    const auto afterFirst = values (processor);
    c.allDice.onClick();
    processor.setParam ("volym", -12.0f); // no die moves the volume
    c.undoButton.onClick();
    auto expected = afterFirst;
    expected[(size_t) sm::paramIds().indexOf ("volym")] = -12.0f;
    EXPECT_EQ (values (processor), expected);

    // A preset, chosen here or by the host, replaces what the roll changed:
    // nothing is left to undo.
    c.allDice.onClick();
    c.nextButton.onClick();
    EXPECT_FALSE (processor.dieUndo.canUndo());
    c.allDice.onClick();
    tick();
    processor.applyPreset (9);
    tick();
    EXPECT_FALSE (processor.dieUndo.canUndo());
}

// Ctrl+Z undoes the roll wherever in the editor the keyboard focus lies: the
// key goes to the focused component and up through its parents, as JUCE's
// window hands it on, and no control on the way keeps it.
TEST_F (UndoTest, CtrlZWhileTheEditorHasTheFocus)
{
    EXPECT_TRUE (editor->getWantsKeyboardFocus());
    const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::commandModifier, 'z');
    const auto press = [&ctrlZ] (juce::Component* focused) {
        for (auto* c = focused; c != nullptr; c = c->getParentComponent())
            if (c->keyPressed (ctrlZ))
                return c;
        return (juce::Component*) nullptr;
    };

    auto& c = content();
    for (juce::Component* focused : std::initializer_list<juce::Component*> {
             &c.smedEditor.knobs[3].slider, &c.scaleBox, &c.presetBox, &c.allDice, editor.get() })
    {
        const auto before = values (processor);
        c.loopDice.onClick();
        ASSERT_NE (values (processor), before);
        EXPECT_EQ (press (focused), editor.get());
        EXPECT_EQ (values (processor), before);
        EXPECT_EQ (press (focused), nullptr) << "nothing left to undo";
    }
}
