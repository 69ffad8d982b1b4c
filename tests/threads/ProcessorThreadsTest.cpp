// The processor's threads at once, as a host runs them: the audio thread
// renders block after block while a host worker saves and restores the state,
// an automation thread moves parameters, and the message thread applies
// presets, edits, takes snapshots, reads the engine's published values and
// runs the parameter tree's own timer. Built under ThreadSanitizer by
// scripts/test-sanitizers.sh, where any data race fails the run.

#include "FerrikProcessor.h"
#include "Presets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

namespace
{
// Drives the transport from the audio thread's block count: it plays for 30 of every 40 blocks and
// reports 128 bpm for 50 blocks, then 87 for 50, so stops, starts and tempo changes happen while
// the other threads work.
struct RunningPlayHead : juce::AudioPlayHead
{
    double beat = 0.0;
    int block = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (block % 40 < 30);
        info.setBpm (block % 100 < 50 ? 128.0 : 87.0);
        info.setPpqPosition (beat);
        return info;
    }
};

// Returns the processor's state as a host would store it.
juce::MemoryBlock save (FerrikProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

// The message thread's share of the work, one step per timer tick; stops the
// dispatch loop after its last step.
struct MessageThreadWork : juce::Timer
{
    MessageThreadWork (FerrikProcessor& p, int n) : proc (p), steps (n) {}

    void timerCallback() override
    {
        // Cycles four kinds of step: a preset (index step times 7, wrapped to the preset count),
        // the keys parameter, some parameter set to step mod 5, and a step that only reads.
        switch (step % 4)
        {
            case 0: proc.applyPreset ((step * 7) % (int) sm::presets().size()); break;
            case 1: proc.setParam ("keys", (float) (step % 3)); break;
            case 2: proc.setParam (sm::paramIds()[step % sm::numParams], (float) (step % 5)); break;
            default: break;
        }
        const auto patch = proc.readPatch();
        // The reads are summed into seen so that every value loaded from the engine is used;
        // nothing checks the sum.
        seen += patch.rings[0].steg + proc.currentPreset.load();
        for (int s = 0; s < 4; ++s)
            seen += proc.engine.hitCount[s].load() + proc.engine.lastNote[s].load() + (long) proc.engine.meter[s].load();
        seen += (long) proc.engine.uiBeat.load() + proc.engine.uiTranspose.load() + proc.engine.uiGesture.load();

        // After the last step the dispatch loop stops, and runDispatchLoop returns in the test.
        if (++step == steps)
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    FerrikProcessor& proc;
    const int steps;
    int step = 0;
    long seen = 0;
};
} // namespace

TEST (ProcessorThreads, AudioRendersWhileStateParametersAndPresetsMove)
{
    FerrikProcessor proc;
    proc.setRateAndBufferSizeDetails (48000.0, 512);
    proc.prepareToPlay (48000.0, 512);
    RunningPlayHead head;
    proc.setPlayHead (&head);

    // Built on a separate processor before any thread starts, so the host thread has a fixed
    // preset-5 state to load.
    const auto presetFive = [] {
        FerrikProcessor other;
        other.applyPreset (5);
        return save (other);
    }();

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, saves { 0 }, moves { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::mt19937 rng (3);
        while (! stop)
        {
            midi.clear();
            // Block lengths run 1..512, never above the size given to prepareToPlay.
            const int n = 1 + (int) (rng() % 512);
            for (int i = 0; i < 6; ++i)
            {
                const int note = rng() % 3 == 0 ? 24 + (int) (rng() % 4) : 36 + (int) (rng() % 60);
                midi.addEvent (rng() % 2 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)
                                         : juce::MidiMessage::noteOff (1, note), (int) (rng() % (unsigned) n));
            }
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            proc.processBlock (view, midi);
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (view.getSample (0, i)) || ! std::isfinite (view.getSample (1, i)))
                    finite = false;
            // The beat moves on at 128 bpm: 512 frames add 512 × 128 / 2,880,000, about 0.0228
            // beats.
            head.beat += n * 128.0 / (60.0 * 48000.0);
            ++head.block;
            ++blocks;
        }
    });

    std::thread host ([&] {
        int round = 0;
        while (! stop)
        {
            auto blob = save (proc);
            // Four rounds in turn: restore the state just saved, load the preset-5 state, offer
            // half of a saved blob, and only save.
            switch (round++ % 4)
            {
                case 0: proc.setStateInformation (blob.getData(), (int) blob.getSize()); break;
                case 1: proc.setStateInformation (presetFive.getData(), (int) presetFive.getSize()); break;
                case 2: proc.setStateInformation (blob.getData(), (int) blob.getSize() / 2); break; // truncated: refused
                default: break;
            }
            ++saves;
            std::this_thread::yield();
        }
    });

    std::thread automation ([&] {
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto& params = proc.getParameters();
        while (! stop)
        {
            // Each move is a full gesture of begin, set and end on a random parameter.
            auto* p = params[(int) (rng() % (unsigned) params.size())];
            p->beginChangeGesture();
            p->setValueNotifyingHost (unit (rng));
            p->endChangeGesture();
            ++moves;
            std::this_thread::yield();
        }
    });

    MessageThreadWork work (proc, 300);
    // A 4 ms timer gives the 300 steps at least 1.2 s, and the other three threads keep running
    // throughout.
    work.startTimer (4);
    juce::MessageManager::getInstance()->runDispatchLoop();

    // The worker threads stop only once the message thread's work is done.
    stop = true;
    audio.join();
    host.join();
    automation.join();

    // Every thread must have done some work, and the audio must have stayed finite.
    EXPECT_EQ (work.step, 300);
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (saves.load(), 10);
    EXPECT_GT (moves.load(), 10);
    EXPECT_TRUE (finite.load());
    std::printf ("%ld blocks rendered, %ld state saves, %ld automation moves, %d message-thread steps\n",
                 blocks.load(), saves.load(), moves.load(), work.step);

    // Whatever the threads left behind still saves and restores exactly.
    const auto first = save (proc);
    // Restoring a saved state and saving again must give the same bytes.
    proc.setStateInformation (first.getData(), (int) first.getSize());
    EXPECT_EQ (save (proc), first);
}
