#include "EditorFixture.h"
#include "Pointer.h"

#include <set>

namespace
{
std::set<juce::String> changedBy (FerrikProcessor& p, const std::function<void()>& act)
{
    std::map<juce::String, float> before;
    for (const auto& id : sm::paramIds())
        before[id] = pv (p.apvts, id);
    act();
    pumpMessages();
    std::set<juce::String> ids;
    for (const auto& [id, value] : before)
        if (pv (p.apvts, id) != value)
            ids.insert (id);
    return ids;
}
} // namespace

// Each die rolls its face and acts on its own scope; none moves the preset.
TEST_F (EditorTest, EachDieActsOnItsOwnScope)
{
    open (false);
    auto& c = content();
    c.stopTimer();

    for (int roll = 0; roll < 5; ++roll)
    {
        EXPECT_EQ (changedBy (processor, [&c] { c.loopDice.triggerClick(); }), std::set<juce::String> { "seed" });
        EXPECT_GE (c.loopDice.face, 1);
        EXPECT_LE (c.loopDice.face, 6);

        c.selectSmith (2);
        for (const auto& id : changedBy (processor, [&c] { c.smedEditor.smithDie.triggerClick(); }))
            EXPECT_TRUE (id.startsWith ("r3_")) << id;

        const auto all = changedBy (processor, [&c] { c.allDice.triggerClick(); });
        EXPECT_TRUE (all.count ("seed"));
        EXPECT_GT (all.size(), 30u);
        for (const char* kept : { "keys", "spel", "volym" })
            EXPECT_FALSE (all.count (kept)) << kept;
    }
    EXPECT_EQ (processor.currentPreset.load(), 0);
}

// The forge panel shows the loop seed; a new loop shows its seed within a
// 10 Hz tick, and a seed typed in (a number of up to four digits) is set as
// a host gesture, anything else put back.
TEST_F (EditorTest, SeedIsShownAndCanBeTypedIn)
{
    open (false);
    auto& c = content();
    c.stopTimer();
    const auto seed = [this] { return juce::roundToInt (pv (processor.apvts, "seed")); };
    EXPECT_EQ (c.seedLabel.getText(), juce::String (seed()));
    EXPECT_TRUE (c.forgePanel.contains (c.seedLabel.getBounds()));

    c.loopDice.onClick();
    for (int tick = 0; tick < 4; ++tick)
        c.timerCallback();
    EXPECT_EQ (c.seedLabel.getText(), juce::String (seed()));

    GestureCounter gestures;
    processor.addListener (&gestures);
    const std::pair<const char*, int> typed[] = { { "1234", 1234 }, { "0", 0 }, { "9999", 9999 },
                                                   { "12345", 9999 }, { "abc", 9999 }, { "", 9999 }, { "-5", 9999 } };
    for (const auto& [text, expected] : typed)
    {
        c.seedLabel.setText (text, juce::sendNotificationSync);
        EXPECT_EQ (seed(), expected) << text;
        EXPECT_EQ (c.seedLabel.getText(), juce::String (expected)) << text;
    }
    processor.removeListener (&gestures);
    EXPECT_EQ (gestures.begins[sm::paramIds().indexOf ("seed")], 3);
}
