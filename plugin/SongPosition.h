#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace sm
{

// A song's position in 4/4 as a host with a full transport reports it every
// block: tempo, playing state, sample, seconds, beat, bar and the bar's first
// beat. Used by the transports of our own: the renderer's, the standalone
// instrument's and the test host's.
inline juce::AudioPlayHead::PositionInfo songPosition (double bpm, double beat, juce::int64 sample, double sampleRate,
                                                       bool playing)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (bpm);
    info.setIsPlaying (playing);
    info.setTimeInSamples (sample);
    info.setTimeInSeconds ((double) sample / sampleRate);
    info.setPpqPosition (beat);
    info.setPpqPositionOfLastBarStart (std::floor (beat / 4.0) * 4.0);
    info.setBarCount ((juce::int64) std::floor (beat / 4.0));
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    return info;
}

} // namespace sm
