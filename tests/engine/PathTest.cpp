#include "Kernels.h"
#include "Materials.h"
#include "Scenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace sm;
using namespace sm::test;


// A struck voice's modes from each vector path: the input gains within a
// few units in the last place of the baseline's (x^-tilt goes through a
// polynomial logarithm and exponential, whose error grows with tilt log x:
// 5e-7 at a tilt of 1.5 on a row 18 times the fundamental), the pan gains (square roots) the
// same, the radii and rotations within one unit in the last place (they set
// the decay and the pitch for the whole ring), and the slots past the last
// mode silent. Every material, hammer and brightness, and rows from far
// below to far above the fundamental.
TEST (CpuPaths, VectorModeGainsMatchTheBaseline)
{
    for (CpuPath path : vectorPaths())
        for (int mat = 0; mat < 6; ++mat)
            for (int ham = 0; ham < 4; ++ham)
                for (float note : { 30.0f, 60.0f, 96.0f })
                    for (float ljus : { 0.0f, 0.6f, 1.0f })
                    {
                        const Voice baseVoice = struckVoice (mat, ham, note, 0.0f, 0.0f, ljus);
                        const Voice vecVoice = struckVoice (mat, ham, note, 0.0f, 0.0f, ljus, kernelsFor (path));
                        const ModeBank& base = baseVoice.modes();
                        const ModeBank& vec = vecVoice.modes();
                        const std::string what = std::string (cpuPathName (path)) + " material " + std::to_string (mat)
                                               + " hammer " + std::to_string (ham) + " note " + std::to_string (note)
                                               + " ljus " + std::to_string (ljus);
                        ASSERT_EQ (vec.count(), base.count()) << what;
                        ASSERT_GT (base.count(), 0) << what;
                        for (int m = 0; m < modeSlots; ++m)
                        {
                            EXPECT_NEAR (vec.inGain (m), base.inGain (m), 6e-7f * std::fabs (base.inGain (m))) << what << " mode " << m;
                            EXPECT_EQ (vec.gainL (m), base.gainL (m)) << what << " mode " << m;
                            EXPECT_EQ (vec.gainR (m), base.gainR (m)) << what << " mode " << m;
                            for (auto field : { &ModeBank::radius, &ModeBank::cosR, &ModeBank::sinR })
                            {
                                const float b = (base.*field) (m);
                                EXPECT_LE (std::fabs ((vec.*field) (m) - b), std::nextafter (std::fabs (b), 1.0f) - std::fabs (b))
                                    << what << " mode " << m;
                            }
                        }
                        EXPECT_NEAR (vecVoice.outGain(), baseVoice.outGain(), 1e-6f * baseVoice.outGain()) << what;
                    }
}

namespace
{
// The busy scene on one path with blocks from nextBlock; both channels one
// after the other.
std::vector<float> renderScene (CpuPath path, const std::function<int()>& nextBlock, Decisions* decisions = nullptr)
{
    Take take = play (busyScene (nextBlock), path, decisions);
    take.left.insert (take.left.end(), take.right.begin(), take.right.end());
    return take.left;
}
} // namespace

// Every path renders the scene the same whatever the block sizes: a run is
// a run wherever the blocks cut it.
TEST (CpuPaths, EveryPathIgnoresTheBlockSize)
{
    std::vector<CpuPath> paths = vectorPaths();
    paths.insert (paths.begin(), CpuPath::baseline);
    for (CpuPath path : paths)
    {
        const auto whole = renderScene (path, [] { return 4096; });
        std::mt19937 rng (11);
        const auto random = renderScene (path, [&] { return (int) (rng() % 700) + 1; });
        const auto single = renderScene (path, [] { return 1; });
        EXPECT_EQ (std::memcmp (whole.data(), random.data(), whole.size() * sizeof (float)), 0) << cpuPathName (path);
        EXPECT_EQ (std::memcmp (whole.data(), single.data(), whole.size() * sizeof (float)), 0) << cpuPathName (path);
    }
}

// The vector paths round differently (fused multiply-adds, eight-lane sums,
// polynomial tanh, exp, sin and cos, one-pole filters one multiply-add
// deep), so their output may differ from the baseline's by rounding: each
// operation errs by at most about 2^-24 of its value, and the resonators,
// which forget an error only as fast as they decay, gather such errors as a
// random walk over their time constant (one second, 48000 samples, for the
// longest rings here): some 6e-8 x sqrt (48000) x a few, about 5e-5 of the
// signal at worst, and echo and room feed back with loop gains below one.
// So the outputs must agree to 1e-4 of the signal's RMS and within 2e-4
// (about -74 dBFS) sample by sample; a strike one sample late, a missing or
// mistuned mode, a wrong gain or a misplaced effect all differ by far more.
// What the sequencer and the voice choice decide must not differ at all.
TEST (CpuPaths, VectorPathsAgreeWithTheBaseline)
{
    Decisions baseDecisions;
    const auto base = renderScene (CpuPath::baseline, [] { return 256; }, &baseDecisions);
    double power = 0.0;
    for (float v : base)
        power += (double) v * v;
    const double rms = std::sqrt (power / (double) base.size());
    ASSERT_GT (rms, 0.01) << "the scene is heard";
    ASSERT_GT (std::stoi (baseDecisions.log.back().substr (baseDecisions.log.back().rfind (" n") + 2)), 150)
        << "the scene strikes a lot";

    for (CpuPath path : vectorPaths())
    {
        Decisions decisions;
        const auto out = renderScene (path, [] { return 256; }, &decisions);
        ASSERT_EQ (decisions.log.size(), baseDecisions.log.size());
        for (size_t b = 0; b < decisions.log.size(); ++b)
            ASSERT_EQ (decisions.log[b], baseDecisions.log[b]) << cpuPathName (path) << " block " << b;
        double worst = 0.0, error = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double d = std::fabs ((double) out[i] - base[i]);
            worst = std::max (worst, d);
            error += d * d;
        }
        EXPECT_LT (worst, 2e-4) << cpuPathName (path);
        EXPECT_LT (std::sqrt (error / (double) out.size()), 1e-4 * rms) << cpuPathName (path);
    }
}
