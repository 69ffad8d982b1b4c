// The offline renderer and a real LV2 host run the same processor: given the
// same parameters and the same transport, the bundle's audio equals the
// renderer's file sample for sample (float WAV, so nothing is rounded).

#include "FerrikBundle.h"
#include "FloatWav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;

struct Setting { const char* id; float value; };

// The renderer's interleaved stereo file for these settings (empty, with a
// failure, if it did not run), from the factory preset.
std::vector<float> renderWithTool (int bars, float bpm, int block, const std::vector<Setting>& settings, int preset = 0)
{
    const auto dir = std::filesystem::temp_directory_path() / ("ferrik-match-" + std::to_string (::getpid()));
    std::filesystem::create_directories (dir);
    const auto wav = (dir / "render.wav").string();

    std::string command = std::string ("\"") + FERRIK_RENDER + "\" --bars " + std::to_string (bars) + " --bpm "
                          + std::to_string (bpm) + " --rate 48000 --block " + std::to_string (block)
                          + " --preset " + std::to_string (preset) + " --format float -o \"" + wav + "\"";
    for (const auto& s : settings)
        command += std::string (" --set ") + s.id + "=" + std::to_string (s.value);
    command += " > /dev/null";
    std::vector<float> rendered;
    int channels = 0;
    if (std::system (command.c_str()) == 0)
        rendered = ferrik::readFloatWav (wav, channels);
    std::filesystem::remove_all (dir);
    EXPECT_EQ (channels, 2) << command;
    EXPECT_EQ (rendered.size(), 2 * (size_t) std::llround (bars * 4 * 60.0 / bpm * sampleRate)) << command;
    return rendered;
}

lv2host::TimePosition rolling (int64_t frame, float bpm, bool withBeat)
{
    const double beat = (double) frame * bpm / (60.0 * sampleRate);
    lv2host::TimePosition pos;
    pos.frame = frame;
    pos.speed = 1.0f;
    if (withBeat)
        pos.beat = beat;
    pos.bar = (int64_t) (beat / 4.0);
    pos.barBeat = (float) (beat - 4.0 * (double) *pos.bar);
    pos.beatUnit = 4;
    pos.beatsPerBar = 4.0f;
    pos.beatsPerMinute = bpm;
    return pos;
}
// Rolls the instance from frame 0 for as long as the renderer's file, the host
// reporting the position in every block (with time:beat) or, as a DAW does,
// once (without), and says where the two differ: empty when they do not.
std::string rollAgainst (lv2host::Instance& inst, const std::vector<float>& rendered, float bpm, uint32_t block,
                         bool everyBlock)
{
    const size_t frames = rendered.size() / 2;
    size_t differ = 0, first = frames;
    for (size_t done = 0; done < frames;)
    {
        const auto n = (uint32_t) std::min<size_t> (block, frames - done);
        if (everyBlock || done == 0)
            inst.position (0, rolling ((int64_t) done, bpm, everyBlock));
        inst.run (n);
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t c = 0; c < 2; ++c)
                if (inst.audioOutput (c)[i] != rendered[(done + i) * 2 + c])
                {
                    first = std::min (first, done + i);
                    ++differ;
                }
        done += n;
    }
    return differ == 0 ? std::string() : std::to_string (differ) + " samples differ, the first at frame " + std::to_string (first);
}
} // namespace

