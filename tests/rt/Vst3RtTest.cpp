// The real-time promise through the built VST3 module, driven as a VST3 host
// drives it (Vst3Host.h): a full transport every block, with tempo jumps,
// stops, starts and locates, notes across the gestures and the keyboard,
// automation of every parameter and of the program list. Per block, JUCE's
// VST3 wrapper takes the processor's callback lock around processBlock once,
// uncontended, and processBlock (our code) allocates, frees, locks and waits
// for nothing while it is held. Only the plug-in's process call is watched.
//
// What the wrapper's process() does itself, before processBlock, is told apart
// and must be what its source says:
// - It sets each automated parameter through setValueNotifyingHost, which
//   takes the parameter's listener lock and the processor's.
// - It copies the block's notes into a MidiBuffer that asks for 2048 bytes at
//   prepare (and gets 3080) and grows past them (MidiBufferModel.h).

#include "MidiBufferModel.h"
#include "Vst3Host.h"
#include "WrapperRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace
{

using namespace Steinberg;

constexpr int32 maxBlock = 8192;
constexpr size_t wrapperMidiRequest = 2048;

std::string bundle()
{
    const char* env = std::getenv ("FERRIK_VST3_BUNDLE");
    return env != nullptr && *env != 0 ? env : FERRIK_VST3_BUNDLE_DIR;
}

// A VST3 host's transport, reported in full every block.
struct HostTransport
{
    double bpm = 120.0, beat = 0.0;
    int64 sample = 0;
    bool playing = true;

    void report (Vst::ProcessContext& c) const
    {
        c.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid
                | Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kBarPositionValid
                | (playing ? (uint32) Vst::ProcessContext::kPlaying : 0u);
        c.tempo = bpm;
        c.timeSigNumerator = 4;
        c.timeSigDenominator = 4;
        c.projectTimeMusic = beat;
        c.barPositionMusic = std::floor (beat / 4.0) * 4.0;
        c.projectTimeSamples = sample;
    }

    void advance (int32 frames, double rate)
    {
        if (! playing)
            return;
        beat += frames * bpm / (60.0 * rate);
        sample += frames;
    }
};

struct Driver
{
    explicit Driver (uint32_t seed) : rng (seed) {}

    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    double uniform (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); }
    bool chance (double p) { return uniform (0.0, 1.0) < p; }

    void notes (vst3host::Instance& inst, int32 frames, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto offset = (int32) pick (0, frames - 1);
            const auto pitch = (int16) (pick (0, 9) < 3 ? pick (24, 27) : pick (36, 96));
            if (chance (0.6))
                inst.noteOn (offset, (int16) pick (0, 15), pitch, (float) pick (0, 127) / 127.0f);
            else
                inst.noteOff (offset, (int16) pick (0, 15), pitch);
        }
    }

    std::mt19937 rng;
};

class Vst3RealTime : public testing::TestWithParam<rt::RateCase>
{
};

} // namespace

