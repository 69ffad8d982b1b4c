// The built bundle under a hostile host, through lilv: every sample rate from
// 22050 to 192000 Hz, blocks from 1 to 8192 frames (the maximum announced to
// the plug-in, as boundedBlockLength demands), random automation of all
// parameters, floods of notes, tempo jumps, stops, starts and locates. The
// output must stay finite, free of subnormals and within ±1.0. Then the life
// cycle hosts put an instance through, twenty times over, and two instances
// side by side, which must not notice each other.

#include "StressPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <thread>

namespace
{

constexpr uint32_t maxBlock = 8192;
constexpr uint32_t blockSizes[] { 1, 17, 64, 512, 4096, 8192 };

// Where the output of the last block first goes wrong, or empty.
std::string badSample (const lv2host::Instance& inst, uint32_t n)
{
    for (uint32_t ch = 0; ch < inst.numAudioOutputs(); ++ch)
        for (uint32_t i = 0; i < n; ++i)
        {
            const float x = inst.audioOutput (ch)[i];
            const char* what = ! std::isfinite (x)                        ? "not finite"
                             : std::fpclassify (x) == FP_SUBNORMAL        ? "subnormal"
                             : std::abs (x) > 1.0f                        ? "beyond ±1.0"
                                                                          : nullptr;
            if (what != nullptr)
            {
                std::ostringstream s;
                s << "channel " << ch << ", frame " << i << ": " << x << " is " << what;
                return s.str();
            }
        }
    return {};
}

class Lv2Stress : public ::testing::TestWithParam<double>
{
};

TEST_P (Lv2Stress, RandomHostAtEveryBlockSize)
{
    const double rate = GetParam();
    const auto seed = (uint32_t) rate;
    ferrik::StressPlan plan (rate, seed);
    lv2host::Instance inst (ferrik::world(), ferrik::plugin(), rate, maxBlock);
    inst.activate();

    // Two seconds of audio at each block size (blocks of one frame: 8192 of
    // them), then four seconds of sizes mixed at random; now and then a flood
    // of 1025 to 2000 notes in one block.
    const auto frames = (uint32_t) (2.0 * rate);
    std::mt19937 rng (seed);
    std::vector<uint32_t> lengths;
    for (uint32_t size : blockSizes)
        for (uint32_t done = 0; done < frames && (size > 1 || done < 8192); done += size)
            lengths.push_back (size);
    for (uint32_t done = 0; done < 2 * frames;)
        done += lengths.emplace_back (blockSizes[std::uniform_int_distribution<size_t> (0, 5) (rng)]);

    int floods = 0;
    float peak = 0.0f;
    for (size_t k = 0; k < lengths.size(); ++k)
    {
        const bool flood = k % 97 == 13;
        const auto block = plan.next (lengths[k], flood ? std::uniform_int_distribution<int> (1025, 2000) (rng) : 0);
        floods += flood;
        ASSERT_NO_THROW (ferrik::feed (inst, block)) << "block " << k;
        const auto bad = badSample (inst, block.length);
        ASSERT_TRUE (bad.empty()) << "block " << k << " of " << block.length << " frames with " << block.notes
                                  << " notes (seed " << seed << "): " << bad;
        for (uint32_t ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < block.length; ++i)
                peak = std::max (peak, std::abs (inst.audioOutput (ch)[i]));
    }
    EXPECT_GE (floods, 10);
    EXPECT_GT (peak, 0.05f) << "the forge should have sounded";
}

INSTANTIATE_TEST_SUITE_P (SampleRates, Lv2Stress, ::testing::Values (22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
                          [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });

// Values no host should send, sent anyway: not-a-number, infinities and huge
// numbers for every parameter and every transport field.
TEST (Lv2StressHostile, NonFiniteAndHugeValuesLeaveTheOutputSane)
{
    constexpr double rate = 48000.0;
    const auto params = ferrik::bundleParameters();
    lv2host::Instance inst (ferrik::world(), ferrik::plugin(), rate, 512);
    inst.activate();

    const float nasty[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f };
    for (float v : nasty)
    {
        SCOPED_TRACE ("value " + std::to_string (v));
        for (const auto& p : params)
            inst.patchSet (0, p.uri, v);
        lv2host::TimePosition pos { (int64_t) 1 << 62, v, (int64_t) 1 << 62, v, (double) v, 4, v, v };
        inst.position (0, pos);
        for (int n = 60; n < 100; n += 3)
            inst.noteOn (1, 0, n, 127);
        for (int b = 0; b < 40; ++b)
        {
            inst.run (512);
            const auto bad = badSample (inst, 512);
            ASSERT_TRUE (bad.empty()) << "block " << b << ": " << bad;
        }
    }
}

// The strictest validators hand an LV2 plug-in blocks twice the maximum it was
// promised. JUCE's wrapper then grows its audio buffer (the host broke its
// promise, so that allocation is the host's doing); the plug-in must still play
// such a block exactly as it plays the same music in two promised blocks.
// Automation comes at the start of a block, which both instances share (the
// wrapper applies a block's patch:Set before rendering it); notes anywhere.
// The hearth gesture (note 26) is left out: the engine takes it at the start of
// each of its blocks, and a flood splits a block in two where it splits.
// The host reports its transport once, at a tempo whose steps never fall
// exactly on a sample: the two instances reckon the beat from different block
// starts, and a step landing exactly on a sample could strike one sample
// apart between them, as it may between any two hosts' block sizes.
TEST (Lv2StressHostile, BlocksTwiceTheAnnouncedMaximumPlayLikePromisedOnes)
{
    constexpr double rate = 48000.0;
    constexpr uint32_t announced = 512;
    lv2host::Instance twice (ferrik::world(), ferrik::plugin(), rate, announced);
    lv2host::Instance promised (ferrik::world(), ferrik::plugin(), rate, announced);
    twice.allowBlocksUpTo (2 * announced);
    twice.activate();
    promised.activate();

    lv2host::TimePosition start;
    start.frame = 0;
    start.speed = 1.0f;
    start.beat = 0.0;
    start.beatsPerMinute = 121.3f;
    for (auto* inst : { &twice, &promised })
        inst->position (0, start);

    ferrik::StressPlan plan (rate, 2024);
    double energy = 0.0;
    for (int k = 0; k < 150; ++k)
    {
        auto block = plan.next (2 * announced, k == 40 ? 1200 : 0);
        ferrik::PlannedBlock first, second;
        first.length = second.length = announced;
        for (auto ev : block.events)
        {
            const bool hearth = ev.kind == ferrik::PlannedEvent::Kind::midi && (ev.bytes[0] & 0xe0) == 0x80 && ev.bytes[1] == 26;
            if (ev.kind == ferrik::PlannedEvent::Kind::position || hearth)
                continue;
            if (ev.kind == ferrik::PlannedEvent::Kind::patchSet)
                ev.frame = 0;
            (ev.frame < announced ? first : second).events.push_back (ev);
        }
        std::stable_sort (first.events.begin(), first.events.end(), [] (const auto& x, const auto& y) { return x.frame < y.frame; });
        for (auto& ev : second.events)
            ev.frame -= announced;
        block.events = first.events;
        for (auto ev : second.events)
        {
            ev.frame += announced;
            block.events.push_back (ev);
        }

        ASSERT_NO_THROW (ferrik::feed (twice, block)) << "block " << k;
        const auto bad = badSample (twice, block.length);
        ASSERT_TRUE (bad.empty()) << "block " << k << ": " << bad;
        for (const auto* half : { &first, &second })
        {
            const uint32_t offset = half == &first ? 0 : announced;
            ASSERT_NO_THROW (ferrik::feed (promised, *half)) << "block " << k;
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < announced; ++i)
                {
                    const float x = twice.audioOutput (ch)[offset + i];
                    ASSERT_EQ (x, promised.audioOutput (ch)[i]) << "block " << k << ", channel " << ch << ", frame " << offset + i;
                    energy += (double) x * x;
                }
        }
    }
    EXPECT_GT (energy, 1.0) << "the forge should have sounded";
}

// Output of one instance over a plan, all blocks end to end.
using Recording = std::vector<float>;

void record (lv2host::Instance& inst, const ferrik::PlannedBlock& block, Recording& out)
{
    ferrik::feed (inst, block);
    for (uint32_t ch = 0; ch < 2; ++ch)
        out.insert (out.end(), inst.audioOutput (ch), inst.audioOutput (ch) + block.length);
}

std::vector<ferrik::PlannedBlock> shortPlan (double rate, uint32_t seed, int blocks, uint32_t maxLength)
{
    ferrik::StressPlan plan (rate, seed);
    std::mt19937 rng (seed);
    std::vector<ferrik::PlannedBlock> result;
    for (int k = 0; k < blocks; ++k)
        result.push_back (plan.next (std::uniform_int_distribution<uint32_t> (1, maxLength) (rng), k == 5 ? 1500 : 0));
    return result;
}

TEST (Lv2StressLifecycle, TwentyInstancesOneAfterAnotherPlayAlike)
{
    const auto plan = shortPlan (48000.0, 7, 60, 512);
    Recording first;
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        Recording out;
        {
            lv2host::Instance inst (ferrik::world(), ferrik::plugin(), 48000.0, 512);
            inst.activate();
            for (const auto& block : plan)
                record (inst, block, out);
            inst.deactivate();
        } // freed here, as a host's cleanup
        for (float x : out)
            ASSERT_TRUE (std::isfinite (x) && std::abs (x) <= 1.0f) << "cycle " << cycle;
        if (cycle == 0)
            first = out;
        else
            ASSERT_TRUE (out == first) << "cycle " << cycle << " sounds different from the first";
    }
}

