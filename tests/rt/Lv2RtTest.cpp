// The real-time promise through the built bundle, driven as an LV2 host drives
// it with lilv. After activation, whatever the block carries (MIDI floods,
// tempo jumps, stops, starts and locates, patch:Set automation of every
// parameter, the gestures and every keyboard mode), the plug-in's run callback
// takes the JUCE LV2 wrapper's callback lock around processBlock once,
// uncontended, and processBlock (our code, everything done while that lock is
// held) allocates, frees, locks and waits for nothing. Only the plug-in's run
// is watched: the host forges each block's sequence before arming the probe
// and reads the output after disarming it.
//
// Two things the JUCE wrapper's run() does itself, before processBlock, are
// told apart here and must be exactly what its source says:
// - It applies each patch:Set through setValueNotifyingHost, which takes the
//   parameter's listener lock and the value tree state's listener lock.
// - It copies the block's MIDI into a MidiBuffer that asks for 8192 bytes at
//   prepare (and gets 12296, JUCE's arrays growing by half again) and grows
//   past them (a three-byte message takes nine bytes there: sample position,
//   size, data). A bigger flood reallocates the buffer, which keeps its
//   capacity afterwards.
// Its AudioBuffer, resized to each block, must never reallocate: JUCE 7.0.5
// kept the old samples and reallocated for every block longer than the one
// before; the bundle's wrapper resizes without keeping (plugin/CMakeLists.txt).

#include "MidiBufferModel.h"
#include "StressPlan.h"
#include "WrapperRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <thread>

namespace
{

constexpr uint32_t maxBlock = 8192;
constexpr size_t atomBytes = 256 * 1024; // a sequence port holds 10000 notes (24 bytes each)
constexpr size_t midiBytesPerMessage = rt::MidiBufferModel::bytesPerMessage;
// The wrapper asks its MidiBuffer for 8192 bytes at prepare.
constexpr size_t wrapperMidiRequest = 8192;
constexpr size_t reservedMidiBytes = rt::MidiBufferModel::grown (wrapperMidiRequest);

using Kind = rt::Entry::Kind;
using rt::memoryCalls;

rt::RunRecord runWatched (lv2host::Instance& inst, uint32_t frames, const void* callbackLock)
{
    return rt::runWatched ([&] { inst.run (frames, rt::arm, rt::disarm); }, callbackLock);
}

const void* findCallbackLock (lv2host::Instance& inst, uint32_t frames)
{
    return rt::findCallbackLock ([&] { inst.run (frames, rt::arm, rt::disarm); });
}

void queue (lv2host::Instance& inst, const ferrik::PlannedBlock& block)
{
    for (const auto& ev : block.events)
        switch (ev.kind)
        {
            case ferrik::PlannedEvent::Kind::midi: inst.midi (ev.frame, { ev.bytes[0], ev.bytes[1], ev.bytes[2] }); break;
            case ferrik::PlannedEvent::Kind::position: inst.position (ev.frame, ev.position); break;
            case ferrik::PlannedEvent::Kind::patchSet: inst.patchSet (ev.frame, ev.property, ev.value); break;
        }
}

ferrik::PlannedEvent midiEvent (uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2)
{
    ferrik::PlannedEvent ev;
    ev.frame = frame;
    ev.bytes = { status, data1, data2 };
    return ev;
}

ferrik::PlannedEvent patchSetEvent (uint32_t frame, const std::string& id, float value)
{
    ferrik::PlannedEvent ev;
    ev.kind = ferrik::PlannedEvent::Kind::patchSet;
    ev.frame = frame;
    ev.property = ferrik::parameterUri (id);
    ev.value = value;
    return ev;
}

// A block of `notes` note messages only (gestures 24..27 and keyboard notes,
// on and off by turns) spread over `frames`.
ferrik::PlannedBlock noteFlood (uint32_t frames, int notes)
{
    ferrik::PlannedBlock b;
    b.length = frames;
    for (int i = 0; i < notes; ++i)
    {
        const auto note = (uint8_t) (i % 5 == 0 ? 24 + i % 4 : 36 + i % 61);
        b.events.push_back (midiEvent ((uint32_t) ((uint64_t) i * frames / (uint32_t) notes), i % 2 == 0 ? 0x90 : 0x80, note, 100));
    }
    b.notes = notes;
    return b;
}

class Lv2RealTime : public testing::TestWithParam<rt::RateCase>
{
};

} // namespace

