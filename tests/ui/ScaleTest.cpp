#include "DirectContext.h"
#include "EditorFixture.h"
#include "Pixels.h"

namespace
{
using R = juce::Rectangle<int>;
}

// The size choice scales the whole editor as one picture, laid out at
// 1180 x 800 whatever the size, and is stored beside the language; a host's
// scale factor scales it on top; no host can resize it.
TEST_F (EditorTest, ChosenSizeScalesTheWholePictureAndIsKept)
{
    open (false);
    EXPECT_EQ (editor->getSize(), 100);
    for (const int size : { 125, 200, 150, 100, 200 })
    {
        editor->chooseSize (size);
        const float k = (float) size / 100.0f;
        EXPECT_EQ (editor->getBounds(), R (0, 0, juce::roundToInt (1180 * k), juce::roundToInt (800 * k))) << size;
        EXPECT_EQ (content().getBounds(), R (0, 0, 1180, 800));
        for (juce::Component* c : { (juce::Component*) &content(), (juce::Component*) &editor->getLanguageButton(),
                                    (juce::Component*) &editor->getSizeButton() })
            EXPECT_EQ (c->getTransform(), juce::AffineTransform::scale (k)) << size;
        EXPECT_EQ (editor->getLocalArea (&content().smedEditor, content().smedEditor.getLocalBounds().toFloat()),
                   R (590, 60, 574, 262).toFloat() * k);
        EXPECT_FALSE (editor->isResizable());

        // A host that resizes anyway leaves the editor as it is.
        editor->setBoundsConstrained ({ 0, 0, 900, 620 });
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (1180 * k));
        EXPECT_EQ (sprak::laddaStorlek(), size);
    }
    editor->chooseSize (175); // not offered
    EXPECT_EQ (editor->getSize(), 200);

    // The next editor opens at the stored size, in the stored language.
    editor.reset();
    editor = std::make_unique<FerrikEditor> (processor);
    EXPECT_EQ (editor->getSize(), 200);
    EXPECT_EQ (editor->getBounds(), R (0, 0, 2360, 1600));

    // JUCE's wrappers hand the host's scale to setScaleFactor: on top.
    juce::Component host;
    host.addAndMakeVisible (*editor);
    editor->setScaleFactor (1.5f);
    EXPECT_EQ (host.getLocalArea (&content(), content().getLocalBounds().toFloat()), R (0, 0, 3540, 2400).toFloat());
    host.removeChildComponent (editor.get());
}

// Through a scaled window or a host's scale, the kept pictures and fast paths
// leave the pixels a plain JUCE paint of the editor leaves, also after changes
// that repaint parts of them: nothing blurred, shifted or half drawn. Kept
// pictures blend anti-aliased edges in another pixel format than the window
// (an opaque picture is RGB) and, on half and quarter pixels, rasterise a
// path a hair otherwise: such pixels move by up to 18 levels. A blurred,
// shifted or stale picture moves thousands of pixels by more (pictures
// resampled on their way out, as they were, fail at 125 and 150 % with some
// 24 000 and 11 000).
TEST_F (EditorTest, PicturesAtEveryScaleAreThoseOfAPlainPaint)
{
    struct Case { int size; float hostScale; };
    for (const auto& c : { Case { 100, 1.0f }, Case { 200, 1.0f }, Case { 100, 2.0f }, Case { 150, 1.0f },
                           Case { 125, 1.0f } })
    {
        open (false);
        editor->chooseSize (c.size);
        auto& content = this->content();
        content.stopTimer();
        processor.engine.hitCount[0].store (3); // a flash and sparks on the first tick
        auto frame = [&] { return paintAtScale (*editor, c.hostScale); };
        frame();
        for (int tick = 0; tick < 8; ++tick)
        {
            if (tick == 2)
                content.allDice.onClick();
            if (tick == 5)
                content.selectSmith (3);
            content.timerCallback();
            pumpMessages();
            frame();
        }

        const auto kept = frame();
        dropKeptPictures (*editor);
        const auto plain = paintAtScale (*editor, c.hostScale, true);
        ASSERT_EQ (kept.getBounds(), plain.getBounds());
        constexpr int tolerance = 24;
        int differing = 0;
        for (int y = 0; y < kept.getHeight(); ++y)
            for (int x = 0; x < kept.getWidth(); ++x)
            {
                const auto a = kept.getPixelAt (x, y), b = plain.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance
                    || std::abs (a.getBlue() - b.getBlue()) > tolerance)
                    ++differing;
            }
        EXPECT_EQ (differing, 0) << c.size << " % at host scale " << c.hostScale;
    }
}
