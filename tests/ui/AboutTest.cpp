/*
 * Exercises the About overlay: which clicks on the content open its card, that the open card sits
 * in front of its siblings and closes on a click, where the card is placed for a given size, and
 * that its story text follows the active language. The click test and the story test build a full
 * editor through the fixture, while the placement test calls the static cardOrigin alone.
 */
#include "EditorFixture.h"

TEST_F (EditorTest, ClickOnTheTitleOpensTheCardAndAClickOnTheCardClosesIt)
{
    open (false);
    auto& c = content();
    auto& about = *c.about;
    struct Case { int x, y; bool opens; };
    // Each point probes one edge of the logo area (18, 8, 300, 44), which spans x 18 to 317 and y
    // 8 to 51: both corners open the card, while one pixel right (318), below (52), left (17) or
    // above (7) leaves it shut.
    const Case cases[] = {
        { 18, 8, true }, { 317, 51, true }, { 318, 30, false }, { 100, 52, false }, { 17, 30, false },
        { 100, 7, false },
    };
    for (const auto& k : cases)
    {
        // Hidden again before every click, so a card opened by one case cannot make the next one
        // pass.
        about.setVisible (false);
        c.mouseDown (clickAt (c, k.x, k.y));
        EXPECT_EQ (about.isVisible(), k.opens) << k.x << ", " << k.y;
    }

    c.mouseDown (clickAt (c, 20, 20));
    ASSERT_TRUE (about.isVisible());
    // Children that stay always on top are skipped, so only ordinary siblings must sit at a lower
    // index than the card.
    for (auto* child : c.getChildren()) // in front of all but the tooltip window
    {
        if (child != &about && ! child->isAlwaysOnTop())
        {
            EXPECT_LT (c.getIndexOfChildComponent (child), c.getIndexOfChildComponent (&about));
        }
    }
    // The point (600, 400) lies inside the centred card, so this click lands on the card and not
    // outside it.
    about.mouseDown (clickAt (about, 600, 400));
    EXPECT_FALSE (about.isVisible());
}

TEST (AboutOverlay, CardSitsInTheMiddleAndIsCutOffSymmetrically)
{
    // Both results fit a card of 680 by 520 centred by halving the spare room: (1180 - 680) / 2 =
    // 250 and (800 - 520) / 2 = 140; at 600 by 400 the same halving gives -40 and -60, so the card
    // hangs over every side by the same amount.
    EXPECT_EQ (AboutOverlay::cardOrigin (1180, 800), juce::Point<int> (250, 140));
    EXPECT_EQ (AboutOverlay::cardOrigin (600, 400), juce::Point<int> (-40, -60));
}

TEST_F (EditorTest, StoryReadsInEitherLanguage)
{
    sprak::laddat() = true;
    sprak::lage() = false;
    const auto sv = AboutOverlay::story().getText();
    EXPECT_TRUE (sv.startsWith ("Ostvind Audio "));
    EXPECT_TRUE (sv.contains (juce::String::fromUTF8 ("Gävle, där vinden")));
    EXPECT_TRUE (sv.contains (juce::String::fromUTF8 ("hem igen.\n\nFERRIK är smedjan")));

    sprak::lage() = true;
    const auto en = AboutOverlay::story().getText();
    EXPECT_TRUE (en.startsWith ("Ostvind Audio is a small workshop in an old harbour warehouse in ")) << en;
    EXPECT_TRUE (en.contains (juce::String::fromUTF8 ("Gävle, where the wind"))) << en;
    EXPECT_TRUE (en.contains ("find their way home.\n\nFERRIK is the forge in the Verkstan:")) << en;
    // The English story must also keep its styling split into exactly five attributed runs.
    EXPECT_EQ (AboutOverlay::story().getNumAttributes(), 5);
}
