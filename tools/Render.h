#pragma once

#include "FerrikProcessor.h"
#include "ReplacingFile.h"

#include <atomic>
#include <functional>

// The offline render: the processor driven block by block from beat 0 with a
// running transport, then optionally with the transport stopped while the
// forge rings out, its stereo output written as a WAV file.

struct RenderSettings
{
    int bars = 4;
    double bpm = 128.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
    bool floatWav = false;
    double tailSeconds = 0.0; // after the last bar
    bool autoTail = false;    // instead: until the output falls silent (autotail)
};

// The automatic tail ends once the output has stayed below the floor this
// long, and lasts at most as long as the longest fixed tail.
namespace autotail
{
constexpr double floorDb = -90.0;
constexpr double quietSeconds = 0.1;
} // namespace autotail

// Samples in `bars` bars of 4 beats at the settings' tempo and rate.
juce::int64 renderLength (const RenderSettings& settings);

// Samples of the tail: the fixed one, or the most the automatic one may take.
juce::int64 maxTailLength (const RenderSettings& settings);

// Prepares the processor for the settings and gives it the render's play head.
// The play head must outlive the processor's use of it.
class RenderTransport : public juce::AudioPlayHead
{
public:
    RenderTransport (double bpmToUse, double sampleRateToUse) : bpm (bpmToUse), sampleRate (sampleRateToUse) {}
    juce::Optional<PositionInfo> getPosition() const override;
    void setSample (juce::int64 s) { sample = s; }
    void setPlaying (bool p) { playing = p; }

private:
    double bpm, sampleRate;
    juce::int64 sample = 0;
    bool playing = true;
};

void prepareForRender (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings);

struct RenderResult
{
    juce::String error; // empty, or one line (also when stopped)
    juce::int64 length = 0; // samples written, tail included
};

// Where a render's audio goes: the first `n` samples of each block in turn;
// false ends the render there.
using RenderSink = std::function<bool (const juce::AudioBuffer<float>& block, int n)>;

// Runs the prepared processor for the bars and the tail, handing every block
// to `sink`. `stop` is polled every block; `progress` gets the fraction done
// after every block. Returns the samples handed over, or -1 when stopped or
// when the sink refused a block.
juce::int64 renderBlocks (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings,
                          const std::atomic<bool>& stop, const RenderSink& sink,
                          const std::function<void (double)>& progress);

// The same render written into `out` (not committed).
RenderResult renderWav (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings,
                        ReplacingFile& out, const std::atomic<bool>& stop,
                        const std::function<void (double)>& progress);
