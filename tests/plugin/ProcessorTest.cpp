/*
 * Checks how FerrikProcessor turns a host's transport, MIDI and channel layout into calls on its
 * engine, watched through a tap that records each call's tempo, beat, play state, length and note
 * records. A Rig prepares a processor at 48 kHz for blocks of up to 8192 samples. It points the
 * processor's tap at a Recorder and, unless told not to, its play head at a FakePlayHead whose
 * position each test sets before running a block. Rig::run processes one silent block, clears the
 * MIDI buffer and returns the last recorded call. beatsIn gives how far the running position
 * should move over a number of samples.
 */
#include "FerrikProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Every expected beat is derived from this rate through beatsIn, so it has to match the rate Rig
// prepares with.
constexpr double rate = 48000.0;

// One engine call as the tap saw it, with the records copied out of the pointer range the call
// passes so tests can read them after the call has returned.
struct Call
{
    double bpm, beat;
    bool playing;
    int numSamples;
    std::vector<sm::MidiEv> events;
};

struct Recorder : EngineCallTap
{
    std::vector<Call> calls;
    // Appends every call in order, so a block rendered in parts leaves one entry per part.
    void engineCalled (const sm::SeqPatch&, double bpm, double beat, bool playing, int n,
                       const sm::MidiEv* events, int numEvents) override
    {
        calls.push_back ({ bpm, beat, playing, n, { events, events + numEvents } });
    }
};

struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> info;
    // An empty info stands for a host that reports no position for the block.
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// Builds a host position in which each field left empty is reported as absent.
juce::AudioPlayHead::PositionInfo position (juce::Optional<double> bpm, bool playing,
                                            juce::Optional<double> ppq = {}, juce::Optional<juce::int64> frame = {})
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (bpm);
    info.setIsPlaying (playing);
    info.setPpqPosition (ppq);
    info.setTimeInSamples (frame);
    return info;
}

struct Rig
{
    FerrikProcessor proc;
    Recorder rec;
    FakePlayHead head;
    juce::MidiBuffer midi;

    explicit Rig (bool withPlayHead = true)
    {
        proc.setRateAndBufferSizeDetails (rate, 8192);
        proc.prepareToPlay (rate, 8192);
        // The tap is set after prepareToPlay, so only calls made while processing blocks are
        // recorded.
        proc.tap = &rec;
        if (withPlayHead)
            proc.setPlayHead (&head);
    }

    // Returns a reference into rec.calls that the next push may invalidate; tests that keep a call
    // copy it with const auto.
    const Call& run (int n, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, n);
        proc.processBlock (buffer, midi);
        // Clearing here keeps a block's notes from being sent again with the next block, which
        // NotesBecomeEngineRecords checks with an empty second run.
        midi.clear();
        return rec.calls.back();
    }
};

// Beats in n samples at bpm: n * bpm / (60 * 48000); for example 512 samples at 128 BPM give 65536
// / 2880000, about 0.02276 beats.
double beatsIn (int n, double bpm) { return n * bpm / (60.0 * rate); }
} // namespace

// With no play head each block starts where the samples before it end: after blocks of 512 and 300
// the third starts at beatsIn (812, 128).
TEST (ProcessorTransport, WithoutAPlayHeadItPlaysAt128FromBeatZero)
{
    Rig rig (false);
    const auto first = rig.run (512);
    EXPECT_EQ (first.bpm, 128.0);
    EXPECT_TRUE (first.playing);
    EXPECT_EQ (first.beat, 0.0);
    EXPECT_DOUBLE_EQ (rig.run (300).beat, beatsIn (512, 128));
    EXPECT_DOUBLE_EQ (rig.run (10).beat, beatsIn (812, 128));
}

