#include "EngineFixture.h"
#include "Materials.h"
#include "ParamTable.h"
#include "PresetTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

// Detectors for faults one hears rather than sees: clicks (a sample-to-sample
// step larger than the sound itself can make), a tail that comes back, and
// DC.

using namespace sm;
using namespace sm::test;

namespace
{
constexpr double rate = 48000.0;
constexpr double bpm = 128.0;
constexpr int block = 256;

struct Take
{
    std::vector<float> l, r;
};

// Renders seconds of a patch playing from beat 0 in blocks of 256; before
// each block, change may set the patch and the MIDI notes for time t.
Take play (const SeqPatch& start, double seconds,
           const std::function<void (SeqPatch&, std::vector<MidiEv>&, double)>& change = {})
{
    auto e = makeEngine (rate);
    SeqPatch p = start;
    const int total = (int) (seconds * rate);
    Take t { std::vector<float> ((size_t) total), std::vector<float> ((size_t) total) };
    std::vector<MidiEv> notes;
    for (int at = 0; at < total; at += block)
    {
        notes.clear();
        if (change)
            change (p, notes, at / rate);
        const int n = std::min (block, total - at);
        e->process (p, bpm, at * bpm / 60.0 / rate, true, t.l.data() + at, t.r.data() + at, n, notes.data(),
                    (int) notes.size());
    }
    return t;
}

// A click: a step from one sample to the next far larger than the steps the
// sound itself makes around it (a sound's steps follow its level and
// pitch, which only move smoothly; an edge stands alone). Steps below a
// thousandth of the take's peak do not count.
struct Click
{
    double size = 0.0;   // the largest step over the largest near it
    float step = 0.0f;
    long at = 0;
};

Click loudestClick (const Take& t, double from = 0.0)
{
    constexpr int near = 64;
    float peak = 0.0f;
    for (const auto* x : { &t.l, &t.r })
        for (float v : *x)
            peak = std::max (peak, std::fabs (v));
    Click c;
    for (const auto* x : { &t.l, &t.r })
    {
        const long n = (long) x->size();
        std::vector<float> d ((size_t) n, 0.0f);
        for (long i = 1; i < n; ++i)
            d[(size_t) i] = std::fabs ((*x)[(size_t) i] - (*x)[(size_t) i - 1]);
        for (long i = std::max<long> (near + 1, (long) (from * rate)); i < n - near; ++i)
        {
            if (! (d[(size_t) i] > 1e-3f * peak))
                continue;
            float around = 0.0f;
            for (long k = 2; k <= near; ++k)
                around = std::max ({ around, d[(size_t) (i - k)], d[(size_t) (i + k)] });
            const double size = d[(size_t) i] / std::max (around, 1e-9f);
            if (size > c.size)
                c = { size, d[(size_t) i], i };
        }
    }
    return c;
}

float peakOf (const Take& t, double from, double to)
{
    float p = 0.0f;
    for (const auto* x : { &t.l, &t.r })
        for (size_t i = (size_t) (from * rate); i < std::min (x->size(), (size_t) (to * rate)); ++i)
            p = std::max (p, std::fabs ((*x)[i]));
    return p;
}

// The first smith alone with the soft hammer on dark steel, low and on every
// 1/16: a sound with no sharp edges of its own, so that any edge is a fault.
// Every effect is off.
SeqPatch softPatch()
{
    SeqPatch p = quietPatch();
    auto& r = p.rings[0];
    r.mat = Mat::stal;
    r.ham = Ham::mjuk;
    r.ljus = 0.0f;
    r.okt = -1;
    r.klang = 0.3f;
    p.gnistor = 0.0f;
    p.glod = 0.0f;
    p.gain = 1.0f;
    return p;
}

double ramp (double t, double from, double to) { return std::clamp ((t - from) / (to - from), 0.0, 1.0); }

struct ClickCase
{
    const char* name;
    std::function<SeqPatch()> patch;
    std::function<void (SeqPatch&, std::vector<MidiEv>&, double)> change;
};
} // namespace