// Without these the journal could not tell the callback lock from another or
// a contended lock from a free one, and the findings below would prove nothing.
TEST (RtProbeJournal, RecordsMutexesContentionAndReallocSizes)
{
    // The holder lets go only once the armed thread's lock has been journalled,
    // which the probe does before it waits: no timing involved.
    std::mutex mutex;
    std::atomic<bool> held { false };
    rt::clear();
    std::thread holder ([&] {
        std::lock_guard<std::mutex> hold (mutex);
        held = true;
        while (rt::journalSize() == 0)
            std::this_thread::yield();
    });
    while (! held)
        std::this_thread::yield();

    static void* volatile sink;
    {
        rt::ScopedArm armed;
        mutex.lock(); // waits for the holder
        mutex.unlock();
        mutex.lock(); // free now
        mutex.unlock();
        sink = std::malloc (100);
        sink = std::realloc (sink, 5000);
    }
    holder.join();
    std::free (sink);

    ASSERT_EQ (rt::journalSize(), 6u);
    const auto j = [] (size_t i) { return rt::journal (i); };
    EXPECT_EQ (j (0).kind, Kind::lock);
    EXPECT_TRUE (j (0).contended);
    EXPECT_EQ (j (1).kind, Kind::unlock);
    EXPECT_EQ (j (2).kind, Kind::lock);
    EXPECT_FALSE (j (2).contended);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (j (i).object, mutex.native_handle());
    EXPECT_EQ (j (4).size, 100u);
    EXPECT_EQ (j (5).size, 5000u);
    EXPECT_GE (j (5).oldSize, 100u);
    EXPECT_EQ (rt::counts().contended, 1);
    EXPECT_EQ (rt::counts().locks, 2) << "unlocks are journalled, not counted";
}