// Everything a host throws at process() below the wrapper's MIDI reserve. Per
// block: the callback lock once, uncontended; nothing at all while it is held;
// before it only the parameter-listener locks of automation; after it nothing.
TEST_P (Vst3RealTime, OursAllocatesNothingAndLocksOnlyTheCallbackLock)
{
    const auto& c = GetParam();
    vst3host::Instance inst (bundle(), c.sampleRate, maxBlock);
    std::vector<vst3host::Parameter> automatable;
    for (const auto& p : inst.parameters())
        if ((p.flags & Vst::ParameterInfo::kCanAutomate) != 0 && (p.flags & Vst::ParameterInfo::kIsBypass) == 0)
            automatable.push_back (p);
    ASSERT_EQ (automatable.size(), 94u) << "93 parameters and the program list";

    HostTransport transport;
    transport.report (inst.context());
    const void* callbackLock = rt::findCallbackLock ([&] { inst.run (64, rt::arm, rt::disarm); });
    ASSERT_NE (callbackLock, nullptr);
    transport.advance (64, c.sampleRate);
    rt::MidiBufferModel wrapper (wrapperMidiRequest);
    const auto reserved = wrapper.capacity;

    Driver d ((uint32_t) c.sampleRate);
    constexpr int32 sizes[] { 1, 2, 17, 64, 100, 512, 1024, 2048, 4096, 8192 };
    long runs = 0, quietRuns = 0, automated = 0, wrapperLocks = 0, maxNotes = 0, transportChanges = 0;
    rt::OutputMeter output;
    for (int k = 0; k < 1200; ++k)
    {
        const int32 n = k < (int) std::size (sizes) ? sizes[k] : k >= 1000 ? 512 : sizes[d.pick (0, (int) std::size (sizes) - 1)];

        // The notes stay below the wrapper's reserve (3080 bytes, 342 notes).
        const int notes = k % 7 == 3 ? d.pick (150, (int) (reserved / rt::MidiBufferModel::bytesPerMessage))
                        : d.chance (0.3) ? d.pick (1, 6) : 0;
        d.notes (inst, n, notes);

        int sets = 0;
        const auto automate = [&] (const vst3host::Parameter& p) {
            inst.automate (p.id, (int32) d.pick (0, n - 1), d.uniform (0.0, 1.0));
            ++sets;
        };
        if (d.chance (0.6))
            automate (automatable[(size_t) k % automatable.size()]);
        if (k % 40 == 20)
            for (const auto& p : automatable)
                automate (p);

        if (d.chance (0.06))
        {
            ++transportChanges;
            switch (d.pick (0, 3))
            {
                case 0: transport.bpm = d.chance (0.8) ? d.uniform (20.0, 400.0) : d.uniform (400.0, 1000.0); break;
                case 1: transport.playing = false; break;
                case 2: transport.playing = true; break;
                default: transport.beat = d.uniform (0.0, 5000.0); break;
            }
        }
        transport.report (inst.context());

        const auto expected = wrapper.expect (notes);
        const auto r = rt::runWatched ([&] { inst.run (n, rt::arm, rt::disarm); }, callbackLock);
        transport.advance (n, c.sampleRate);
        const auto where = [&] { return "block " + std::to_string (k) + " (" + std::to_string (n) + " frames, "
                                        + std::to_string (notes) + " notes, " + std::to_string (sets) + " automated)"; };

        long locks = 0;
        ASSERT_TRUE (rt::quietRun (r, expected, locks)) << where();
        // Each automated value that changes locks the parameter's listeners and
        // the processor's: JUCE's, not ours.
        ASSERT_LE (locks, 2 * sets) << where();

        ++runs;
        quietRuns += r.before.empty();
        automated += sets;
        wrapperLocks += locks;
        maxNotes = std::max (maxNotes, (long) notes);
        for (int ch = 0; ch < 2; ++ch)
            output.add (inst.output (ch), (size_t) n);
    }

    EXPECT_TRUE (output.finite);
    EXPECT_GT (output.energy, 1e-3) << "the forge should have sounded, or processBlock never ran";
    EXPECT_GT (wrapperLocks, 0) << "the automation should have reached the parameters";
    std::printf ("[vst3 rt] %s: %ld blocks, each one uncontended lock of the callback lock and nothing else inside it; "
                 "largest block %ld notes, %ld transport changes. JUCE's wrapper, outside processBlock: %ld automated "
                 "values took %ld uncontended parameter-listener locks; %ld blocks made no counted call besides the "
                 "callback lock\n",
                 c.name, runs, maxNotes, transportChanges, automated, wrapperLocks, quietRuns);
}

INSTANTIATE_TEST_SUITE_P (Rates, Vst3RealTime, testing::ValuesIn (rt::rateCases()), rt::rateName);

// Raises the notes per block one at a time until the wrapper allocates: every
// allocation is JUCE's MidiBuffer growing, before processBlock, and a load it
// has grown to once costs nothing again.
TEST (Vst3MidiFlood, OnlyTheWrappersBufferGrowsAndKeepsItsSize)
{
    vst3host::Instance inst (bundle(), 48000.0, maxBlock);
    HostTransport transport;
    transport.report (inst.context());
    const void* callbackLock = rt::findCallbackLock ([&] { inst.run (512, rt::arm, rt::disarm); });
    ASSERT_NE (callbackLock, nullptr);
    rt::MidiBufferModel wrapper (wrapperMidiRequest);

    const auto flood = [&] (int notes, int32 frames) {
        const auto expected = wrapper.expect (notes);
        for (int i = 0; i < notes; ++i)
            inst.noteOn ((int32) ((int64) i * frames / notes), 0, (int16) (i % 5 == 0 ? 24 + i % 4 : 36 + i % 61), 0.8f);
        const auto r = rt::runWatched ([&] { inst.run (frames, rt::arm, rt::disarm); }, callbackLock);
        long locks = 0;
        EXPECT_TRUE (rt::quietRun (r, expected, locks)) << notes << " notes";
        EXPECT_EQ (locks, 0) << notes << " notes";
        return rt::memoryCalls (r.before);
    };

    int threshold = 0;
    for (int notes = 1; notes <= 2000 && threshold == 0 && ! testing::Test::HasFailure(); ++notes)
        if (! flood (notes, 512).empty())
            threshold = notes;
    ASSERT_FALSE (testing::Test::HasFailure());
    EXPECT_EQ (threshold, (int) (rt::MidiBufferModel::grown (wrapperMidiRequest) / rt::MidiBufferModel::bytesPerMessage) + 1);
    for (int notes : { threshold, 100, 1 })
        EXPECT_TRUE (flood (notes, 512).empty()) << notes << " notes";
    std::printf ("[vst3 rt] JUCE's wrapper first allocates at %d notes in one block (its MidiBuffer grows from %zu "
                 "bytes, before processBlock) and keeps what it grew to\n",
                 threshold, rt::MidiBufferModel::grown (wrapperMidiRequest));
}