// Each scene drives one way of making a click: no step stands more than three
// times above the steps around it (the cases' automation moves in the
// host's blocks of 256 samples, as a host's would).
TEST (CleanSound, NoClicks)
{
    const std::vector<ClickCase> cases = {
        { "sub at 0.5 retriggered", []
          {
              SeqPatch p = softPatch();
              p.rings[0].niva = 0.0f;   // the sub alone
              p.sub = 0.5f;
              return p;
          },
          {} },
        { "sub at 1 retriggered", []
          {
              SeqPatch p = softPatch();
              p.rings[0].niva = 0.0f;
              p.sub = 1.0f;
              return p;
          },
          {} },
        { "sub automated", []
          {
              SeqPatch p = softPatch();
              p.rings[0].niva = 0.0f;
              p.rings[0].klang = 1.0f;
              p.sub = 1.0f;
              return p;
          },
          [] (SeqPatch& p, std::vector<MidiEv>&, double t) { p.sub = 0.6f + 0.4f * (float) std::sin (6.0 * t); } },
        { "room automated", []
          {
              SeqPatch p = softPatch();
              p.rum = 1.0f;
              return p;
          },
          [] (SeqPatch& p, std::vector<MidiEv>&, double t) { p.rum = 0.6f + 0.4f * (float) std::sin (6.0 * t); } },
        { "sympathy swept to zero and back", []
          {
              SeqPatch p = softPatch();
              p.sympati = 1.0f;
              return p;
          },
          [] (SeqPatch& p, std::vector<MidiEv>&, double t)
          { p.sympati = (float) (1.0 - ramp (t, 0.5, 1.5) + ramp (t, 1.8, 2.8)); } },
        { "echo swept to zero and back", []
          {
              SeqPatch p = softPatch();
              p.eko = 1.0f;
              return p;
          },
          [] (SeqPatch& p, std::vector<MidiEv>&, double t)
          { p.eko = (float) (1.0 - ramp (t, 0.5, 1.5) + ramp (t, 1.8, 2.8)); } },
        { "voices stolen", []
          {
              SeqPatch p = softPatch();
              p.rings[0].mat = Mat::plat;
              p.rings[0].klang = 1.0f;
              p.rings[0].takt = 3;
              p.rings[0].studs = 0.6f;
              return p;
          },
          {} },
        { "ninth keyboard note", []
          {
              SeqPatch p = softPatch();
              p.rings[0].on = false;
              p.rings[0].klang = 1.0f;
              p.keys = 1;
              p.spel = 0;
              return p;
          },
          [] (SeqPatch&, std::vector<MidiEv>& notes, double t)
          {
              const int k = (int) (t * rate) / block;
              if (k % 20 == 0)
                  notes.push_back (noteOn (40 + (k / 20) % 12, 0, 0.9f));
          } },
        { "glide knob at its low end", []
          {
              SeqPatch p = softPatch();
              p.rings[0].klang = 1.0f;
              p.rings[0].glid = 0.03f;
              return p;
          },
          {} },
    };
    for (const auto& c : cases)
    {
        const Click k = loudestClick (play (c.patch(), 3.0, c.change), 0.05);
        std::printf ("%-34s click %.1f: step %.4f at %.4f s\n", c.name, k.size, k.step, k.at / rate);
        EXPECT_LE (k.size, 3.0) << c.name << ": a step of " << k.step << " at " << k.at / rate << " s";
    }
}

// A stage switched off while it rings, then on again once the forge has
// fallen silent: what comes back is silence, not the tail it held.
TEST (CleanSound, NoOldTailComesBack)
{
    struct Case
    {
        const char* name;
        std::function<void (SeqPatch&, float)> set;
    };
    const Case cases[] = {
        { "sympathy", [] (SeqPatch& p, float v) { p.sympati = v; } },
        { "echo", [] (SeqPatch& p, float v)
          {
              p.eko = v;
              p.ekotid = 3;   // 1.5 beats: longer than the pause
          } },
    };
    for (const auto& c : cases)
    {
        SeqPatch first = softPatch();
        first.rings[0].klang = 0.0f;
        c.set (first, 1.0f);
        const Take t = play (first, 2.2,
                             [&] (SeqPatch& p, std::vector<MidiEv>&, double at)
                             {
                                 p.rings[0].on = at < 1.0;
                                 c.set (p, at < 1.0 || at >= 1.5 ? 1.0f : 0.0f);
                             });
        const float before = peakOf (t, 0.0, 1.0), after = peakOf (t, 1.5, 2.2);
        std::printf ("%-10s peak while playing %.4f, after turning back up %.6f\n", c.name, before, after);
        EXPECT_LT (after, 1e-3f * before) << c.name;
    }
}

// Eight bars of every factory preset at 128 BPM, on its own clock: no DC.
TEST (CleanSound, FactoryPresetsCarryNoDC)
{
    const int total = (int) (8 * 4 * 60.0 / bpm * rate);
    for (size_t i = 0; i < presets().size(); ++i)
    {
        auto e = makeEngine (rate);
        const SeqPatch p = snapshot (presetValues (presets()[i]));
        std::vector<float> l (block), r (block);
        double sumL = 0.0, sumR = 0.0;
        float peak = 0.0f;
        for (int at = 0; at < total; at += block)
        {
            e->process (p, bpm, at * bpm / 60.0 / rate, true, l.data(), r.data(), block, nullptr, 0);
            for (int j = 0; j < block; ++j)
            {
                sumL += l[(size_t) j];
                sumR += r[(size_t) j];
                peak = std::max ({ peak, std::fabs (l[(size_t) j]), std::fabs (r[(size_t) j]) });
            }
        }
        const double dc = std::max (std::fabs (sumL), std::fabs (sumR)) / total;
        std::printf ("preset %2zu %-28s DC %+.6f (L %+.6f R %+.6f) peak %.4f\n", i, presets()[i].name,
                     std::fabs (sumL) > std::fabs (sumR) ? sumL / total : sumR / total, sumL / total, sumR / total, peak);
        EXPECT_LT (dc, 1e-4) << i << " " << presets()[i].name;
    }
}
