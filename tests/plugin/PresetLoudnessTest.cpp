#include "Presets.h"
#include "../../tools/Render.h" // not the engine's Render.h, which comes first on the include path

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// The factory presets play at one loudness, so that browsing them needs no
// hand on the volume: each one rendered as ferrik-render renders it, measured
// to ITU-R BS.1770 (integrated, gated) by libebur128, lies within 1.5 LU of
// the fresh instance's preset 0 (one exception below). A failure prints the
// table of all presets; FERRIK_LOUDNESS_TABLE=1 prints it always.

namespace
{

constexpr double allowedLu = 1.5;

// "Lag A mot lag B" keeps the exact values it is published with as the
// library's example of teams, and those play 1.7 LU under preset 0; it is
// held to 2 LU until its own values may change.
constexpr int fixedTeamsPreset = 15;
constexpr double fixedTeamsAllowedLu = 2.0;

// Integrated loudness in LUFS of eight bars of the preset at 128 BPM, 48 kHz.
double presetLoudness (int index)
{
    const RenderSettings settings { 8, 128.0, 48000.0, 512, false, 0.0, false };
    std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> meter (
        ebur128_init (2, (unsigned long) settings.sampleRate, EBUR128_MODE_I),
        [] (ebur128_state* m) { ebur128_destroy (&m); });
    if (meter == nullptr)
        return std::nan ("");

    FerrikProcessor processor;
    processor.applyPreset (index);
    RenderTransport transport (settings.bpm, settings.sampleRate);
    prepareForRender (processor, transport, settings);
    std::vector<float> frames ((size_t) settings.blockSize * 2);
    const std::atomic<bool> stop { false };
    const auto done = renderBlocks (processor, transport, settings, stop,
                                    [&] (const juce::AudioBuffer<float>& block, int n) {
                                        for (int i = 0; i < n; ++i)
                                            for (int c = 0; c < 2; ++c)
                                                frames[(size_t) (2 * i + c)] = block.getSample (c, i);
                                        return ebur128_add_frames_float (meter.get(), frames.data(), (size_t) n)
                                               == EBUR128_SUCCESS;
                                    },
                                    {});
    processor.setPlayHead (nullptr);
    double lufs = std::nan ("");
    if (done != renderLength (settings) || ebur128_loudness_global (meter.get(), &lufs) != EBUR128_SUCCESS)
        return std::nan ("");
    return lufs;
}

} // namespace

TEST (PresetLoudness, EveryPresetPlaysWithinOneAndAHalfLuOfPresetZero)
{
    const auto& lib = sm::presets();
    std::vector<double> lufs;
    for (int i = 0; i < (int) lib.size(); ++i)
        lufs.push_back (presetLoudness (i));
    ASSERT_TRUE (std::isfinite (lufs[0])) << "preset 0 measured " << lufs[0] << " LUFS";

    bool agree = true;
    for (int i = 0; i < (int) lib.size(); ++i)
    {
        const auto allowed = i == fixedTeamsPreset ? fixedTeamsAllowedLu : allowedLu;
        EXPECT_NEAR (lufs[(size_t) i], lufs[0], allowed) << "preset " << i << " " << lib[(size_t) i].name;
        agree = agree && std::abs (lufs[(size_t) i] - lufs[0]) <= allowed;
    }

    const char* table = std::getenv ("FERRIK_LOUDNESS_TABLE");
    if (! agree || (table != nullptr && *table != '\0' && *table != '0'))
    {
        std::printf ("preset  LUFS     to preset 0  name\n");
        for (int i = 0; i < (int) lib.size(); ++i)
            std::printf ("%6d  %6.1f   %+6.1f LU    %s\n", i, lufs[(size_t) i], lufs[(size_t) i] - lufs[0],
                         lib[(size_t) i].name);
    }
}
