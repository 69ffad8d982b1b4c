#include "Materials.h"
#include "Scenes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace sm;
using namespace sm::test;

namespace
{
// Power of a Hann-windowed signal at one frequency (Goertzel).
double powerAt (const std::vector<float>& x, double hz, double sampleRate)
{
    const double w = 2.0 * M_PI * hz / sampleRate;
    const double c = 2.0 * std::cos (w);
    const double n = (double) x.size();
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double win = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / n);
        const double s0 = x[i] * win + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}
} // namespace

// Strike steel once at note 69 and listen: the spectrum must peak at 440 Hz
// times every row of the steel table, and nowhere in between.
TEST (EngineRender, SteelStrikeRingsAtItsModeFrequencies)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.rings[0].klang = 0.9f;
    p.rings[0].ljus = 0.9f;
    p.glod = 0.25f;
    p.hammare = 1.0f;   // the shortest knock: 0.4 ms, so the hammer's spectrum is flat up to 4 kHz
    e->hitRing (0, 69.0f, 1.0f, 0, p, 6000.0f, false);
    const auto out = render (*e, p, 48000);

    const auto& rows = materialModes (0);
    double gaps = 0.0;   // the loudest point between the modes
    for (double f : { 300.0, 600.0, 760.0, 1000.0, 1500.0, 2100.0, 2700.0, 3300.0, 4500.0 })
        gaps = std::max (gaps, powerAt (out, f, 48000.0));
    double loudest = 0.0;
    for (const auto& r : rows)
    {
        const double f = 440.0 * r.ratio;
        const double peak = powerAt (out, f, 48000.0);
        loudest = std::max (loudest, peak);
        EXPECT_GT (peak, 1000.0 * gaps) << f << " Hz stands 30 dB above the gaps";
        for (double off : { -12.0, 12.0 })
            EXPECT_GT (peak, 100.0 * powerAt (out, f + off, 48000.0)) << f << " Hz is a peak";
    }
    EXPECT_EQ (loudest, powerAt (out, 440.0, 48000.0)) << "the struck frequency is the strongest";
    EXPECT_LT (gaps, 1e-9 * loudest);
}

// Random patches, MIDI and transport at three rates and block sizes 1..4096:
// the output stays inside +-1 and finite.
TEST (EngineRender, OutputStaysBoundedAndFinite)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const Script scene = randomScene (rate, 7u, 6.0);
        auto e = makeEngine (rate);
        long bad = 0;
        std::vector<float> l (4096), r (4096);
        for (const auto& b : scene.blocks)
        {
            e->process (b.patch, b.bpm, b.beat, b.playing, l.data(), r.data(), b.n, b.events.data(), (int) b.events.size());
            for (int i = 0; i < b.n; ++i)
                if (! (std::fabs (l[(size_t) i]) <= 1.0f) || ! (std::fabs (r[(size_t) i]) <= 1.0f))
                    ++bad;
        }
        EXPECT_EQ (bad, 0) << "at " << rate << " Hz";
        EXPECT_GT (e->strikes(), 100) << "the forge was playing";
    }
}
