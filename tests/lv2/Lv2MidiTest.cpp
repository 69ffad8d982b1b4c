// Notes in and out through the atom ports.

#include "FerrikBundle.h"

#include <gtest/gtest.h>
#include <lv2/patch/patch.h>

#include <vector>

namespace
{

// What the plug-in writes to its atom output when the host gives that port
// exactly the buffer the plug-in announces (rsz:minimumSize): the parameter
// messages a host shows, never the notes it was sent, and a sequence that
// stays inside the buffer even when one block brings a flood of notes and a
// whole restored state at once.
TEST (Lv2Midi, NotesNeverComeBackOutAndTheSequenceFitsTheAnnouncedBuffer)
{
    constexpr uint32_t block = 512;
    lv2host::Instance inst (ferrik::world(), ferrik::plugin(), 48000.0, block, 65536, 0);
    ASSERT_GT (inst.minimumAtomSize(), 0u);
    ASSERT_EQ (inst.atomBufferSize (false), inst.minimumAtomSize());
    inst.activate();
    const auto saved = inst.saveState();

    for (int notes : { 1, 100, 700, 2000 })
    {
        SCOPED_TRACE (std::to_string (notes) + " notes in one block");
        for (int i = 0; i < notes; ++i)
            inst.noteOn ((uint32_t) (i * (int) block / notes), i % 16, 36 + i % 60, 1 + i % 127);
        const bool withState = notes == 2000;
        if (withState)
            inst.restoreState (saved.get()); // every parameter is reported in the next block
        inst.run (block);

        std::vector<lv2host::OutputEvent> events;
        ASSERT_NO_THROW (events = inst.outputEvents());
        for (const auto& ev : events)
            EXPECT_EQ (ev.type, LV2_PATCH__Set);
        EXPECT_EQ (events.size(), withState ? 93u : 0u);
    }
}

// A block with more than 1024 note messages: the processor has room for 1024
// records and allocates nothing more on the audio thread, so it renders the
// block in parts and loses no note. A loud keyboard note after 1024 releases
// on the same sample still sounds (a sample later); as the 1024th it sounds
// exactly as it does alone.
TEST (Lv2Midi, AFloodLosesNoNote)
{
    // Each three-byte MIDI event takes 24 bytes of the input sequence, so
    // 1025 notes need more than the 14888 bytes the plug-in announces.
    constexpr uint32_t block = 512;
    constexpr size_t inputBytes = 16 + 1025 * 24 + 72;

    const auto render = [&] (int releases, bool loudNote) {
        lv2host::Instance inst (ferrik::world(), ferrik::plugin(), 48000.0, block, inputBytes);
        EXPECT_GT (inputBytes, inst.minimumAtomSize());
        inst.activate();
        inst.patchSet (0, ferrik::parameterUri ("keys"), 1.0f); // the keyboard plays a smith
        for (int i = 0; i < releases; ++i)
            inst.noteOff (0, 0, 0); // below the gesture notes: no effect but a record
        if (loudNote)
            inst.noteOn (0, 0, 72, 127);
        std::vector<float> out;
        for (int b = 0; b < 20; ++b)
        {
            inst.run (block);
            out.insert (out.end(), inst.audioOutput (0), inst.audioOutput (0) + block);
        }
        return out;
    };

    const auto rings = render (1024, false);
    EXPECT_EQ (render (0, false), rings) << "releases of note 0 must change nothing";
    EXPECT_NE (render (1024, true), rings) << "the 1025th note message must sound";
    const auto played = render (1023, true);
    EXPECT_EQ (render (0, true), played);
    EXPECT_NE (played, rings) << "the 1024th note message must sound";
}

} // namespace
