#pragma once

// The host tests' transport: tempo constant, playing from beat 0, a full
// position every block at the sample the caller sets (as ferrik-render's).

#include "SongPosition.h"

class SongHead : public juce::AudioPlayHead
{
public:
    SongHead (double bpmToUse, double rate) : bpm (bpmToUse), sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        return sm::songPosition (bpm, (double) sample * bpm / (60.0 * sampleRate), sample, sampleRate, true);
    }

    juce::int64 sample = 0;

private:
    double bpm, sampleRate;
};
