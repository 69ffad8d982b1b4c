#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The standalone instrument's own transport, since there is no host: the tempo
// the player sets, started from bar 1 and stopped from the window. The
// processor reads it as a host's play head, a full position every block. It
// counts what has been played as the audio device's callback that runs after
// the one that renders the block, so each block reads where the last one ended.
//
// The player's requests (tempo, start, stop) come from the message thread as
// atomics and take effect at the next block boundary.
class Transport : public juce::AudioPlayHead,
                  public juce::AudioIODeviceCallback
{
public:
    static constexpr double defaultBpm = 128.0;
    static constexpr double minBpm = 20.0, maxBpm = 400.0;

    // Message thread.
    void setBpm (double bpm);
    double getBpm() const { return requestedBpm.load(); }
    // Starting plays from the top (beat 0); stopping holds the position.
    void setPlaying (bool shouldPlay);
    void togglePlaying() { setPlaying (! isPlaying()); }
    bool isPlaying() const { return wantsToPlay.load(); }

    // Audio thread: the position at the start of the block being rendered.
    juce::Optional<PositionInfo> getPosition() const override;

    // Audio thread: after the block is rendered. Adds silence to the device's mix.
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override {}

    // Moves on by one block of n samples and takes up the player's requests, as
    // the device callback does (for tests and offline use).
    void advance (int numSamples);

private:
    std::atomic<double> requestedBpm { defaultBpm };
    std::atomic<bool> wantsToPlay { false };
    std::atomic<int> startRequests { 0 };

    // The beat at the current sample, worked out from the last change of tempo
    // (or start) rather than summed block by block, so that at a steady tempo
    // it is the same number a renderer computes from the sample alone.
    double beat() const;

    // Audio thread only.
    double sampleRate = 48000.0;
    double bpm = defaultBpm;
    juce::int64 sample = 0;
    juce::int64 anchorSample = 0;
    double anchorBeat = 0.0;
    bool playing = false;
    int startsSeen = 0;
};