// Everything a host throws at run() below the wrapper's MIDI reserve. Per run:
// the callback lock once, uncontended; nothing at all while it is held; before
// it only the wrapper's parameter-listener locks (blocks with automation),
// whatever the block sizes; after it nothing.
TEST_P (Lv2RealTime, OursAllocatesNothingAndLocksOnlyTheCallbackLock)
{
    const auto& c = GetParam();
    const auto params = ferrik::bundleParameters();
    ASSERT_EQ (params.size(), 93u);
    lv2host::Instance inst (ferrik::world(), ferrik::plugin(), c.sampleRate, maxBlock, atomBytes, atomBytes);
    inst.activate();
    const void* callbackLock = findCallbackLock (inst, 64);
    ASSERT_NE (callbackLock, nullptr);
    rt::MidiBufferModel wrapper (wrapperMidiRequest);

    ferrik::StressPlan plan (c.sampleRate, (uint32_t) c.sampleRate);
    std::mt19937 rng ((uint32_t) c.sampleRate + 1);
    const auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); };
    constexpr uint32_t sizes[] { 1, 2, 17, 64, 100, 512, 1024, 2048, 4096, 8192 };

    long runs = 0, quietRuns = 0, longerBlocks = 0, patchSets = 0, wrapperLocks = 0, maxMidi = 0;
    uint32_t previous = 0;
    rt::OutputMeter output;
    for (int k = 0; k < 1200; ++k)
    {
        // Every size in turn, then at random; the last 200 blocks at one size,
        // as a JACK host runs.
        const uint32_t n = k < (int) std::size (sizes) ? sizes[k]
                         : k >= 1000                  ? 512
                                                      : sizes[pick (0, (int) std::size (sizes) - 1)];
        // The plan brings automation in turn and at random, notes across the
        // gestures and the keyboard, tempo jumps, stops, starts and locates;
        // every seventh block a flood that stays below the wrapper's 12296 MIDI
        // bytes (at most 1330 + 6 notes + 20 other messages of 9 bytes).
        auto block = plan.next (n, k % 7 == 3 ? pick (600, 1330) : 0);
        for (int m = pick (0, 20); m > 0; --m)
        {
            const auto frame = (uint32_t) pick (0, (int) n - 1);
            const auto channel = (uint8_t) pick (0, 15);
            switch (pick (0, 2))
            {
                case 0: block.events.push_back (midiEvent (frame, 0xb0 | channel, (uint8_t) pick (0, 127), (uint8_t) pick (0, 127))); break;
                case 1: block.events.push_back (midiEvent (frame, 0xe0 | channel, (uint8_t) pick (0, 127), (uint8_t) pick (0, 127))); break;
                default: block.events.push_back (midiEvent (frame, 0xa0 | channel, (uint8_t) pick (24, 96), 64)); break;
            }
        }
        // Every keyboard mode and smith in turn; every parameter at once now and then.
        if (k % 5 == 0)
        {
            block.events.push_back (patchSetEvent (0, "keys", (float) ((k / 5) % 3)));
            block.events.push_back (patchSetEvent (0, "spel", (float) pick (0, 3)));
        }
        if (k % 40 == 20)
            for (const auto& p : params)
                block.events.push_back (patchSetEvent ((uint32_t) pick (0, (int) n - 1), p.id,
                                                       p.minimum + (p.maximum - p.minimum) * (float) pick (0, 100) / 100.0f));
        std::stable_sort (block.events.begin(), block.events.end(), [] (const auto& x, const auto& y) { return x.frame < y.frame; });

        long midi = 0, sets = 0;
        for (const auto& ev : block.events)
        {
            midi += ev.kind == ferrik::PlannedEvent::Kind::midi;
            sets += ev.kind == ferrik::PlannedEvent::Kind::patchSet;
        }
        ASSERT_LE (midi * (long) midiBytesPerMessage, (long) reservedMidiBytes) << "this test stays below the wrapper's MIDI reserve";
        maxMidi = std::max (maxMidi, midi);

        queue (inst, block);
        const auto expected = wrapper.expect ((int) midi);
        const auto r = runWatched (inst, n, callbackLock);
        const auto where = [&] { return "block " + std::to_string (k) + " (" + std::to_string (n) + " frames, "
                                        + std::to_string (midi) + " MIDI messages, " + std::to_string (sets) + " patch:Set)"; };

        long locks = 0;
        ASSERT_TRUE (rt::quietRun (r, expected, locks)) << where();
        // Each patch:Set that changes a value locks the parameter's listeners
        // and the value tree state's adapter listeners: JUCE's, not ours.
        ASSERT_LE (locks, 2 * sets) << where();

        ++runs;
        quietRuns += r.before.empty();
        longerBlocks += runs > 0 && n > previous;
        previous = n;
        patchSets += sets;
        wrapperLocks += locks;
        for (uint32_t ch = 0; ch < inst.numAudioOutputs(); ++ch)
            output.add (inst.audioOutput (ch), n);
    }

    EXPECT_TRUE (output.finite);
    EXPECT_GT (output.energy, 1e-3) << "the forge should have sounded, or processBlock never ran";
    EXPECT_GT (wrapperLocks, 0) << "the automation should have reached the parameters";
    EXPECT_GT (longerBlocks, 100) << "blocks longer than the one before are where the wrapper used to reallocate";
    std::printf ("[lv2 rt] %s: %ld runs, each one uncontended lock of the callback lock and nothing else inside it; "
                 "largest block %ld MIDI messages. JUCE's wrapper, outside processBlock: %ld patch:Set took %ld "
                 "uncontended parameter-listener locks; %ld blocks were longer than the one before, none "
                 "reallocated its AudioBuffer; %ld runs made no counted call besides the callback lock\n",
                 c.name, runs, maxMidi, patchSets, wrapperLocks, longerBlocks, quietRuns);
}