TEST (ProcessorTransport, HostPositionsAndTempoClamps)
{
    struct Case { juce::Optional<double> bpm; bool playing; juce::Optional<double> ppq; double wantBpm; bool wantPlaying; double wantBeat; };
    // Tempo is kept within 20..400 BPM and falls back to 128 when missing or not finite; the
    // host's beat is used only while playing and when finite and in range, otherwise a fresh Rig's
    // running position of 0 shows.
    const Case cases[] = {
        { 120.0, true, 7.5, 120, true, 7.5 },
        { 500.0, true, 2.0, 400, true, 2.0 },
        { 10.0, true, 2.0, 20, true, 2.0 },
        { {}, true, 3.0, 128, true, 3.0 },          // no tempo: 128
        { 90.0, false, 9.0, 90, false, 0.0 },       // stopped: the running position, not the host's
        { 110.0, true, {}, 110, true, 0.0 },        // tempo but no beat: the running position
        { std::nan (""), true, 7.5, 128, true, 7.5 },   // a tempo that is no number counts as none
        { HUGE_VAL, true, 7.5, 128, true, 7.5 },
        { 120.0, true, std::nan (""), 120, true, 0.0 }, // so does such a position, and one beyond any song
        { 120.0, true, -HUGE_VAL, 120, true, 0.0 },
        { 120.0, true, 1e300, 120, true, 0.0 },
    };
    for (const auto& c : cases)
    {
        // A fresh Rig per case, so no earlier case's running position or last report carries over.
        Rig rig;
        rig.head.info = position (c.bpm, c.playing, c.ppq);
        const auto call = rig.run (256);
        EXPECT_EQ (call.bpm, c.wantBpm);
        EXPECT_EQ (call.playing, c.wantPlaying);
        EXPECT_EQ (call.beat, c.wantBeat);
    }
}

// The host's 4.0 is ignored while stopped: the first block starts at 0, the second at beatsIn
// (1000, 90) = 90000 / 2880000 = 0.03125.
TEST (ProcessorTransport, AStoppedHostStillAdvancesTheRunningPosition)
{
    Rig rig;
    rig.head.info = position (90.0, false, 4.0);
    EXPECT_EQ (rig.run (1000).beat, 0.0);
    const auto second = rig.run (1000);
    EXPECT_FALSE (second.playing);
    EXPECT_EQ (second.bpm, 90.0);
    EXPECT_DOUBLE_EQ (second.beat, beatsIn (1000, 90));
}

// An empty report keeps the last tempo and play state, and the beat goes on from the last reported
// one: 16 + beatsIn (480, 100), about 16.01667, for the block after a 480-sample block at 16.
TEST (ProcessorTransport, SparsePositionsCarryOnFromTheLastReport)
{
    Rig rig;
    EXPECT_EQ (rig.run (256).bpm, 128.0); // never reported: the defaults
    rig.head.info = position (100.0, true, 16.0);
    rig.run (480);
    rig.head.info = {};
    auto next = rig.run (480);
    EXPECT_EQ (next.bpm, 100.0);
    EXPECT_TRUE (next.playing);
    EXPECT_DOUBLE_EQ (next.beat, 16.0 + beatsIn (480, 100));

    rig.head.info = position (100.0, false);
    rig.run (480);
    rig.head.info = {};
    next = rig.run (480);
    EXPECT_FALSE (next.playing);
    EXPECT_EQ (next.bpm, 100.0);
}

TEST (ProcessorTransport, ASamplePositionWithoutABeatGivesTheBeat)
{
    Rig rig;
    // 96000 / 48000 = 2 seconds, at 120 / 60 = 2 beats per second, gives beat 4.
    rig.head.info = position (120.0, true, {}, juce::int64 (96000)); // two seconds at 120 BPM
    EXPECT_DOUBLE_EQ (rig.run (256).beat, 4.0);
    // A report of sample 0 jumps back rather than being ignored, and the empty report after it
    // carries on from there.
    rig.head.info = position (120.0, true, {}, juce::int64 (0)); // a locate back to the start
    EXPECT_EQ (rig.run (256).beat, 0.0);
    rig.head.info = {};
    EXPECT_DOUBLE_EQ (rig.run (256).beat, beatsIn (256, 120));
}

// A zero-length block makes no engine call and leaves the running position where it was, so the
// next block starts at beatsIn (1000, 128).
TEST (ProcessorTransport, AnEmptyBlockChangesNothing)
{
    Rig rig (false);
    rig.run (1000);
    juce::AudioBuffer<float> empty (2, 0);
    rig.proc.processBlock (empty, rig.midi);
    EXPECT_EQ (rig.rec.calls.size(), 1u);
    EXPECT_DOUBLE_EQ (rig.run (10).beat, beatsIn (1000, 128));
}

