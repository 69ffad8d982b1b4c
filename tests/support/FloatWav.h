/*
 * Loads the whole file into memory, checks the RIFF and WAVE tags, then walks the chunks from byte
 * 12: a fmt chunk sets the channel count and must declare 32 bits per sample, and the first data
 * chunk is copied out as floats.
 */
#pragma once

// Reads the samples of a 32-bit float WAV file (interleaved frames), such as
// ferrik-render writes with --format float; throws for anything else.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferrik
{

inline std::vector<float> readFloatWav (const std::string& path, int& channels)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), {});
    auto u32 = [&bytes] (size_t at) { uint32_t v; std::memcpy (&v, bytes.data() + at, 4); return v; };
    auto u16 = [&bytes] (size_t at) { uint16_t v; std::memcpy (&v, bytes.data() + at, 2); return v; };
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error ("not a WAV file: " + path);
    // Stays 0 if no fmt chunk comes before the data chunk.
    channels = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const uint32_t size = u32 (at + 4);
        if (std::memcmp (bytes.data() + at, "fmt ", 4) == 0)
        {
            channels = u16 (at + 10);
            if (u16 (at + 22) != 32)
                throw std::runtime_error ("not 32-bit samples");
        }
        if (std::memcmp (bytes.data() + at, "data", 4) == 0)
        {
            // Only whole four-byte samples are kept, so a 10-byte chunk gives 2 floats.
            std::vector<float> samples (size / 4);
            std::memcpy (samples.data(), bytes.data() + at + 8, samples.size() * 4);
            return samples;
        }
        // Chunk bodies are padded to an even length, so a 7-byte chunk moves on by 8 + 7 + 1 = 16.
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error ("no data chunk in " + path);
}

} // namespace ferrik
