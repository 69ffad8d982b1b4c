#include "EditorFixture.h"
#include "Pointer.h"

#include <cstdlib>

// The export goes to $TMPDIR: point it at a folder of this test's own.
class MidiDragTest : public EditorTest
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("ferrik-drag", "", false);
        folder.createDirectory();
        if (const char* old = std::getenv ("TMPDIR"))
            oldTmp = old;
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        open (false);
        content().stopTimer();
    }

    void TearDown() override
    {
        if (oldTmp.isNotEmpty())
            setenv ("TMPDIR", oldTmp.toRawUTF8(), 1);
        else
            unsetenv ("TMPDIR");
        folder.deleteRecursively();
        EditorTest::TearDown();
    }

    juce::File exported() const { return folder.getChildFile ("FERRIK-ringar.mid"); }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryBlock block;
        exported().loadFileAsData (block);
        return block;
    }

    // One drag gesture: press at (50, 17), move through the offsets, release.
    void drag (std::initializer_list<float> offsets, bool release = true)
    {
        auto& source = content().midiDrag;
        const juce::Point<float> down (50.0f, 17.0f);
        for (const float dx : offsets)
            source.mouseDrag (pointerAt (source, down + juce::Point<float> (dx, 0.0f), down));
        if (release)
            source.mouseUp (pointerAt (source, down));
    }

    juce::File folder;
    juce::String oldTmp;
};

TEST_F (MidiDragTest, WritesOnceAfterFourPixelsPerGesture)
{
    drag ({ 1.0f, 2.0f, 3.0f, 3.4f, 0.0f });
    EXPECT_FALSE (exported().exists()) << "a click or a 3-pixel wobble writes nothing";
    EXPECT_FALSE (content().midiDrag.dragging);

    drag ({ 2.0f, 4.0f }, false);
    ASSERT_TRUE (exported().exists());
    EXPECT_TRUE (content().midiDrag.dragging);
    const auto first = bytes();

    // The rest of the same gesture writes nothing more, however long.
    exported().deleteFile();
    drag ({ 20.0f, 80.0f, 300.0f, 900.0f });
    EXPECT_FALSE (exported().exists());
    EXPECT_FALSE (content().midiDrag.dragging);

    // The next gesture, after an edit, writes the rings as they are now.
    processor.setParam ("r1_slag", 9.0f);
    drag ({ 10.0f });
    ASSERT_TRUE (exported().exists());
    EXPECT_NE (bytes(), first);
}
