// The rings follow the host's transport however sparsely the host reports it.
//
// One transport scenario (stopped, rolling, a stop, a locate while stopped,
// rolling from there, a return to bar 1 and a restart) is played by hosts that
// report the position in different ways:
// - "full": every block, every field of time:Position including time:beat;
// - "jalv": as jalv does it: frame, speed, bar, barBeat, beatUnit, beatsPerBar
//   and tempo (no time:beat), only in blocks where the transport changed
//   (start, stop, locate);
// - "ardourSmallBlocks": as Ardour does with blocks below 0.3 × sampleRate / BPM:
//   the same fields, at each roll start and then once per beat; while stopped
//   only at the stop and at a locate;
// - "ardourOrdinaryBlocks": as Ardour does with larger blocks: the same fields
//   in every block while rolling; while stopped only at the stop and a locate.
// All of them must give the audio of the full host, sample for sample.

#include "FerrikBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr float bpm = 120.0f;

double beatAt (int64_t frame)
{
    return (double) frame * bpm / (60.0 * sampleRate);
}

// The transport, segment by segment. Every change falls on a block boundary,
// as with real hosts, so each segment is a whole number of blocks of 64 and 256.
struct Segment
{
    const char* what;
    bool rolling;
    int64_t frame; // where the segment starts
    uint32_t length;
};

const std::vector<Segment>& scenario()
{
    static const std::vector<Segment> segments {
        { "stopped at bar 1", false, 0, 8192 },
        { "rolling 8 beats from bar 1", true, 0, 192000 },
        { "stopped", false, 192000, 8192 },
        { "located to beat 13.79 while stopped", false, 331000, 8192 },
        { "rolling 4 beats from the locate", true, 331000, 96000 },
        { "stopped", false, 427000, 8192 },
        { "back at bar 1 while stopped", false, 0, 8192 },
        { "rolling 4 beats from bar 1 again", true, 0, 96000 },
    };
    return segments;
}

enum class WhileRolling
{
    everyBlock,
    everyBeat,
    onChange
};

struct HostStyle
{
    const char* name;
    bool sendsBeat;
    WhileRolling rolling;
    bool everyBlockWhileStopped; // otherwise only at a stop or a locate
};

const HostStyle full { "full", true, WhileRolling::everyBlock, true };
const HostStyle sparseHosts[] = {
    { "jalv", false, WhileRolling::onChange, false },
    { "ardourSmallBlocks", false, WhileRolling::everyBeat, false },
    { "ardourOrdinaryBlocks", false, WhileRolling::everyBlock, false },
};

void PrintTo (const HostStyle& style, std::ostream* os)
{
    *os << style.name;
}

lv2host::TimePosition positionAt (int64_t frame, bool rolling, bool withBeat)
{
    const double beat = beatAt (frame);
    const auto bar = (int64_t) std::floor (beat / 4.0);
    lv2host::TimePosition pos { frame, rolling ? 1.0f : 0.0f, bar, (float) (beat - 4.0 * (double) bar), {}, 4, 4.0f, bpm };
    if (withBeat)
        pos.beat = beat;
    return pos;
}

struct Audio
{
    std::vector<float> left, right;
};

Audio render (const HostStyle& style, uint32_t block)
{
    lv2host::Instance inst (ferrik::world(), ferrik::plugin(), sampleRate, block);
    inst.activate();

    Audio out;
    bool first = true, wasRolling = false;
    int64_t expectedFrame = 0; // where the host's clock stands if nothing changed
    int64_t lastBeat = 0;

    for (const auto& seg : scenario())
    {
        for (uint32_t offset = 0; offset < seg.length; offset += block)
        {
            const uint32_t n = std::min (block, seg.length - offset);
            const int64_t frame = seg.rolling ? seg.frame + offset : seg.frame;
            const auto beat = (int64_t) std::floor (beatAt (frame));
            const bool changed = first || seg.rolling != wasRolling || frame != expectedFrame;

            bool send = changed;
            if (seg.rolling && style.rolling == WhileRolling::everyBlock)
                send = true;
            if (seg.rolling && style.rolling == WhileRolling::everyBeat && beat != lastBeat)
                send = true;
            if (! seg.rolling && style.everyBlockWhileStopped)
                send = true;

            if (send)
                inst.position (0, positionAt (frame, seg.rolling, style.sendsBeat));
            inst.run (n);

            out.left.insert (out.left.end(), inst.audioOutput (0), inst.audioOutput (0) + n);
            out.right.insert (out.right.end(), inst.audioOutput (1), inst.audioOutput (1) + n);

            first = false;
            wasRolling = seg.rolling;
            expectedFrame = seg.rolling ? frame + n : frame;
            lastBeat = beat;
        }
    }
    return out;
}