// One output channel is rendered in parts of at most 2048 samples, 5000 = 2048 + 2048 + 904, each
// starting at the beat its offset gives.
TEST (ProcessorTransport, MonoOutputRendersInChunks)
{
    Rig rig (false);
    rig.run (5000, 1);
    ASSERT_EQ (rig.rec.calls.size(), 3u);
    const int lengths[] = { 2048, 2048, 904 };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (rig.rec.calls[(size_t) i].numSamples, lengths[i]);
        EXPECT_DOUBLE_EQ (rig.rec.calls[(size_t) i].beat, beatsIn (2048 * i, 128));
    }
    EXPECT_DOUBLE_EQ (rig.run (10, 1).beat, beatsIn (5000, 128));
}

TEST (ProcessorTransport, MonoHoldsTheAverageOfTheStereoPair)
{
    // Both processors play the same keyboard note; the mono one must hold (L + R) / 2
    // of the stereo one, chunk boundaries and all.
    auto render = [] (int channels) {
        Rig rig (false);
        rig.proc.setParam ("keys", 1);
        // A strong pan makes the two channels differ, so the average cannot pass by matching just
        // one of them.
        rig.proc.setParam ("r2_pan", -0.8f);
        rig.proc.setParam ("spel", 1);
        // The note falls at sample 3, inside the first mono part.
        rig.midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 120), 3);
        juce::AudioBuffer<float> buffer (channels, 5000);
        rig.proc.processBlock (buffer, rig.midi);
        return buffer;
    };
    const auto stereo = render (2);
    const auto mono = render (1);
    float peak = 0.0f;
    for (int i = 0; i < 5000; ++i)
    {
        const float expected = (stereo.getSample (0, i) + stereo.getSample (1, i)) * 0.5f;
        ASSERT_FLOAT_EQ (mono.getSample (0, i), expected) << i;
        peak = std::max (peak, std::abs (expected));
    }
    EXPECT_GT (peak, 1e-3f) << "the keyboard note should sound";
}

// The controller change makes no record, so five messages give four; velocities are divided by
// 127, and a note-on with velocity 0 becomes a release with velocity 0.
TEST (ProcessorMidi, NotesBecomeEngineRecords)
{
    Rig rig (false);
    rig.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    rig.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 1);
    rig.midi.addEvent (juce::MidiMessage::noteOn (10, 24, (juce::uint8) 64), 5);
    rig.midi.addEvent (juce::MidiMessage::noteOff (1, 60, (juce::uint8) 30), 7);
    rig.midi.addEvent (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 0), 9); // velocity 0 is a release
    const auto call = rig.run (16);
    ASSERT_EQ (call.events.size(), 4u);
    struct Want { int sample, note; float velocity; bool on; };
    const Want want[] = { { 0, 60, 1.0f, true }, { 5, 24, 64 / 127.0f, true }, { 7, 60, 30 / 127.0f, false }, { 9, 61, 0.0f, false } };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (call.events[i].sample, want[i].sample) << i;
        EXPECT_EQ (call.events[i].note, want[i].note) << i;
        EXPECT_NEAR (call.events[i].velocity, want[i].velocity, 1e-6f) << i;
        EXPECT_EQ (call.events[i].on, want[i].on) << i;
    }
    EXPECT_TRUE (rig.run (16).events.empty());
}

