// The offline renderer and a real LV2 host run the same processor: given the
// same parameters and the same transport, the bundle's audio equals the
// renderer's file sample for sample (float WAV, so nothing is rounded).

#include "FerrikBundle.h"
#include "FloatWav.h"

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
// These must agree with the --rate, --bpm and --block given to the renderer's command line below.
constexpr double sampleRate = 48000.0;
constexpr float bpm = 110.0f;
constexpr uint32_t block = 256;

struct Setting { const char* id; float value; };
// Sent to the renderer as --set options and to the plug-in as patch:Set messages before its first
// block.
const Setting settings[] = {
    { "kaos", 0.6f }, { "r2_on", 1 }, { "r2_mat", 4 }, { "r1_studs", 0.5f },
    { "r3_kedja", 0.7f }, { "skala", 2 }, { "sub", 0.8f }, { "r4_pan", -0.9f },
};

} // namespace

TEST (Lv2RendererMatch, TheBundleSoundsLikeTheRenderer)
{
    // The process ID keeps concurrent runs from sharing a directory.
    const auto dir = std::filesystem::temp_directory_path() / ("ferrik-match-" + std::to_string (::getpid()));
    std::filesystem::create_directories (dir);
    const auto wav = (dir / "render.wav").string();

    std::string command = std::string ("\"") + FERRIK_RENDER + "\" --bars 2 --bpm 110 --rate 48000 --block 256 --format float -o \"" + wav + "\"";
    for (const auto& s : settings)
        command += std::string (" --set ") + s.id + "=" + std::to_string (s.value);
    command += " > /dev/null";
    ASSERT_EQ (std::system (command.c_str()), 0) << command;

    int channels = 0;
    const auto rendered = ferrik::readFloatWav (wav, channels);
    // Removed before the asserts, so no failure leaves the directory behind.
    std::filesystem::remove_all (dir);
    ASSERT_EQ (channels, 2);
    const size_t frames = rendered.size() / 2;
    // Two bars of four beats at 110 BPM: 480 / 110 × 48000 = 209454.5, rounded to 209455 frames.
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
        // The beat grows from the frame count; at done = 110000 the beat is 4.2014, so bar 1 and
        // barBeat 0.2014. Truncating to int64 floors, since beats are never negative.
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
                // Exact float equality; the first mismatch ends the test.
                ASSERT_EQ (got, rendered[(done + i) * 2 + c]) << "frame " << done + i << " channel " << c;
                peak = std::max (peak, std::abs (got));
            }
        done += n;
    }
    // Both sides silent would also match, so some real output is required.
    EXPECT_GT (peak, 0.01f);
}
