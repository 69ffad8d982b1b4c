#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// A WAV writer for 32-bit float samples. JUCE 7's own writer gives float data
// the 16-byte fmt chunk of integer PCM, without the cbSize field and the fact
// chunk that the format asks of every non-PCM file, and sox and libsndfile
// warn about its files. This one writes an 18-byte fmt chunk
// (WAVE_FORMAT_IEEE_FLOAT, cbSize 0) and a fact chunk. Its header has one
// size whatever the length: a JUNK chunk keeps the room of a ds64 chunk, so a
// file that passes 4 GiB is finished as RF64 (EBU 3306), as JUCE does with
// its own.
class FloatWavWriter : public juce::AudioFormatWriter
{
public:
    // Takes ownership of the stream, which must be able to seek back to the
    // header.
    FloatWavWriter (juce::OutputStream* out, double sampleRate, unsigned int numChannels);
    ~FloatWavWriter() override; // completes the header

    // The data are float arrays, as for every floating-point writer.
    bool write (const int** data, int numSamples) override;
    bool flush() override;

    // The whole header for a file of `frames` frames; the samples follow it.
    static juce::MemoryBlock header (double sampleRate, unsigned int numChannels, juce::uint64 frames);
    static constexpr int headerSize = 94;

private:
    bool writeHeader();

    juce::int64 headerStart = 0;
    juce::uint64 frames = 0;
    std::vector<juce::uint32> interleaved;
    bool writeFailed = false;
};
