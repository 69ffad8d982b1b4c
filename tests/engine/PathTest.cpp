#include "EngineFixture.h"
#include "Kernels.h"
#include "Materials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace sm;
using namespace sm::test;

namespace
{
// A voice of smith 0 as a ring strike, optionally re-struck while ringing
// by a gliding smith.
Voice strike (int mat, int ham, float note, float hardning, float glid)
{
    SeqPatch p = quietPatch();
    p.rings[0].mat = mat;
    p.rings[0].ham = ham;
    p.rings[0].glid = glid;
    p.rings[0].klang = 0.3f;
    p.hardning = hardning;
    p.rost = 0.2f;
    static const int chordNotes[] = { 0, 4, 7, 11 };
    VoiceStart s;
    s.note = note;
    s.velocity = 0.9f;
    s.stepSamples = 3000.0f;
    s.chord = chordNotes;
    s.chordSize = 4;
    s.clock = 1234;
    Voice v;
    v.start (s, p);
    if (glid > 0.0f)
    {
        s.glide = true;
        s.note = note + 5.0f;
        v.start (s, p);
    }
    return v;
}
} // namespace

// Every hammer, with and without the dip and its hiss, plain and gliding:
// a voice rendered in runs of any length through the baseline kernels gives
// the same samples, bit for bit, as the voice rendered one sample at a time,
// up to and including the sample on which it falls idle. A hardening gesture
// lands in the middle of a run boundary.
TEST (CpuPaths, BaselineRunsEqualSingleSamples)
{
    const Kernels& baseline = kernelsFor (CpuPath::baseline);
    std::mt19937 rng (5);
    auto mix = std::make_unique<VoiceMix>();
    auto scratch = std::make_unique<VoiceScratch>();
    for (int ham = 0; ham < 4; ++ham)
        for (float hardning : { 0.0f, 0.9f })
            for (float glid : { 0.0f, 0.5f })
            {
                const Voice start = strike (ham == 3 ? Mat::ackord : ham, ham, 57.0f, hardning, glid);
                Voice single = start, runs = start;
                const int total = 3 * 48000;
                std::vector<float> l1 (total), r1 (total), l2 (total), r2 (total);
                for (int i = 0; i < total && single.active; ++i)
                {
                    if (i == 20000)
                        single.harden();
                    single.render (l1[(size_t) i], r1[(size_t) i]);
                }
                for (int pos = 0; pos < total && runs.active;)
                {
                    int n = std::min<int> ((int) (rng() % maxRun) + 1, total - pos);
                    if (pos < 20000)
                        n = std::min (n, 20000 - pos);
                    if (pos == 20000)
                        runs.harden();
                    baseline.clearMix (*mix, n);
                    runs.renderRun (*mix, n, baseline, *scratch);
                    std::memcpy (l2.data() + pos, mix->L, sizeof (float) * (size_t) n);
                    std::memcpy (r2.data() + pos, mix->R, sizeof (float) * (size_t) n);
                    pos += n;
                }
                const std::string what = "hammer " + std::to_string (ham) + " hardning " + std::to_string (hardning)
                                       + " glid " + std::to_string (glid);
                EXPECT_EQ (single.active, runs.active) << what;
                EXPECT_EQ (single.level, runs.level) << what;
                EXPECT_EQ (single.silentRun, runs.silentRun) << what;
                EXPECT_EQ (single.rng, runs.rng) << what;
                EXPECT_EQ (std::memcmp (l1.data(), l2.data(), sizeof (float) * l1.size()), 0) << what;
                EXPECT_EQ (std::memcmp (r1.data(), r2.data(), sizeof (float) * r1.size()), 0) << what;
            }
}