TEST (Lv2RendererMatch, TheBundleSoundsLikeTheRenderer)
{
    constexpr float bpm = 110.0f;
    constexpr uint32_t block = 256;
    const std::vector<Setting> settings {
        { "kaos", 0.6f }, { "r2_on", 1 }, { "r2_mat", 4 }, { "r1_studs", 0.5f },
        { "r3_kedja", 0.7f }, { "skala", 2 }, { "sub", 0.8f }, { "r4_pan", -0.9f },
    };
    const auto rendered = renderWithTool (2, bpm, (int) block, settings);
    ASSERT_FALSE (rendered.empty());
    const size_t frames = rendered.size() / 2;

    lv2host::Instance inst (ferrik::world(), ferrik::plugin(), sampleRate, block);
    inst.activate();
    float peak = 0.0f;
    for (size_t done = 0; done < frames;)
    {
        const auto n = (uint32_t) std::min<size_t> (block, frames - done);
        if (done == 0)
            for (const auto& s : settings)
                inst.patchSet (0, ferrik::parameterUri (s.id), s.value);
        inst.position (0, rolling ((int64_t) done, bpm, true));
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

// A factory preset chosen from a host's preset menu plays that preset.
TEST (Lv2RendererMatch, APresetFromTheHostsMenuSoundsLikeTheRenderersPreset)
{
    constexpr float bpm = 110.0f;
    constexpr uint32_t block = 512;
    const auto rendered = renderWithTool (2, bpm, (int) block, {}, 30);
    ASSERT_FALSE (rendered.empty());

    auto& w = ferrik::world();
    const auto preset = w.uri (ferrik::pluginUri + "/preset/smedjan-brinner");
    lilv_world_load_resource (w.get(), preset.get());
    const lv2host::State state (lilv_state_new_from_world (w.get(), w.urids().mapFeature(), preset.get()));
    ASSERT_NE (state, nullptr);
    lv2host::Instance inst (w, ferrik::plugin(), sampleRate, block);
    inst.restoreState (state.get());
    inst.activate();
    EXPECT_EQ (rollAgainst (inst, rendered, bpm, block, true), "");
}

// Driven as a DAW exports a session: right after instantiation one block with
// no position at all (the DAW probes the latency), then a stopped position at
// frame 0, a stopped pre-roll without positions, and the roll from frame 0
// reported once, as frame, bar and beat in the bar without time:beat. However
// long the pre-roll, with or without the probe, after a while of idling on
// free-running defaults or none, the roll is the renderer's file sample for
// sample, its first strike on its first sample.
TEST (Lv2RendererMatch, TheBundleDrivenLikeADawSoundsLikeTheRenderer)
{
    constexpr float bpm = 90.0f;
    constexpr uint32_t block = 1024;   // the renderer's are 512
    const std::vector<Setting> settings {
        { "rost", 0.6f }, { "gnistor", 0.8f }, { "r1_studs", 0.6f }, { "r3_kedja", 0.5f }, { "r4_glid", 0.3f },
    };
    const auto rendered = renderWithTool (2, bpm, 512, settings);
    ASSERT_FALSE (rendered.empty());
    ASSERT_GT (std::abs (rendered[0]) + std::abs (rendered[1]), 0.0f) << "the downbeat sounds on sample 0";

    struct Before
    {
        const char* name;
        int idleBlocks;   // with no position, on free-running defaults
        bool probe;
        int preRollBlocks;   // stopped, after the stopped report
    };
    const Before befores[] = {
        { "a DAW's export: the probe, stopped at 0, 100 stopped blocks", 0, true, 100 },
        { "stopped at 0, no pre-roll", 0, false, 0 },
        { "the probe, stopped at 0, no pre-roll", 0, true, 0 },
        { "stopped at 0, a pre-roll of 1 s", 0, false, 47 },
        { "the probe, a pre-roll of 2.3 s", 0, true, 108 },
        { "idling for 1.7 s, then a pre-roll of 1 s", 80, true, 47 },
    };
    for (const Before& before : befores)
    {
        SCOPED_TRACE (before.name);
        lv2host::Instance inst (ferrik::world(), ferrik::plugin(), sampleRate, block);
        inst.activate();
        for (const auto& s : settings)
            inst.patchSet (0, ferrik::parameterUri (s.id), s.value);
        for (int b = 0; b < before.idleBlocks + (before.probe ? 1 : 0); ++b)
            inst.run (block);
        lv2host::TimePosition stopped = rolling (0, bpm, false);
        stopped.speed = 0.0f;
        inst.position (0, stopped);
        inst.run (block);
        for (int b = 0; b < before.preRollBlocks; ++b)
            inst.run (block);
        EXPECT_EQ (rollAgainst (inst, rendered, bpm, block, false), "");
    }
}
