// What the plug-in writes to its atom output when the host gives that port
// exactly the buffer the plug-in announces (rsz:minimumSize): the parameter
// messages a host shows, never the notes it was sent, and a sequence that
// stays inside the buffer even when one block brings a flood of notes and a
// whole restored state at once.

#include "FerrikBundle.h"

#include <gtest/gtest.h>
#include <lv2/patch/patch.h>

namespace
{

TEST (Lv2Output, NotesNeverComeBackOutAndTheSequenceFitsTheAnnouncedBuffer)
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

} // namespace
