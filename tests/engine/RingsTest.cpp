#include "Rings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sm;
using namespace sm::rings;

namespace
{
SeqPatch ringPatch (int steps, int hits, int rotation = 0)
{
    SeqPatch p;
    p.kaos = 0.0f;
    p.hammare = 0.5f;
    p.rings[0].steg = steps;
    p.rings[0].slag = hits;
    p.rings[0].vrid = rotation;
    return p;
}

std::vector<int> hitSteps (const SeqPatch& p, int smith = 0)
{
    std::vector<int> steps;
    for (int s = 0; s < p.rings[smith].steg; ++s)
        if (info (smith, s, 0, p).hit)
            steps.push_back (s);
    return steps;
}
} // namespace

TEST (Rings, HashMatchesKnownValues)
{
    EXPECT_EQ (rnd (0, 0, 0, 0), 4893974.0f / 16777216.0f);
    EXPECT_EQ (rnd (1, 2, 3, 4), 15981669.0f / 16777216.0f);
    EXPECT_EQ (rnd (2026, 0, 0, 1), 8652038.0f / 16777216.0f);
}

TEST (Rings, EuclideanPatternsWithRotation)
{
    struct Case { int n, k, rot; std::vector<int> hits; };
    const Case cases[] = {
        { 16, 5, 0, { 0, 4, 7, 10, 13 } },
        { 8, 3, 0, { 0, 3, 6 } },
        { 8, 3, 1, { 1, 4, 7 } },
        { 5, 5, 0, { 0, 1, 2, 3, 4 } },
        { 16, 0, 0, {} },
        { 1, 1, 0, { 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hitSteps (ringPatch (c.n, c.k, c.rot)), c.hits) << c.n << "/" << c.k << " rot " << c.rot;
}

TEST (Rings, HammerMacroAddsOrRemovesHitsInSinglePrecision)
{
    struct Case { int n, hits; float hammer; size_t count; };
    const Case cases[] = {
        { 16, 4, 1.0f, 7 }, { 16, 4, 0.0f, 1 }, { 5, 2, 1.0f, 3 }, // 0.9375 rounds to 1
        { 16, 0, 1.0f, 3 }, { 16, 2, 0.0f, 0 }, { 16, 15, 1.0f, 16 }, { 16, 4, 0.5f, 4 },
    };
    for (const auto& c : cases)
    {
        auto p = ringPatch (c.n, c.hits);
        p.hammare = c.hammer;
        EXPECT_EQ (hitSteps (p).size(), c.count) << c.n << "/" << c.hits << " hammer " << c.hammer;
    }
    EXPECT_EQ (effectiveHits (5, 2, 1.0f), 3);
    EXPECT_EQ (effectiveHits (16, 0, 0.0f), -3);
}

TEST (Rings, HitIndexAndLoopSlot)
{
    auto p = ringPatch (8, 3);
    p.rings[0].toner = 3;
    const auto at22 = info (0, 22, 0, p);
    EXPECT_TRUE (at22.hit);
    EXPECT_EQ (at22.loopPos, 2); // w = 2 * 3 + 2 = 8
    EXPECT_FALSE (info (0, 21, 0, p).hit);

    p.rings[0].toner = 16;
    EXPECT_EQ (info (0, 22, 0, p).loopPos, 8);
    EXPECT_EQ (info (0, 3, 0, p).loopPos, 1);

    // A negative step wraps its place but counts no hits before it.
    const auto negative = info (0, -2, 0, p);
    EXPECT_TRUE (negative.hit); // pos 6
    EXPECT_EQ (negative.loopPos, 0);

    p.rings[0].toner = 1;
    EXPECT_EQ (info (0, 22, 0, p).loopPos, 0);
}

TEST (Rings, DegreeFavoursRootAndFifth)
{
    struct Case { float r; int range, scale, degree; };
    const Case cases[] = {
        { 0.27f, 7, 0, 0 }, { 0.30f, 7, 0, 4 },   // Moll: the fifth sits at position 4
        { 0.30f, 4, 0, 0 },                        // ... but only when the range reaches past it
        { 0.30f, 2, 5, 1 },                        // Kvinter: the fifth is position 1
        { 0.30f, 5, 6, 0 },                        // Oktaver has no fifth: the band yields the root
        { 0.42f, 7, 0, 0 }, { 0.99f, 7, 0, 6 }, { 0.71f, 7, 0, 3 },
        { 0.99f, 1, 0, 0 }, { 0.99f, 0, 0, 0 },    // R = 1 (and a range below 1) always gives the root
        { 0.9999f, 14, 8, 13 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (degreeOf (c.r, c.range, c.scale), c.degree) << c.r << " R " << c.range << " scale " << c.scale;
}

TEST (Rings, DejaVuAndHardeningKeepTheMelody)
{
    SeqPatch p;
    p.rings[0].omf = 14;
    auto melody = [&p] (long period) {
        std::vector<int> d;
        for (int slot = 0; slot < 16; ++slot)
            d.push_back (degree (0, slot, period, p));
        return d;
    };

    p.dejavu = 1.0f;
    EXPECT_EQ (melody (0), melody (7));
    p.dejavu = 0.0f;
    p.harda = true;
    EXPECT_EQ (melody (0), melody (7));
    EXPECT_EQ (melody (3), melody (0));
    p.harda = false;
    EXPECT_NE (melody (0), melody (1));
    EXPECT_NE (melody (1), melody (2));
}

TEST (Rings, TeamMatesAlternateAndAnOffMateDoesNotCount)
{
    SeqPatch p;
    p.kaos = 0.0f;
    for (auto& r : p.rings)
    {
        r.steg = 16;
        r.slag = 16;
        r.lag = 0;
    }
    p.rings[1].lag = 1;
    p.rings[2].lag = 1;
    for (int step = 1; step < 16; ++step)
    {
        EXPECT_EQ (info (1, step, 0, p).plays, step % 2 == 0) << step;
        EXPECT_EQ (info (2, step, 0, p).plays, step % 2 == 1) << step;
        EXPECT_TRUE (info (0, step, 0, p).plays);
    }
    p.rings[1].on = false;
    for (int step = 0; step < 16; ++step)
        EXPECT_TRUE (info (2, step, 0, p).plays) << step;
    // Asked about itself, the switched-off smith stands first in a team of one.
    EXPECT_TRUE (info (1, 3, 0, p).plays);
}

TEST (Rings, ChaosSparesTheFirstHitAndHardeningSilencesIt)
{
    auto p = ringPatch (16, 16, 3);
    p.kaos = 1.0f;
    int dropped = 0, lifted = 0, total = 0;
    for (long period = 0; period < 200; ++period)
        for (int step = 0; step < 16; ++step)
        {
            const auto r = info (0, step, period, p);
            ASSERT_TRUE (r.hit);
            if (step == 3)
                EXPECT_TRUE (r.plays) << "period " << period;
            dropped += r.plays ? 0 : 1;
            lifted += r.octaveUp ? 1 : 0;
            ++total;
        }
    EXPECT_NEAR (dropped / (double) total, 0.28 * 15 / 16, 0.03);
    EXPECT_NEAR (lifted / (double) total, 0.18, 0.03);

    p.harda = true;
    for (long period = 0; period < 50; ++period)
        for (int step = 0; step < 16; ++step)
        {
            const auto r = info (0, step, period, p);
            EXPECT_TRUE (r.plays);
            EXPECT_FALSE (r.octaveUp);
        }
}

TEST (Rings, VelocityStaysInRangeAndAccentsTheRingsOwnFirstStep)
{
    for (float kaos : { 0.0f, 0.5f, 1.0f })
    {
        auto p = ringPatch (16, 16, 5);
        p.kaos = kaos;
        for (long step = 0; step < 640; ++step)
        {
            const float v = info (0, step, step / 16, p).velocity;
            EXPECT_GE (v, 0.45f);
            EXPECT_LE (v, 1.0f);
            if (kaos == 0.0f)
            {
                const float base = step % 16 == 0 ? 1.0f : 0.82f;
                EXPECT_NEAR (v, base, 0.06f + 1e-6f) << step;
            }
        }
    }
}

TEST (Rings, StepClock)
{
    struct Case { double beat, perStep; int ettan; long step, period; };
    const Case cases[] = {
        { 8.0, 0.25, 2, 0, 1 },
        { 16.0, 0.25, 0, 64, 1 },
        { 15.99, 0.25, 0, 63, 0 },
        { 0.9, 0.5, 4, 1, 0 },
        { 0.75, 0.25, 4, 3, 0 },
        { 4.0 - 1e-10, 0.125, 1, 0, 1 },   // a hair before the bar line counts as on it
        { 4.0, 0.5, 1, 0, 1 }, { 7.9, 0.5, 1, 7, 1 },
        { 5.0 / 6.0, 1.0 / 6.0, 4, 5, 0 },
    };
    for (const auto& c : cases)
    {
        const auto [step, period] = stepClock (c.beat, c.perStep, c.ettan);
        EXPECT_EQ (step, c.step) << "beat " << c.beat;
        EXPECT_EQ (period, c.period) << "beat " << c.beat;
    }
}

TEST (Rings, HitNoteWalksTheScaleLadder)
{
    SeqPatch p;
    p.skala = 0;  // Moll
    p.grund = 5;  // F
    struct Case { int smith, okt, degree; bool up; int note; };
    const Case cases[] = {
        { 0, 0, 0, false, 41 }, { 0, 0, 4, false, 48 }, { 0, 0, 7, false, 53 },
        { 0, 0, -1, false, 39 }, { 0, 0, -8, false, 27 }, { 1, 1, 2, true, 92 }, { 3, -2, 0, false, 41 },
    };
    for (const auto& c : cases)
    {
        p.rings[c.smith].okt = c.okt;
        StepInfo s;
        s.degree = c.degree;
        s.octaveUp = c.up;
        EXPECT_EQ (hitNote (c.smith, s, p), c.note) << "degree " << c.degree;
    }
}
