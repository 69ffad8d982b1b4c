// Whatever a host does with the plug-in before it first rolls from bar 1
// (a latency probe on free-running defaults, a stopped pre-roll of any length,
// a while of idling), the song from bar 1 sounds the same, sample for sample,
// and its first strike lands on the roll's first sample.

#include "FerrikProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr double rate = 48000.0;
constexpr double bpm = 90.0;
constexpr int block = 512;
constexpr int rollBlocks = 400;   // 4.3 s

struct HostPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// As Ardour reports: the frame, the bar and the beat in the bar, no quarter-note
// position; only when the transport changes.
juce::AudioPlayHead::PositionInfo at (juce::int64 frame, bool rolling)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (bpm);
    info.setIsPlaying (rolling);
    info.setTimeInSamples (frame);
    info.setBarCount (0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    return info;
}

struct Before
{
    const char* name;
    int freeBlocks;      // blocks run with no position at all before the first report
    int stoppedBlocks;   // then stopped at frame 0: one report, the rest without one
};

const Before befores[] = {
    { "a latency probe, stopped at 0 and 100 stopped blocks (a DAW's export)", 1, 101 },
    { "stopped at 0 for 1 s", 0, 94 },
    { "stopped at 0 for 2.3 s", 0, 216 },
    { "a latency probe and a pre-roll of 2.3 s", 1, 216 },
    { "idling on free-running defaults for 1.7 s, then stopped at 0", 160, 10 },
};

struct Take
{
    std::vector<float> audio;   // the roll's left channel, then its right
    int strikesOnFirstSample = 0;
};

// Runs the host's blocks, then rolls from frame 0; firstRollBlock lets the
// roll begin with a shorter block, to see what strikes on its first sample.
Take play (const Before& before, int firstRollBlock = block)
{
    FerrikProcessor proc;
    proc.setParam ("rost", 0.6f);       // detuned modes: the voices' strike seeds are heard
    proc.setParam ("gnistor", 0.8f);    // sparks
    proc.setParam ("r1_studs", 0.6f);   // bounces
    proc.setParam ("r3_kedja", 0.5f);   // a chain that follows about half of the strikes
    proc.setParam ("r4_glid", 0.3f);    // a gliding smith
    proc.setRateAndBufferSizeDetails (rate, block);
    proc.prepareToPlay (rate, block);
    HostPlayHead head;
    proc.setPlayHead (&head);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    auto run = [&] (int n)
    {
        buffer.setSize (2, n, false, false, true);
        proc.processBlock (buffer, midi);
        head.info = {};
    };
    for (int b = 0; b < before.freeBlocks; ++b)
        run (block);
    for (int b = 0; b < before.stoppedBlocks; ++b)
    {
        if (b == 0)
            head.info = at (0, false);
        run (block);
    }

    Take take;
    std::vector<float> right;
    int strikes = 0;
    for (auto& h : proc.engine.hitCount)
        strikes -= h.load();
    head.info = at (0, true);
    for (int done = 0; done < rollBlocks * block;)
    {
        const int n = done == 0 ? firstRollBlock : std::min (block, rollBlocks * block - done);
        run (n);
        if (done == 0)
        {
            for (auto& h : proc.engine.hitCount)
                strikes += h.load();
            take.strikesOnFirstSample = strikes;
        }
        take.audio.insert (take.audio.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
        done += n;
    }
    take.audio.insert (take.audio.end(), right.begin(), right.end());
    return take;
}

// Where two takes of the same roll first part, or -1.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;
    return -1;
}
} // namespace

TEST (HostTakeover, TheSongFromBarOneIsTheSameWhateverTheHostDidBefore)
{
    // The host that rolls at once, its roll starting with a one-sample block.
    const Take reference = play ({ "rolls at once", 0, 0 }, 1);
    EXPECT_GE (reference.strikesOnFirstSample, 1) << "the downbeat strikes on the roll's first sample";
    float peak = 0.0f;
    for (float x : reference.audio)
        peak = std::max (peak, std::abs (x));
    ASSERT_GT (peak, 0.05f);

    for (const Before& before : befores)
    {
        SCOPED_TRACE (before.name);
        EXPECT_EQ (firstDifference (play (before).audio, reference.audio), -1);
    }
}
