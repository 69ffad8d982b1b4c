#include "EngineFixture.h"
#include "Render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace sm;
using sm::test::vectorPaths;

// The spark stage alone through a path's run: one voice without modes
// (silent, but its mode loop runs, and on the vector paths makes the sparks'
// draws ahead while it is active), the strings, sub, hearth and room off, and
// the echo either off or on with a delay of 20 samples, which cuts the chain
// into stretches shorter than a run. Strikes between runs keep the pool full
// and many sparks sounding at once.

namespace
{
struct Take
{
    std::vector<float> out;         // left and right, sample by sample
    std::vector<std::string> pool;  // the pool after each run
};

struct Scene
{
    float eko = 0.0f;
    // Draws the mode loops make ahead of each run: all (the voice is struck
    // again at every strike and rings all the time), none (it is never
    // struck), or some (struck now and then, it falls idle in between, some
    // runs in the middle); the spark stage makes the rest.
    enum Ahead { all, none, some } ahead = all;
    std::vector<int> runs;      // run lengths
    std::vector<bool> strikes;  // a strike before the run

    // Runs of 1..maxRun samples (or of one length) over total samples, with a
    // strike about every 300 samples, each on a run boundary (a run ends
    // where the next strike is due).
    static Scene make (unsigned seed, int total, int length = 0)
    {
        std::mt19937 rng (seed);
        Scene s;
        int nextStrike = 0;
        for (int at = 0; at < total;)
        {
            const bool strike = at == nextStrike;
            if (strike)
                nextStrike += 100 + (int) (rng() % 400);
            int n = length > 0 ? length : (int) (rng() % maxRun) + 1;
            n = std::min ({ n, total - at, nextStrike - at });
            s.strikes.push_back (strike);
            s.runs.push_back (n);
            at += n;
        }
        return s;
    }

    std::string poolOf (const Sparks& p) const
    {
        std::string s = std::to_string (p.generator()) + " " + std::to_string (p.activeCount());
        for (int k = 0; k < Sparks::capacity; ++k)
        {
            const auto& q = p.ping (k);
            s += " " + std::to_string (q.active) + "/" + std::to_string (q.delay) + "/" + std::to_string (q.pos) + "/"
               + std::to_string (q.length);
        }
        return s;
    }

    // Renders the scene, run r on pathOf (r).
    template <typename PathOf>
    Take render (PathOf pathOf) const
    {
        Declick declick;
        Sympathy strings;
        SubBass sub;
        Hearth hearth;
        Room room;
        Limiter limiter;
        Sparks sparks;
        sparks.prepare (48000.0f);
        DubEcho echo;
        std::vector<float> lines (2 * 256 + 8);   // eight more, as the engine's, for the vector reads
        echo.prepare (lines.data(), lines.data() + 256, 256);
        Voice voice;
        voice.prepare (48000.0f);
        VoiceStart silent;   // a key far above the audible range: no modes
        silent.note = 150.0f;
        silent.keyboard = true;
        auto mix = std::make_unique<VoiceMix>();
        auto scratch = std::make_unique<VoiceScratch>();
        std::vector<float> glow (maxRun + 8, 0.0f), volume (maxRun + 8, 1.0f), off (maxRun + 8, 0.0f), l (maxRun),
            r (maxRun);
        std::mt19937 rng (7);
        Take take;
        int struck = 0;
        for (size_t q = 0; q < runs.size(); ++q)
        {
            const int n = runs[q];
            if (strikes[q])
            {
                const int hammer = (int) (rng() % 4);
                sparks.spawn (0.5f + 0.5f * (float) (rng() % 100) / 100.0f, 0.8f, hammer == 1 ? 2 : hammer, 1.0f,
                              (float) (rng() % 100) / 50.0f - 1.0f, (std::uint32_t) rng());
                if (ahead == all || (ahead == some && struck % 60 == 0))
                    voice.start (silent, test::quietPatch(), baselineKernels);
                ++struck;
            }
            // No DC blocker: its memory would carry one path's rounding into
            // the next run, and each run's output is to come from its sparks.
            const RunParts parts { &voice, 1, *mix, *scratch, declick, strings, 0.0f, sub, off.data(), sparks, hearth,
                                   glow.data(), echo, eko, 20, room, off.data(), nullptr, limiter, volume.data(),
                                   l.data(), r.data() };
            kernelsFor (pathOf (q)).render (parts, n);
            for (int i = 0; i < n; ++i)
            {
                take.out.push_back (l[(size_t) i]);
                take.out.push_back (r[(size_t) i]);
            }
            take.pool.push_back (poolOf (sparks));
        }
        return take;
    }
};

std::string nameOf (CpuPath path, const Scene& s)
{
    return std::string (cpuPathName (path)) + " eko " + std::to_string (s.eko) + " ahead " + std::to_string ((int) s.ahead);
}
} // namespace

