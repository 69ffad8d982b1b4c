#pragma once

#include "FerrikProcessor.h"
#include "ReplacingFile.h"

#include <atomic>
#include <functional>

// The offline render: the processor driven block by block from beat 0 with a
// running transport, its stereo output written as a WAV file.

struct RenderSettings
{
    int bars = 4;
    double bpm = 128.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool floatWav = false;
};

// Samples in `bars` bars of 4 beats at the settings' tempo and rate.
juce::int64 renderLength (const RenderSettings& settings);

// Prepares the processor for the settings and gives it the render's play head.
// The play head must outlive the processor's use of it.
class RenderTransport : public juce::AudioPlayHead
{
public:
    RenderTransport (double bpmToUse, double sampleRateToUse) : bpm (bpmToUse), sampleRate (sampleRateToUse) {}
    juce::Optional<PositionInfo> getPosition() const override;
    void setSample (juce::int64 s) { sample = s; }

private:
    double bpm, sampleRate;
    juce::int64 sample = 0;
};

void prepareForRender (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings);

// Runs the prepared processor for the whole length and writes the audio into
// `out` (not committed). `stop` is polled every block; `progress` gets the
// fraction done after every block. Returns an empty string or a one-line
// error (also when stopped).
juce::String renderWav (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings,
                        ReplacingFile& out, const std::atomic<bool>& stop,
                        const std::function<void (double)>& progress);
