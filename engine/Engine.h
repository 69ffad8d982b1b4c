#pragma once

#include "Patch.h"

#include <atomic>
#include <cstdint>

// The whole sound engine: driven from the audio thread once per block with a
// patch snapshot, the host transport and the block's MIDI notes.

namespace sm
{

class Engine
{
public:
    // Published for the editor (message thread reads, audio thread writes).
    std::atomic<int> hitCount[4] {};
    std::atomic<int> lastNote[4] {};
    std::atomic<int> lastLoopPos[4] {};
    std::atomic<float> meter[4] {};
    std::atomic<double> uiBeat { 0.0 };
    std::atomic<double> uiBpm { 120.0 };
    std::atomic<bool> uiPlaying { false };
    std::atomic<int> uiTranspose { 0 };
    std::atomic<int> uiGesture { -1 };
    std::atomic<bool> uiStorm { false };

    void prepare (double sampleRate, int maxBlockSize);
    void reset();

    // Renders numSamples stereo samples, overwriting both buffers.
    void process (const SeqPatch& patch, double bpm, double beat, bool playing,
                  float* outL, float* outR, int numSamples,
                  const MidiEv* events, int numEvents);

    double getSampleRate() const { return sampleRate; }

private:
    double sampleRate = 48000.0;
};

} // namespace sm
