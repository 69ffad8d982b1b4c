#include "Engine.h"

#include <algorithm>

namespace sm
{

void Engine::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

void Engine::reset() {}

void Engine::process (const SeqPatch&, double bpm, double beat, bool playing,
                      float* outL, float* outR, int numSamples, const MidiEv*, int)
{
    if (numSamples <= 0)
        return;
    uiBeat.store (beat);
    uiBpm.store (bpm);
    uiPlaying.store (playing);
    std::fill (outL, outL + numSamples, 0.0f);
    std::fill (outR, outR + numSamples, 0.0f);
}

} // namespace sm
