#include "Render.h"

#include "SongPosition.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

juce::int64 renderLength (const RenderSettings& settings)
{
    return std::llround (settings.bars * 4.0 * 60.0 / settings.bpm * settings.sampleRate);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderTransport::getPosition() const
{
    return sm::songPosition (bpm, (double) sample * bpm / (60.0 * sampleRate), sample, sampleRate, true);
}

void prepareForRender (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings)
{
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);
    processor.setPlayHead (&transport);
}

juce::String renderWav (FerrikProcessor& processor, RenderTransport& transport, const RenderSettings& settings,
                        ReplacingFile& out, const std::atomic<bool>& stop,
                        const std::function<void (double)>& progress)
{
    auto stream = out.createStream();
    if (stream == nullptr)
        return "cannot write " + out.getTarget().getFullPathName() + ": " + out.getError();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), settings.sampleRate, 2, settings.floatWav ? 32 : 24, {}, 0));
    if (writer == nullptr)
        return "the WAV writer refused " + juce::String (settings.sampleRate) + " Hz";
    stream.release(); // the writer owns it now

    const auto total = renderLength (settings);
    juce::AudioBuffer<float> buffer (2, settings.blockSize);
    juce::MidiBuffer midi;
    for (juce::int64 done = 0; done < total;)
    {
        if (stop.load())
            return "interrupted";
        const int n = (int) std::min<juce::int64> (settings.blockSize, total - done);
        buffer.setSize (2, n, false, false, true);
        transport.setSample (done);
        processor.processBlock (buffer, midi);
        midi.clear();
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return "writing " + out.getTarget().getFullPathName() + " failed";
        done += n;
        if (progress)
            progress ((double) done / (double) total);
    }
    writer.reset(); // completes the header
    return {};
}
