/*
 * Writes two float channels into a 16-bit stereo PCM WAV file. The header is 44 bytes of
 * little-endian fields, followed by the clamped samples interleaved left then right.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A minimal 16-bit PCM stereo WAV writer for listening to rendered output.

namespace sm::bench
{

inline bool writeWav16 (const std::string& path, const std::vector<float>& left,
                        const std::vector<float>& right, int sampleRate)
{
    std::FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    // Each field is written least significant byte first, as RIFF requires: 0x0102 becomes bytes
    // 02 01.
    auto u32 = [&] (std::uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc ((int) ((v >> (8 * i)) & 0xff), f); };
    auto u16 = [&] (std::uint16_t v) { std::fputc (v & 0xff, f); std::fputc (v >> 8, f); };
    // The shorter channel sets the frame count, and the longer one's extra samples are dropped.
    const auto frames = (std::uint32_t) std::min (left.size(), right.size());
    const std::uint32_t dataBytes = frames * 4;
    std::fwrite ("RIFF", 1, 4, f);
    // The size counts everything after this field: "WAVE" (4), the format chunk (8 + 16) and the
    // data header (8), which gives 36 plus the data.
    u32 (36 + dataBytes);
    std::fwrite ("WAVEfmt ", 1, 8, f);
    u32 (16);
    u16 (1);                                  // PCM
    u16 (2);                                  // stereo
    u32 ((std::uint32_t) sampleRate);
    u32 ((std::uint32_t) sampleRate * 4);     // bytes per second
    u16 (4);                                  // bytes per frame
    u16 (16);                                 // bits per sample
    std::fwrite ("data", 1, 4, f);
    u32 (dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (float x : { left[i], right[i] })
        {
            // Clamping keeps the scaled value inside int16. For example, 1.5 becomes 1.0, which
            // becomes 32767.
            const float c = std::fmax (-1.0f, std::fmin (1.0f, x));
            u16 ((std::uint16_t) (std::int16_t) std::lrint (c * 32767.0f));
        }
    return std::fclose (f) == 0;
}

} // namespace sm::bench
