#include "FerrikProcessor.h"
#include "Presets.h"

#include <gtest/gtest.h>

// Every factory preset sounds: eight bars of it played by the processor on its
// own clock (128 BPM, no host) are neither silent nor pinned to the limiter.
TEST (PresetAudible, EightBarsOfEveryPresetSoundWithoutClipping)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const int total = (int) (8 * 4 * 60.0 / 128.0 * rate);
    for (int i = 0; i < (int) sm::presets().size(); ++i)
    {
        FerrikProcessor p;
        p.applyPreset (i);
        p.setRateAndBufferSizeDetails (rate, block);
        p.prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        float peak = 0.0f;
        long limited = 0;
        for (int done = 0; done < total; done += block)
        {
            p.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < block; ++s)
                {
                    const float x = std::abs (buffer.getSample (c, s));
                    peak = std::max (peak, x);
                    limited += x > 0.9f ? 1 : 0;
                }
        }
        const auto name = juce::String (juce::CharPointer_UTF8 (sm::presets()[(size_t) i].name));
        EXPECT_GT (peak, 0.01f) << i << " " << name;
        EXPECT_LE (peak, 1.0f) << i << " " << name;
        EXPECT_LT ((double) limited / (2.0 * total), 0.05) << i << " " << name;
    }
}