// Two instances fed the same must sound the same, whether the host runs them
// one block each in turn or on two threads at once: they share nothing that
// changes.
TEST (Lv2StressLifecycle, TwoInstancesSideBySideShareNothing)
{
    const auto plan = shortPlan (48000.0, 11, 400, 1024);
    const auto& w = ferrik::world();

    lv2host::Instance a (w, ferrik::plugin(), 48000.0, 1024), b (w, ferrik::plugin(), 48000.0, 1024);
    a.activate();
    b.activate();
    Recording outA, outB;
    for (size_t k = 0; k < plan.size(); ++k)
    {
        record (a, plan[k], outA);
        record (b, plan[k], outB);
        ASSERT_TRUE (outA == outB) << "the instances part at block " << k;
    }

    Recording threaded[2];
    {
        lv2host::Instance c (w, ferrik::plugin(), 48000.0, 1024), d (w, ferrik::plugin(), 48000.0, 1024);
        c.activate();
        d.activate();
        std::thread tc ([&] { for (const auto& block : plan) record (c, block, threaded[0]); });
        std::thread td ([&] { for (const auto& block : plan) record (d, block, threaded[1]); });
        tc.join();
        td.join();
    }
    EXPECT_TRUE (threaded[0] == outA);
    EXPECT_TRUE (threaded[1] == outA);
}

} // namespace
