#include "EditorFixture.h"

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
