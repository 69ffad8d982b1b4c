#include "EditorFixture.h"

// The timer is driven by hand here: each timerCallback() is one 25 ms tick.
class TimerTest : public EditorTest
{
protected:
    void SetUp() override
    {
        open (false);
        content().stopTimer();
        for (auto& count : processor.engine.hitCount)
            count.store (0);
    }

    std::vector<Spark>& sparks() { return content().ringView.sparks; }
};

TEST_F (TimerTest, NewStrikesThrowFourSparksEachUpToFourPlusFive)
{
    const std::pair<int, size_t> cases[] = { { 10, 21 }, { 1, 9 }, { 4, 21 }, { 2, 13 } };
    for (const auto& [strikes, expected] : cases)
    {
        sparks().clear();
        processor.engine.hitCount[2].fetch_add (strikes);
        content().timerCallback();
        EXPECT_EQ (sparks().size(), expected) << strikes << " strikes";
        content().timerCallback(); // nothing new: no more sparks, none dead yet
        EXPECT_EQ (sparks().size(), expected);
    }
}

TEST_F (TimerTest, SparkListStopsAtFourHundred)
{
    sparks().assign (398, Spark { 0, 0, 0, 0, 10.0f, 0 });
    processor.engine.hitCount[0].store (1);
    content().timerCallback();
    EXPECT_EQ (sparks().size(), 400u);
    processor.engine.hitCount[0].store (7);
    content().timerCallback();
    EXPECT_EQ (sparks().size(), 400u);
}

TEST_F (TimerTest, SparksStartOnTheRingAndFallAndDie)
{
    // Smith 1's playhead at step 0: twelve o'clock on the outer ring.
    auto& view = content().ringView;
    processor.engine.hitCount[0].store (1);
    content().timerCallback();
    const float cx = (float) view.getWidth() * 0.5f;
    const float top = (float) view.getHeight() * 0.5f - ((float) view.getWidth() * 0.5f - 26.0f);
    for (const auto& s : sparks())
    {
        EXPECT_NEAR (s.age, 0.025f, 1e-6f);
        EXPECT_NEAR (s.x, cx + s.vx * 0.025f, 1e-3f);
        EXPECT_NEAR (s.y, top + s.vy * 0.025f, 1e-3f);
        EXPECT_GE (s.life, 0.35f);
        EXPECT_LT (s.life, 0.85f);
    }
    const float vy = sparks().front().vy;
    content().timerCallback();
    EXPECT_NEAR (sparks().front().vy, vy + 9.5f, 1e-4f);

    for (int tick = 0; tick < 40; ++tick) // 1 s: longer than any life
        content().timerCallback();
    EXPECT_TRUE (sparks().empty());
}

TEST_F (TimerTest, FlashDecaysFromOneByStepsOfSevenAndAHalfPercent)
{
    auto& flash = content().ringView.flash;
    processor.engine.hitCount[1].store (3);
    content().timerCallback();
    EXPECT_NEAR (flash[1], 0.925f, 1e-6f);
    EXPECT_EQ (flash[0], 0.0f);
    EXPECT_EQ (content().ringView.lastHitCount[1], 3);
    for (int tick = 2; tick <= 13; ++tick)
        content().timerCallback();
    EXPECT_GT (flash[1], 0.0f);
    content().timerCallback(); // tick 14
    EXPECT_EQ (flash[1], 0.0f);
}

TEST_F (TimerTest, AFreshContentSeesEveryEarlierStrikeAsNew)
{
    processor.engine.hitCount[3].store (57);
    open (false);
    content().stopTimer();
    content().timerCallback();
    EXPECT_EQ (sparks().size(), 21u);
}

// With the transport stopped the playhead and the countdown stand still
// while the engine's own position runs on; a key played on the keyboard
// still flashes its smith; playing again, the view follows the beat.
TEST_F (TimerTest, AStoppedTransportHoldsThePictureButKeysStillFlash)
{
    auto& engine = processor.engine;
    auto& view = content().ringView;
    processor.setParam ("ettan", 3.0f); // every 4 bars
    engine.uiPlaying.store (true);
    engine.uiBeat.store (5.1);
    content().timerCallback();
    paintOf (view);
    const std::array<int, 4> steps { view.paintedStep[0], view.paintedStep[1], view.paintedStep[2], view.paintedStep[3] };
    const auto countdown = view.countdownText();

    engine.uiPlaying.store (false);
    for (double beat = 5.2; beat < 14.0; beat += 0.37)
    {
        engine.uiBeat.store (beat);
        content().timerCallback();
        paintOf (view);
        EXPECT_EQ (view.paintedStep[0], steps[0]) << beat;
        EXPECT_EQ (view.paintedStep[3], steps[3]) << beat;
        EXPECT_EQ (view.countdownText(), countdown) << beat;
    }

    // SPELA: the key lights smith 3's meter without a ring's count.
    engine.meter[2].store (0.85f);
    content().timerCallback();
    EXPECT_NEAR (view.flash[2], 0.925f, 1e-6f);
    EXPECT_EQ (sparks().size(), 9u);
    engine.meter[2].store (0.3f); // decaying: nothing new
    content().timerCallback();
    EXPECT_EQ (sparks().size(), 9u);

    engine.uiPlaying.store (true);
    engine.uiBeat.store (13.0);
    content().timerCallback();
    EXPECT_EQ (countdown, "ETTAN OM 3");
    EXPECT_EQ (view.countdownText(), "ETTAN NU");
}
