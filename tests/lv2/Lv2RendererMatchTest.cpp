// The offline renderer and a real LV2 host run the same processor: given the
// same parameters and the same transport, the bundle's audio equals the
// renderer's file sample for sample (float WAV, so nothing is rounded).

#include "FerrikBundle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr float bpm = 110.0f;
constexpr uint32_t block = 256;

struct Setting { const char* id; float value; };
const Setting settings[] = {
    { "kaos", 0.6f }, { "r2_on", 1 }, { "r2_mat", 4 }, { "r1_studs", 0.5f },
    { "r3_kedja", 0.7f }, { "skala", 2 }, { "sub", 0.8f }, { "r4_pan", -0.9f },
};

// Interleaved float frames of a 32-bit float WAV file.
std::vector<float> readFloatWav (const std::string& path, int& channels)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), {});
    auto u32 = [&bytes] (size_t at) { uint32_t v; std::memcpy (&v, bytes.data() + at, 4); return v; };
    auto u16 = [&bytes] (size_t at) { uint16_t v; std::memcpy (&v, bytes.data() + at, 2); return v; };
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error ("not a WAV file: " + path);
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
            std::vector<float> samples (size / 4);
            std::memcpy (samples.data(), bytes.data() + at + 8, samples.size() * 4);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    throw std::runtime_error ("no data chunk in " + path);
}
} // namespace

TEST (Lv2RendererMatch, TheBundleSoundsLikeTheRenderer)
{
    const auto dir = std::filesystem::temp_directory_path() / ("ferrik-match-" + std::to_string (::getpid()));
    std::filesystem::create_directories (dir);
    const auto wav = (dir / "render.wav").string();

    std::string command = std::string ("\"") + FERRIK_RENDER + "\" --bars 2 --bpm 110 --rate 48000 --block 256 --format float -o \"" + wav + "\"";
    for (const auto& s : settings)
        command += std::string (" --set ") + s.id + "=" + std::to_string (s.value);
    command += " > /dev/null";
    ASSERT_EQ (std::system (command.c_str()), 0) << command;

    int channels = 0;
    const auto rendered = readFloatWav (wav, channels);
    std::filesystem::remove_all (dir);
    ASSERT_EQ (channels, 2);
    const size_t frames = rendered.size() / 2;
    ASSERT_EQ (frames, (size_t) std::llround (2 * 4 * 60.0 / bpm * sampleRate));

    lv2host::Instance inst (ferrik::world(), ferrik::plugin(), sampleRate, block);
    inst.activate();
    float peak = 0.0f;
    for (size_t done = 0; done < frames;)
    {
        const auto n = (uint32_t) std::min<size_t> (block, frames - done);
        if (done == 0)
            for (const auto& s : settings)
                inst.patchSet (0, ferrik::parameterUri (s.id), s.value);
        lv2host::TimePosition pos;
        pos.frame = (int64_t) done;
        pos.speed = 1.0f;
        pos.beat = (double) done * bpm / (60.0 * sampleRate);
        pos.bar = (int64_t) (*pos.beat / 4.0);
        pos.barBeat = (float) (*pos.beat - 4.0 * (double) *pos.bar);
        pos.beatUnit = 4;
        pos.beatsPerBar = 4.0f;
        pos.beatsPerMinute = bpm;
        inst.position (0, pos);
        inst.run (n);
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t c = 0; c < 2; ++c)
            {
                const float got = inst.audioOutput (c)[i];
                ASSERT_EQ (got, rendered[(done + i) * 2 + c]) << "frame " << done + i << " channel " << c;
                peak = std::max (peak, std::abs (got));
            }
        done += n;
    }
    EXPECT_GT (peak, 0.01f);
}
