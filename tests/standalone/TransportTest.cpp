// The standalone instrument's transport, as the processor reads it (a host's
// full position every block) and as the audio device moves it on.

#include "FerrikProcessor.h"
#include "Transport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double rate = 48000.0;

// A device running at 48 kHz, as the transport sees it start.
struct Device : juce::AudioIODevice
{
    Device() : juce::AudioIODevice ("test", "test") {}
    juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return currentRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    double currentRate = rate;
};

struct Seen
{
    double bpm, beat;
    juce::int64 sample;
    bool playing;
};

Seen seen (const Transport& t)
{
    const auto p = t.getPosition();
    return { *p->getBpm(), *p->getPpqPosition(), *p->getTimeInSamples(), p->getIsPlaying() };
}

} // namespace

TEST (Transport, StartsStoppedAtTheTopAt128)
{
    Transport t;
    Device device;
    t.audioDeviceAboutToStart (&device);
    const auto s = seen (t);
    EXPECT_EQ (s.bpm, 128.0);
    EXPECT_EQ (s.beat, 0.0);
    EXPECT_EQ (s.sample, 0);
    EXPECT_FALSE (s.playing);
    EXPECT_EQ (*t.getPosition()->getTimeSignature(), (juce::AudioPlayHead::TimeSignature { 4, 4 }));
    t.advance (512);
    EXPECT_EQ (seen (t).sample, 0) << "a stopped transport stays where it is";
}

// Each block reads where the one before ended; at a steady tempo the beat is
// the one a renderer computes from the sample, to the last bit.
TEST (Transport, PlaysFromTheTopOneBlockAfterTheRequest)
{
    Transport t;
    Device device;
    t.audioDeviceAboutToStart (&device);
    t.setPlaying (true);
    EXPECT_FALSE (seen (t).playing) << "the block under way keeps its position";
    t.advance (512);
    juce::int64 expected = 0;
    for (int block : { 512, 512, 100, 1, 4096 })
    {
        const auto s = seen (t);
        EXPECT_TRUE (s.playing);
        EXPECT_EQ (s.sample, expected);
        EXPECT_EQ (s.beat, (double) expected * 128.0 / (60.0 * rate));
        EXPECT_EQ (*t.getPosition()->getPpqPositionOfLastBarStart(), std::floor (s.beat / 4.0) * 4.0);
        t.advance (block);
        expected += block;
    }
}

TEST (Transport, StopHoldsThePlaceAndStartGoesBackToTheTop)
{
    Transport t;
    t.setPlaying (true);
    t.advance (512);
    t.advance (48000);
    t.setPlaying (false);
    t.advance (512);
    const auto stopped = seen (t);
    EXPECT_FALSE (stopped.playing);
    EXPECT_EQ (stopped.sample, 48512);
    t.advance (512);
    EXPECT_EQ (seen (t).sample, 48512);

    // A stop and a start inside one block still start from the top.
    t.setPlaying (true);
    t.setPlaying (false);
    t.setPlaying (true);
    t.advance (512);
    EXPECT_TRUE (seen (t).playing);
    EXPECT_EQ (seen (t).beat, 0.0);
    EXPECT_TRUE (t.isPlaying());
    t.togglePlaying();
    EXPECT_FALSE (t.isPlaying());
}

TEST (Transport, TempoStaysInsideTheProcessorsRangeAndMovesOnWithoutAJump)
{
    struct Case { double asked, kept; };
    for (const auto c : { Case { 90.0, 90.0 }, Case { 10.0, 20.0 }, Case { 500.0, 400.0 }, Case { 133.7, 133.7 },
                          Case { std::nan (""), 133.7 }, Case { INFINITY, 133.7 } })
    {
        Transport t;
        t.setBpm (133.7);
        t.setBpm (c.asked);
        EXPECT_EQ (t.getBpm(), c.kept) << c.asked;
    }

    Transport t;
    t.setPlaying (true);
    t.advance (512);
    t.advance (24000);
    const double before = seen (t).beat;
    t.setBpm (64.0);
    t.advance (0);
    EXPECT_EQ (seen (t).beat, before) << "a tempo change keeps the beat";
    t.advance (48000);
    EXPECT_NEAR (seen (t).beat, before + 64.0 / 60.0, 1e-12);
}

TEST (Transport, AsADeviceCallbackItAddsSilenceAndMovesOn)
{
    Transport t;
    Device device;
    t.audioDeviceAboutToStart (&device);
    t.setPlaying (true);
    float left[256], right[256];
    std::fill (left, left + 256, 1.0f);
    std::fill (right, right + 256, -1.0f);
    float* outputs[] { left, right };
    t.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 256, {});
    t.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, 256, {});
    EXPECT_EQ (seen (t).sample, 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f);

    // A device restarted at another rate: the beat goes on from where it was.
    const double beat = seen (t).beat;
    device.currentRate = 96000.0;
    t.audioDeviceAboutToStart (&device);
    EXPECT_EQ (seen (t).beat, beat);
    t.advance (96000);
    EXPECT_NEAR (seen (t).beat, beat + 128.0 / 60.0, 1e-12);
}

// The processor with the transport as its play head, blocks as a device runs
// them: silent while stopped, striking from the first block after the start,
// and striking no more once stopped (the metal rings out).
TEST (Transport, TheForgePlaysWhileItRuns)
{
    FerrikProcessor processor;
    Transport t;
    processor.setRateAndBufferSizeDetails (rate, 512);
    processor.prepareToPlay (rate, 512);
    processor.setPlayHead (&t);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto block = [&] {
        processor.processBlock (buffer, midi);
        t.advance (512);
        return buffer.getMagnitude (0, 512);
    };

    float stoppedPeak = 0.0f;
    for (int i = 0; i < 200; ++i)
        stoppedPeak = std::max (stoppedPeak, block());
    EXPECT_EQ (stoppedPeak, 0.0f) << "nothing strikes while the transport stands";

    t.setPlaying (true);
    block();
    const float first = block();
    EXPECT_GT (first, 0.01f) << "preset 0 strikes on the one";
    float playingPeak = first;
    for (int i = 0; i < 400; ++i)
        playingPeak = std::max (playingPeak, block());

    t.setPlaying (false);
    block();
    float lastSecond = 0.0f;
    for (int i = 0; i < 94 * 8; ++i) // eight seconds
    {
        const float peak = block();
        if (i >= 94 * 7)
            lastSecond = std::max (lastSecond, peak);
    }
    EXPECT_LT (lastSecond, playingPeak * 0.01f) << "stopped, the forge rings out";
}
