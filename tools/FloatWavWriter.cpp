/*
 * Writes a fixed 94-byte WAV header and then interleaved little-endian float samples. The
 * constructor writes a zero-frame header at the stream's starting position. Each write appends
 * samples and counts frames. flush and the destructor seek back and rewrite the header with the
 * frames counted so far. After a failed write, every later write returns false at once.
 */
#include "FloatWavWriter.h"

#include <cstring>

namespace
{
constexpr int waveFormatIeeeFloat = 3;
constexpr juce::uint64 maxRiffSize = 0xffffffffu;
} // namespace

juce::MemoryBlock FloatWavWriter::header (double sampleRate, unsigned int numChannels, juce::uint64 frames)
{
    const int frameBytes = (int) numChannels * 4;
    const juce::uint64 dataBytes = frames * (juce::uint64) frameBytes;
    // Everything after the RIFF size field is 94 - 8 = 86 header bytes plus the samples: stereo
    // with 48000 frames gives 8-byte frames, 384000 data bytes and 384086.
    const juce::uint64 riffSize = (juce::uint64) headerSize - 8 + dataBytes;
    const bool rf64 = riffSize > maxRiffSize;
    // In RF64 the 32-bit sizes read 0xffffffff and the ds64 chunk holds the real ones.
    const auto size32 = [rf64] (juce::uint64 size) { return rf64 ? -1 : (int) (juce::uint32) size; };

    juce::MemoryOutputStream out;
    out.write (rf64 ? "RF64" : "RIFF", 4);
    out.writeInt (size32 (riffSize));
    out.write ("WAVE", 4);

    out.write (rf64 ? "ds64" : "JUNK", 4);
    // 28 bytes hold three 64-bit sizes and a 32-bit table count; as JUNK the same bytes are all
    // zero.
    out.writeInt (28);
    out.writeInt64 (rf64 ? (juce::int64) riffSize : 0);
    out.writeInt64 (rf64 ? (juce::int64) dataBytes : 0);
    out.writeInt64 (rf64 ? (juce::int64) frames : 0);
    out.writeInt (0); // no table of other chunks' sizes

    out.write ("fmt ", 4);
    out.writeInt (18);
    out.writeShort ((short) waveFormatIeeeFloat);
    out.writeShort ((short) numChannels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) sampleRate * frameBytes); // bytes per second
    out.writeShort ((short) frameBytes);          // block align
    out.writeShort (32);                          // bits per sample
    out.writeShort (0);                           // cbSize: no extension

    // RF64 counts the frames in ds64 and has no fact chunk (libsndfile reads
    // none there): its room stays as junk.
    out.write (rf64 ? "JUNK" : "fact", 4);
    out.writeInt (4);
    // Outside RF64 the data size fits in 32 bits, so the frame count does too.
    out.writeInt (rf64 ? 0 : (int) (juce::uint32) frames);

    out.write ("data", 4);
    out.writeInt (size32 (dataBytes));
    jassert (out.getDataSize() == (size_t) headerSize);
    return out.getMemoryBlock();
}

FloatWavWriter::FloatWavWriter (juce::OutputStream* out, double rate, unsigned int channels)
    : juce::AudioFormatWriter (out, "WAV file", rate, channels, 32)
{
    usesFloatingPointData = true;
    headerStart = output->getPosition();
    // The header goes out first so that the samples land after it; if it cannot be written, every
    // write returns false.
    writeFailed = ! writeHeader();
}

FloatWavWriter::~FloatWavWriter() { writeHeader(); }

bool FloatWavWriter::write (const int** data, int numSamples)
{
    if (writeFailed)
        return false;
    interleaved.resize ((size_t) numSamples * numChannels);
    for (unsigned int c = 0; c < numChannels; ++c)
    {
        const auto* samples = reinterpret_cast<const float*> (data[c]);
        for (int i = 0; i < numSamples; ++i)
        {
            juce::uint32 bits = 0;
            // A null channel is written as zero bits, which read as 0.0f.
            if (samples != nullptr)
                std::memcpy (&bits, samples + i, 4);
            // Samples are stored frame by frame: sample i of channel c sits at i * numChannels +
            // c, in little-endian order.
            interleaved[(size_t) i * numChannels + c] = juce::ByteOrder::swapIfBigEndian (bits);
        }
    }
    if (! output->write (interleaved.data(), interleaved.size() * 4))
        return ! (writeFailed = true);
    frames += (juce::uint64) numSamples;
    return true;
}

bool FloatWavWriter::flush()
{
    const auto end = output->getPosition();
    // Rewrites the header with the frames so far, then returns to the end so that later writes
    // append.
    return writeHeader() && output->setPosition (end);
}

bool FloatWavWriter::writeHeader()
{
    const auto block = header (sampleRate, numChannels, frames);
    return output->setPosition (headerStart) && output->write (block.getData(), block.getSize());
}