INSTANTIATE_TEST_SUITE_P (Rates, Lv2RealTime, testing::ValuesIn (rt::rateCases()), rt::rateName);

// Raises the notes per block one at a time until the wrapper allocates, then
// floods far beyond: every allocation is JUCE's MidiBuffer growing, before
// processBlock, also when the block is longer than the one before; a load the
// MidiBuffer has grown to once costs nothing again.
TEST (Lv2MidiFlood, OnlyTheWrappersBuffersGrowAndTheyKeepTheirSize)
{
    lv2host::Instance inst (ferrik::world(), ferrik::plugin(), 48000.0, maxBlock, atomBytes, atomBytes);
    inst.activate();
    const void* callbackLock = findCallbackLock (inst, 512);
    ASSERT_NE (callbackLock, nullptr);
    rt::MidiBufferModel wrapper (wrapperMidiRequest);

    // Runs one block of `notes` notes; returns what the wrapper allocated.
    const auto flood = [&] (int notes, uint32_t frames) {
        const auto expected = wrapper.expect (notes);
        queue (inst, noteFlood (frames, notes));
        const auto r = runWatched (inst, frames, callbackLock);
        long locks = 0;
        EXPECT_TRUE (rt::quietRun (r, expected, locks)) << notes << " notes";
        EXPECT_EQ (locks, 0) << notes << " notes";
        return memoryCalls (r.before);
    };

    int threshold = 0;
    std::vector<std::string> first;
    for (int notes = 1; notes <= 3000 && threshold == 0 && ! testing::Test::HasFailure(); ++notes)
        if (! (first = flood (notes, 512)).empty())
            threshold = notes;
    ASSERT_FALSE (testing::Test::HasFailure());
    // 1366 notes fill 12294 of the 12296 reserved bytes; the 1367th does not fit.
    EXPECT_EQ (threshold, (int) (reservedMidiBytes / midiBytesPerMessage) + 1);
    EXPECT_EQ (first, std::vector<std::string> { "realloc 18456" });

    // It keeps what it grew to: the same load, lighter ones, as many as fit in
    // 18456 bytes, and all of them in a block of one frame cost nothing.
    for (int notes : { threshold, threshold, 300, 2050, 1 })
        EXPECT_TRUE (flood (notes, 512).empty()) << notes << " notes";
    EXPECT_TRUE (flood (2050, 1).empty());

    // Far bigger floods grow it again, by half again per step; repeats are free.
    // (The first of these blocks is also longer than the one before.)
    const int loads[] { 3000, 3000, 8000, 8000, 5000, 3000, 8000 };
    std::vector<size_t> reallocs;
    for (int notes : loads)
    {
        const auto calls = flood (notes, maxBlock);
        reallocs.push_back ((size_t) std::count_if (calls.begin(), calls.end(), [] (const auto& x) { return x.rfind ("realloc", 0) == 0; }));
    }
    EXPECT_GT (reallocs[0], 0u);
    EXPECT_GT (reallocs[2], 0u);
    for (size_t i : { 1, 3, 4, 5, 6 })
        EXPECT_EQ (reallocs[i], 0u) << loads[i] << " notes after a block of " << loads[i - 1];

    std::printf ("[lv2 rt] JUCE's wrapper first allocates at %d notes in one block: one realloc of its MidiBuffer "
                 "from 12296 to 18456 bytes, before processBlock; 3000 notes then took %zu more, 8000 notes %zu more, "
                 "every repeat none; its capacity ends at %zu bytes\n",
                 threshold, reallocs[0], reallocs[2], wrapper.capacity);
}
