/*
 * Drives the processor offline: after prepareForRender, renderBlocks runs blocks through the bars
 * and the tail and moves the RenderTransport before each one, so the processor sees a host-like
 * song position. renderWav gives renderBlocks a WAV writer as its sink.
 */
#include "Render.h"

#include "FloatWavWriter.h"
#include "Options.h"
#include "SongPosition.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

juce::int64 renderLength (const RenderSettings& settings)
{
    // Example: 4 bars at 128 bpm and 48000 Hz are 16 beats of 0.46875 s, 7.5 s, 360000 samples.
    return std::llround (settings.bars * 4.0 * 60.0 / settings.bpm * settings.sampleRate);
}

juce::int64 maxTailLength (const RenderSettings& settings)
{
    // An automatic tail is bounded by the longest fixed tail, 60 s, which is 2880000 samples at
    // 48000 Hz.
    return std::llround ((settings.autoTail ? renderlimits::maxTail : settings.tailSeconds) * settings.sampleRate);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderTransport::getPosition() const
{
    // Sample 360000 at 128 bpm and 48000 Hz is beat 16, the end of bar 4.
    return sm::songPosition (bpm, (double) sample * bpm / (60.0 * sampleRate), sample, sampleRate, playing);
}

void prepareForRender (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings)
{
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);
    processor.setPlayHead (&transport);
}

juce::int64 renderBlocks (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings,
                          const std::atomic<bool>& stop, const RenderSink& sink,
                          const std::function<void (double)>& progress)
{
    // Past the bars the transport stands still on the last bar's end.
    const auto bars = renderLength (settings);
    const auto maxTotal = bars + maxTailLength (settings);
    // At 48000 Hz the output must stay below the floor for 4800 samples in a row; -90 dB is a gain
    // of about 0.0000316.
    const auto quietNeeded = std::llround (autotail::quietSeconds * settings.sampleRate);
    const auto floor = (float) juce::Decibels::decibelsToGain (autotail::floorDb);
    juce::int64 quietRun = 0;

    juce::AudioBuffer<float> buffer (2, settings.blockSize);
    juce::MidiBuffer midi;
    juce::int64 done = 0;
    while (done < maxTotal)
    {
        if (stop.load())
            return -1;
        const auto playing = done < bars;
        // While playing, a block stops at the bars' end, so the transport never changes state
        // inside one: 360000 samples in blocks of 512 end with a 64-sample block.
        int n = (int) std::min<juce::int64> (settings.blockSize, (playing ? bars : maxTotal) - done);
        buffer.setSize (2, n, false, false, true);
        transport.setPlaying (playing);
        transport.setSample (std::min (done, bars));
        processor.processBlock (buffer, midi);
        // Cleared so that MIDI left in the buffer by the processor is not fed back as input on the
        // next block.
        midi.clear();

        bool silentNow = false;
        if (settings.autoTail && ! playing)
            for (int i = 0; i < n && ! silentNow; ++i)
            {
                const auto level = std::max (std::abs (buffer.getSample (0, i)), std::abs (buffer.getSample (1, i)));
                // The quiet run spans block boundaries and restarts at any louder sample on either
                // channel; only samples after the bars count.
                quietRun = level < floor ? quietRun + 1 : 0;
                // The block is cut at the sample that completes the run, so the file ends there
                // and progress reports 1.
                if (quietRun >= quietNeeded)
                    silentNow = true, n = i + 1;
            }

        if (! sink (buffer, n))
            return -1;
        done += n;
        if (progress)
            progress (silentNow ? 1.0 : (double) done / (double) maxTotal);
        if (silentNow)
            break;
    }
    return done;
}

RenderResult renderWav (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings,
                        ReplacingFile& out, const std::atomic<bool>& stop,
                        const std::function<void (double)>& progress)
{
    auto stream = out.createStream();
    if (stream == nullptr)
        return { "cannot write " + out.getTarget().getFullPathName() + ": " + out.getError() };

    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (settings.floatWav)
        writer = std::make_unique<FloatWavWriter> (stream.release(), settings.sampleRate, 2);
    else
    {
        // JUCE takes ownership of the stream only when it returns a writer; on refusal `stream`
        // still holds it and deletes it.
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), settings.sampleRate, 2, 24, {}, 0));
        if (writer == nullptr)
            return { "the WAV writer refused " + juce::String (settings.sampleRate) + " Hz" };
        stream.release(); // the writer owns it now
    }

    bool written = true;
    const auto done = renderBlocks (processor, transport, settings, stop,
                                    [&] (const juce::AudioBuffer<float>& block, int n) {
                                        return written = writer->writeFromAudioSampleBuffer (block, 0, n);
                                    },
                                    progress);
    // A failed write makes the sink return false, so renderBlocks returns -1; checking `written`
    // first reports a write failure rather than an interruption.
    if (! written)
        return { "writing " + out.getTarget().getFullPathName() + " failed" };
    if (done < 0)
        return { "interrupted" };
    writer.reset(); // completes the header
    return { {}, done };
}