// Run by run the vector paths leave the pool as the baseline does (the same
// slots, positions and delays, the same generator, so the same draws in the
// same order), whoever made the draws, and the sparks sound the same within
// the rounding of their polynomial sines and exponentials and of the turns
// from octet to octet, a few units in the last place of sparks of at most
// about 0.2: within 1e-6. A draw handed to the wrong spark or a misplaced
// octet errs by 1e-2 and more.
TEST (SparkPaths, VectorPathsDrawAndSoundAsTheBaseline)
{
    for (float eko : { 0.0f, 0.7f })
        for (auto ahead : { Scene::all, Scene::none, Scene::some })
        {
            Scene scene = Scene::make (3, 48000);
            scene.eko = eko;
            scene.ahead = ahead;
            const Take base = scene.render ([] (size_t) { return CpuPath::baseline; });
            int most = 0;
            for (const auto& pool : base.pool)
                most = std::max (most, std::stoi (pool.substr (pool.find (' ') + 1)));
            ASSERT_EQ (most, Sparks::capacity) << "the pool fills up";
            for (CpuPath path : vectorPaths())
            {
                const Take vec = scene.render ([path] (size_t) { return path; });
                const std::string what = nameOf (path, scene);
                ASSERT_EQ (vec.pool.size(), base.pool.size());
                for (size_t q = 0; q < base.pool.size(); ++q)
                    ASSERT_EQ (vec.pool[q], base.pool[q]) << what << " run " << q;
                double worst = 0.0, loudest = 0.0;
                for (size_t i = 0; i < base.out.size(); ++i)
                {
                    worst = std::max (worst, (double) std::fabs (vec.out[i] - base.out[i]));
                    loudest = std::max (loudest, (double) std::fabs (base.out[i]));
                }
                EXPECT_GT (loudest, 0.1) << what;
                EXPECT_LT (worst, 1e-6) << what;
            }
        }
}

// On each vector path a spark's samples depend on its position alone: runs
// of one sample, of 128 and of any length in between give the same output,
// bit for bit, with the chain in stretches or not. So does a run now and
// then on another path (the baseline, which keeps no octets for the slots),
// in every run after it while the echo is off.
TEST (SparkPaths, VectorSparksIgnoreWhereRunsBegin)
{
    for (CpuPath path : vectorPaths())
        for (float eko : { 0.0f, 0.7f })
        {
            auto at = [eko] (Scene s)
            {
                s.eko = eko;
                return s;
            };
            // The same strikes at the same samples: a strike every 100..499
            // samples cuts the runs the same way in all three.
            const Scene random = at (Scene::make (5, 24000));
            std::vector<int> strikeAt;
            for (size_t q = 0, i = 0; q < random.runs.size(); i += (size_t) random.runs[q++])
                if (random.strikes[q])
                    strikeAt.push_back ((int) i);
            auto cut = [&] (int length)
            {
                Scene s = random;
                s.runs.clear();
                s.strikes.clear();
                size_t next = 0;
                for (int i = 0; i < 24000;)
                {
                    const bool strike = next < strikeAt.size() && strikeAt[next] == i;
                    next += strike;
                    const int until = next < strikeAt.size() ? strikeAt[next] : 24000;
                    const int n = std::min (length, until - i);
                    s.runs.push_back (n);
                    s.strikes.push_back (strike);
                    i += n;
                }
                return s;
            };
            const auto onPath = [path] (size_t) { return path; };
            const Take whole = cut (maxRun).render (onPath);
            const std::string what = nameOf (path, random);
            EXPECT_EQ (random.render (onPath).out, whole.out) << what;
            EXPECT_EQ (cut (1).render (onPath).out, whole.out) << what;

            if (eko > 0.0f)
                continue;
            const Take mixed = random.render ([path] (size_t q) { return q % 17 == 5 ? CpuPath::baseline : path; });
            ASSERT_EQ (mixed.pool, random.render (onPath).pool) << what;
            for (size_t q = 0, i = 0; q < random.runs.size(); i += 2 * (size_t) random.runs[q++])
                if (q % 17 != 5)
                    ASSERT_TRUE (std::equal (whole.out.begin() + (long) i, whole.out.begin() + (long) i + 2 * random.runs[q],
                                             mixed.out.begin() + (long) i))
                        << what << " run " << q;
        }
}