const Audio& reference (uint32_t block)
{
    static std::map<uint32_t, Audio> cache;
    auto it = cache.find (block);
    if (it == cache.end())
        it = cache.emplace (block, render (full, block)).first;
    return it->second;
}

float peak (const Audio& a, size_t begin, size_t end)
{
    float p = 0.0f;
    for (size_t i = begin; i < end; ++i)
        p = std::max ({ p, std::abs (a.left[i]), std::abs (a.right[i]) });
    return p;
}

std::string whereInScenario (size_t sample)
{
    for (const auto& seg : scenario())
    {
        if (sample < seg.length)
            return std::string ("\"") + seg.what + "\" + " + std::to_string (sample) + " samples";
        sample -= seg.length;
    }
    return "past the end";
}

// Empty when equal; otherwise where and how the two first part.
std::string compare (const Audio& actual, const Audio& expected)
{
    if (actual.left.size() != expected.left.size())
        return "lengths differ";
    size_t firstDiff = actual.left.size(), count = 0;
    for (size_t i = 0; i < actual.left.size(); ++i)
        if (actual.left[i] != expected.left[i] || actual.right[i] != expected.right[i])
        {
            firstDiff = std::min (firstDiff, i);
            ++count;
        }
    if (count == 0)
        return {};
    std::ostringstream s;
    s << count << " samples differ, the first at " << firstDiff << " (" << whereInScenario (firstDiff) << "): left "
      << actual.left[firstDiff] << " vs " << expected.left[firstDiff] << ", right " << actual.right[firstDiff]
      << " vs " << expected.right[firstDiff];
    return s.str();
}

class Lv2Transport : public ::testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        ASSERT_NE (ferrik::plugin(), nullptr) << ferrik::pluginUri << " not found in " << ferrik::bundleDir();
    }
};

// The reference itself must follow the transport: nothing strikes before the
// host rolls, and the rings strike once it does.
TEST_P (Lv2Transport, FullPositionHostIsSilentUntilTheRollAndThenTheRingsStrike)
{
    const Audio& a = reference (GetParam());
    const size_t rollStart = scenario()[0].length;
    const size_t twoBeats = (size_t) (2.0 * 60.0 * sampleRate / bpm);

    EXPECT_LT (peak (a, 0, rollStart), 1e-6f) << "sound while the host is stopped before it ever rolled";
    EXPECT_GT (peak (a, rollStart, rollStart + twoBeats), 1e-3f) << "no strike in the first two beats of the roll";
    EXPECT_GT (peak (a, 0, a.left.size()), 1e-3f) << "silent throughout";
}

// Strikes are sample-accurate across block boundaries, so the block length
// changes nothing.
TEST (Lv2TransportBlocks, SameAudioWithBlocksOf64And256)
{
    ASSERT_NE (ferrik::plugin(), nullptr) << ferrik::pluginUri << " not found in " << ferrik::bundleDir();
    const std::string diff = compare (reference (64), reference (256));
    EXPECT_TRUE (diff.empty()) << diff;
}

INSTANTIATE_TEST_SUITE_P (Blocks, Lv2Transport, ::testing::Values (256u, 64u),
                          [] (const auto& info) { return "block" + std::to_string (info.param); });

class Lv2SparseTransport : public ::testing::TestWithParam<std::tuple<HostStyle, uint32_t>>
{
protected:
    void SetUp() override
    {
        ASSERT_NE (ferrik::plugin(), nullptr) << ferrik::pluginUri << " not found in " << ferrik::bundleDir();
    }
};

TEST_P (Lv2SparseTransport, SameAudioAsAHostSendingAFullPositionEveryBlock)
{
    const auto& [style, block] = GetParam();
    const std::string diff = compare (render (style, block), reference (block));
    EXPECT_TRUE (diff.empty()) << diff;
}

INSTANTIATE_TEST_SUITE_P (Hosts, Lv2SparseTransport,
                          ::testing::Combine (::testing::ValuesIn (sparseHosts), ::testing::Values (256u, 64u)),
                          [] (const auto& info) {
                              return std::string (std::get<0> (info.param).name) + "_block"
                                     + std::to_string (std::get<1> (info.param));
                          });

} // namespace