// Beyond the 1024 reserved records a block is rendered in parts, each starting
// at the first note that did not fit: every note arrives, on its own sample,
// inside the part that plays it (the engine plays only the notes before a
// part's end, so the notes on the sample where a part ends go to the next).
TEST (ProcessorMidi, AFloodIsRenderedInPartsAndLosesNoNote)
{
    // 7 and 300 share no factor, so (i * 7) % 300 visits every sample once per 300 notes; the 2500
    // notes put 8 or 9 on each sample and need three parts.
    Rig rig (false);
    std::vector<int> sent;
    for (int i = 0; i < 2500; ++i)
    {
        rig.midi.addEvent (juce::MidiMessage::noteOn (1, 24 + i % 100, (juce::uint8) 100), (i * 7) % 300);
        sent.push_back ((i * 7) % 300);
    }
    // Sorted because arrived is built part by part in record order, which must therefore rise by
    // sample.
    std::sort (sent.begin(), sent.end());
    rig.run (300);

    ASSERT_EQ (rig.rec.calls.size(), 3u);
    std::vector<int> arrived;
    int offset = 0;
    for (const auto& call : rig.rec.calls)
    {
        EXPECT_DOUBLE_EQ (call.beat, beatsIn (offset, 128));
        for (const auto& ev : call.events)
        {
            EXPECT_LT (ev.sample, call.numSamples) << "a note the part would never play, at " << offset + ev.sample;
            arrived.push_back (offset + ev.sample);
        }
        offset += call.numSamples;
    }
    EXPECT_EQ (offset, 300);
    // At most 9 notes share a sample, and those on the sample where a part ends go to the next
    // part, so the first part holds somewhat fewer than 1024.
    EXPECT_LE (rig.rec.calls[0].events.size(), 1024u);
    EXPECT_GT (rig.rec.calls[0].events.size(), 1000u);
    EXPECT_EQ (arrived, sent);
    EXPECT_DOUBLE_EQ (rig.run (10).beat, beatsIn (300, 128));
}

// A flood on one sample moves on a sample per 1024 notes rather than drop any.
TEST (ProcessorMidi, AFloodOnOneSampleArrivesASampleLaterPerPart)
{
    // Trace: 1024 notes on sample 0 fill a part one sample long; the next 1024 start a part at
    // sample 1, shown at its sample 0; the last 52 notes and the release make 53 records in a part
    // from sample 2 to 64, 62 samples long.
    Rig rig (false);
    for (int i = 0; i < 2100; ++i)
        rig.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    rig.midi.addEvent (juce::MidiMessage::noteOff (1, 25), 40);
    rig.run (64);
    ASSERT_EQ (rig.rec.calls.size(), 3u);
    const int lengths[] = { 1, 1, 62 };
    const size_t counts[] = { 1024, 1024, 53 };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (rig.rec.calls[i].numSamples, lengths[i]);
        EXPECT_EQ (rig.rec.calls[i].events.size(), counts[i]);
        EXPECT_EQ (rig.rec.calls[i].events.front().sample, 0);
    }
    EXPECT_EQ (rig.rec.calls[2].events.back().sample, 38); // the release at 40, counted from sample 2
    EXPECT_FALSE (rig.rec.calls[2].events.back().on);
}

// A mono block longer than one chunk hands every note to the chunk it falls in.
TEST (ProcessorMidi, MonoChunksEachGetTheirOwnNotes)
{
    // Each record's sample counts from the start of its part: 3000 - 2048 = 952 in the second,
    // 4999 - 4096 = 903 in the third.
    Rig rig (false);
    rig.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    rig.midi.addEvent (juce::MidiMessage::noteOn (1, 25, (juce::uint8) 100), 3000);
    rig.midi.addEvent (juce::MidiMessage::noteOff (1, 25), 4999);
    rig.run (5000, 1);
    ASSERT_EQ (rig.rec.calls.size(), 3u);
    ASSERT_EQ (rig.rec.calls[0].events.size(), 1u);
    EXPECT_EQ (rig.rec.calls[0].events[0].sample, 10);
    ASSERT_EQ (rig.rec.calls[1].events.size(), 1u);
    EXPECT_EQ (rig.rec.calls[1].events[0].sample, 3000 - 2048);
    ASSERT_EQ (rig.rec.calls[2].events.size(), 1u);
    EXPECT_EQ (rig.rec.calls[2].events[0].sample, 4999 - 4096);
    EXPECT_FALSE (rig.rec.calls[2].events[0].on);
}

// A 6-second tail, a single program, no inputs and stereo output by default; a mono output bus is
// accepted and 5.1 refused.
TEST (ProcessorIdentity, WhatTheHostSees)
{
    FerrikProcessor p;
    EXPECT_EQ (p.getName(), "FERRIK");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 6.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    p.setCurrentProgram (0);
    EXPECT_EQ (p.currentPreset.load(), 0);
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout));
}
