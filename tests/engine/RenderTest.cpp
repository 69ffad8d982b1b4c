#include "EngineFixture.h"
#include "Materials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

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

namespace
{
SeqPatch randomPatch (std::mt19937& g)
{
    auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (g); };
    // Extremes come up often: a fifth of the values are 0 and a fifth 1.
    auto unit = [&]
    {
        const int k = pick (0, 9);
        return k < 2 ? 0.0f : k < 4 ? 1.0f : std::uniform_real_distribution<float> (0.0f, 1.0f) (g);
    };
    SeqPatch p;
    for (auto& r : p.rings)
    {
        r.on = pick (0, 4) != 0;
        r.steg = pick (1, 16);
        r.slag = pick (0, r.steg);
        r.vrid = pick (0, 15);
        r.takt = pick (0, 3);
        r.mat = pick (0, 5);
        r.ham = pick (0, 3);
        r.toner = pick (1, 16);
        r.omf = pick (1, 14);
        r.okt = pick (-2, 2);
        r.lag = pick (0, 2);
        r.klang = unit();
        r.ljus = unit();
        r.studs = unit();
        r.kedja = unit();
        r.glid = unit();
        r.pan = unit() * 2.0f - 1.0f;
        r.niva = unit();
    }
    static constexpr int bars[] = { 0, 1, 2, 4, 8 };
    p.skala = pick (0, 8);
    p.grund = pick (0, 11);
    p.ackord = pick (0, 7);
    p.ettan = bars[pick (0, 4)];
    p.keys = pick (0, 2);
    p.spel = pick (0, 3);
    p.seed = pick (0, 9999);
    p.dejavu = unit();
    p.kaos = unit();
    p.harda = pick (0, 3) == 0;
    p.sympati = unit();
    p.gnistor = unit();
    p.hardning = unit();
    p.rost = unit();
    p.sub = unit();
    p.hammare = unit();
    p.glod = unit();
    p.eko = unit();
    p.rum = unit();
    p.ekotid = pick (0, 4);
    p.gain = std::pow (10.0f, (unit() * 36.0f - 30.0f) * 0.05f);   // -30..+6 dB
    return p;
}
} // namespace

// Random patches, MIDI and transport at three rates and block sizes 1..4096:
// the output stays inside +-1 and finite.
TEST (EngineRender, OutputStaysBoundedAndFinite)
{
    std::mt19937 g (2026);
    auto pick = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (g); };
    std::vector<float> l (4096), r (4096);
    std::vector<MidiEv> events;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto e = makeEngine (rate);
        SeqPatch patch = randomPatch (g);
        double bpm = 128.0, beat = 0.0;
        bool playing = true;
        long rendered = 0, bad = 0;
        while (rendered < (long) (6 * rate))
        {
            const int k = pick (0, 9);
            const int n = k == 0 ? 1 : k == 1 ? 4096 : pick (1, k < 5 ? 64 : 4096);
            if (pick (0, 7) == 0)
                patch = randomPatch (g);
            if (pick (0, 19) == 0)
                playing = ! playing;
            if (pick (0, 19) == 0)
                beat = pick (-8, 2000) + pick (0, 999) / 1000.0;   // a jump or a loop
            if (pick (0, 19) == 0)
                bpm = pick (20, 400);

            events.clear();
            for (int i = pick (0, 6); i > 0; --i)
            {
                const int kind = pick (0, 5);
                const int note = kind == 0 ? pick (24, 27) : kind == 1 ? pick (-5, 140) : pick (36, 96);
                events.push_back ({ pick (-2, n + 2), note, pick (0, 127) / 127.0f, pick (0, 2) != 0 });
            }
            std::sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });

            e->process (patch, bpm, beat, playing, l.data(), r.data(), n, events.data(), (int) events.size());
            for (int i = 0; i < n; ++i)
                if (! (std::fabs (l[(size_t) i]) <= 1.0f) || ! (std::fabs (r[(size_t) i]) <= 1.0f))
                    ++bad;
            beat += playing ? n * bpm / 60.0 / rate : 0.0;
            rendered += n;
        }
        EXPECT_EQ (bad, 0) << "at " << rate << " Hz";
        EXPECT_GT (e->strikes(), 100) << "the forge was playing";
    }
}
