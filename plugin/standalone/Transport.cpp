/*
 * Keeps the transport's position on the audio thread and takes the message thread's requests
 * through atomics. setBpm and setPlaying only store requests. advance runs once per block after
 * rendering, moves the sample on and applies the requests at that boundary. getPosition reports
 * where the block starts. The beat is derived from an anchor (beat and sample at the last tempo
 * change, start or device start) rather than summed.
 */
#include "Transport.h"

#include "SongPosition.h"

#include <cmath>

void Transport::setBpm (double newBpm)
{
    // Non-finite tempos are ignored, and others are clamped: 500 becomes 400.
    if (std::isfinite (newBpm))
        requestedBpm.store (juce::jlimit (minBpm, maxBpm, newBpm));
}

void Transport::setPlaying (bool shouldPlay)
{
    // A counter rather than a flag, so advance still sees a start when a stop follows it before
    // the next block.
    if (shouldPlay && ! wantsToPlay.load())
        startRequests.fetch_add (1);
    wantsToPlay.store (shouldPlay);
}

double Transport::beat() const
{
    // For example, 48000 samples past the anchor at 120 BPM and 48 kHz add 48000 × 120 / 2880000 =
    // 2 beats.
    return anchorBeat + (double) (sample - anchorSample) * bpm / (60.0 * sampleRate);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Transport::getPosition() const
{
    return sm::songPosition (bpm, beat(), sample, sampleRate, playing);
}

void Transport::advance (int numSamples)
{
    // The rendered block is counted under the state it was rendered with, before any request
    // applies.
    if (playing)
        sample += numSamples;

    const int starts = startRequests.load();
    if (starts != startsSeen)
    {
        startsSeen = starts;
        sample = anchorSample = 0;
        anchorBeat = 0.0;
    }
    const double wanted = requestedBpm.load();
    if (wanted != bpm)
    {
        // Re-anchoring at the old tempo's beat keeps the beat continuous across the change.
        anchorBeat = beat();
        anchorSample = sample;
        bpm = wanted;
    }
    playing = wantsToPlay.load();
}

void Transport::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                                  int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // The device manager mixes the outputs of every callback after the first.
    for (int c = 0; c < numOutputs; ++c)
        if (outputs[c] != nullptr)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);
    advance (numSamples);
}

// Called while the device is stopped, before its callbacks begin.
void Transport::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    if (device == nullptr || device->getCurrentSampleRate() <= 0.0)
        return;
    // Re-anchors so that a new sample rate does not make the beat jump.
    anchorBeat = beat();
    anchorSample = sample;
    sampleRate = device->getCurrentSampleRate();
}
