// The plug-in instantiated and run the way hosts do: with and without a
// transport, with notes, parameter changes, odd block lengths, bypass and
// free-wheeling, then deactivated and freed.

#include "FerrikBundle.h"

#include <gtest/gtest.h>
#include <lv2/state/state.h>

#include <cmath>

namespace
{

constexpr uint32_t maxBlock = 512;

class Lv2Run : public ::testing::TestWithParam<double>
{
protected:
    // Runs one block and fails the test on the first output sample that is not finite.
    void runBlock (lv2host::Instance& inst, uint32_t n)
    {
        inst.run (n);
        ++blocks;
        for (uint32_t ch = 0; ch < inst.numAudioOutputs(); ++ch)
            for (uint32_t i = 0; i < n; ++i)
                if (! std::isfinite (inst.audioOutput (ch)[i]))
                {
                    ADD_FAILURE() << "block " << blocks << ", channel " << ch << ", sample " << i << ": "
                                  << inst.audioOutput (ch)[i];
                    return;
                }
    }

    // A host transport at 120 BPM in 4/4 with every field of time:Position.
    static lv2host::TimePosition fullPosition (double rate, int64_t frame, bool rolling, float bpm = 120.0f)
    {
        const double beat = (double) frame * bpm / (60.0 * rate);
        const auto bar = (int64_t) std::floor (beat / 4.0);
        return { frame, rolling ? 1.0f : 0.0f, bar, (float) (beat - 4.0 * (double) bar), beat, 4, 4.0f, bpm };
    }

    int blocks = 0;
};

TEST_P (Lv2Run, RunsWithAndWithoutTransportAndWithNotesWithoutCrashOrNonFiniteOutput)
{
    const double rate = GetParam();
    const LilvPlugin* plugin = ferrik::plugin();
    ASSERT_NE (plugin, nullptr) << ferrik::pluginUri << " not found in " << ferrik::bundleDir();

    lv2host::Instance inst (ferrik::world(), plugin, rate, maxBlock);
    ASSERT_EQ (inst.numAudioOutputs(), 2u);
    EXPECT_EQ (inst.numAudioInputs(), 0u);
    EXPECT_NE (inst.extensionData (LV2_STATE__interface), nullptr);
    float* enabled = inst.control ("enabled");
    float* freeWheeling = inst.control ("freeWheeling");

    inst.activate();

    // No transport at all: the plug-in plays on its own.
    for (int b = 0; b < 40; ++b)
        runBlock (inst, maxBlock);

    // A rolling host with a position every block; chords held and released,
    // the four gesture notes, a note-on with velocity 0, notes on two channels.
    int64_t frame = 0;
    for (int b = 0; b < 60; ++b, frame += 256)
    {
        inst.position (0, fullPosition (rate, frame, true));
        if (b == 2)
            for (int note : { 48, 52, 55 })
                inst.noteOn (10, 0, note, 100);
        if (b == 8)
            for (int note : { 24, 25, 26, 27 })
                inst.noteOn (0, 0, note, 90);
        if (b == 12)
            inst.noteOn (255, 3, 52, 0);
        if (b == 16)
            for (int note : { 48, 55, 24, 25, 26, 27 })
                inst.noteOff (100, 0, note);
        runBlock (inst, 256);
    }

    // Parameters set by the host: keyboard to "SPELA", then played; one
    // parameter of every kind changed.
    inst.patchSet (0, ferrik::parameterUri ("keys"), 1.0f);
    inst.patchSet (0, ferrik::parameterUri ("volym"), -12.0f);
    inst.patchSet (0, ferrik::parameterUri ("r1_steg"), 7.0f);
    inst.patchSet (0, ferrik::parameterUri ("r2_mat"), 4.0f);
    inst.patchSet (0, ferrik::parameterUri ("r4_on"), 1.0f);
    inst.patchSet (0, ferrik::parameterUri ("r3_pan"), -1.0f);
    inst.position (0, fullPosition (rate, frame, true));
    for (int i = 0; i < 12; ++i)
        inst.noteOn ((uint32_t) i * 20, 0, 60 + i, 30 + 8 * i);
    runBlock (inst, 256);
    frame += 256;

    // Positions a sparse host sends: no beat, only frame and tempo; tempos
    // beyond the usable range; a stop.
    for (float bpm : { 500.0f, 10.0f, 90.0f })
    {
        auto pos = fullPosition (rate, frame, true, bpm);
        pos.beat.reset();
        inst.position (0, pos);
        for (int b = 0; b < 10; ++b)
            runBlock (inst, 256);
    }
    inst.position (0, fullPosition (rate, frame, false));
    for (int b = 0; b < 10; ++b)
        runBlock (inst, 256);

    // Odd block lengths, including none at all and the maximum.
    for (uint32_t n : { 1u, 7u, 0u, maxBlock, 333u, 64u })
    {
        if (n > 0) // a block of no samples has no room for events
        {
            inst.position (0, fullPosition (rate, frame, true));
            inst.noteOn (n - 1, 0, 40, 127);
        }
        runBlock (inst, n);
        frame += n;
    }

    // Bypassed by the host, then free-wheeling (an offline export).
    ASSERT_NE (enabled, nullptr);
    ASSERT_NE (freeWheeling, nullptr);
    *enabled = 0.0f;
    for (int b = 0; b < 5; ++b)
        runBlock (inst, 256);
    *enabled = 1.0f;
    *freeWheeling = 1.0f;
    for (int b = 0; b < 5; ++b)
        runBlock (inst, 256);
    *freeWheeling = 0.0f;

    // Deactivated and activated again, as hosts do around a change of settings.
    inst.deactivate();
    inst.activate();
    for (int b = 0; b < 10; ++b)
        runBlock (inst, maxBlock);
    inst.deactivate();
}

INSTANTIATE_TEST_SUITE_P (SampleRates, Lv2Run, ::testing::Values (44100.0, 48000.0),
                          [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });

} // namespace
