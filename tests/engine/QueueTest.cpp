/*
 * Pins down the strike queue that hitRing fills and render drains. A direct strike queues bounces
 * whose number follows studs. It also queues one chained strike on the next smith when kedja is
 * above 0.001 and that smith is on. Queued strikes fire on their due sample as render advances the
 * clock, and they queue nothing themselves. Each test starts from a fresh engine and a quiet
 * patch, and reads the queue through pendingSize and pendingAt.
 */
#include "EngineFixture.h"
#include "Rings.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sm;
using namespace sm::test;

namespace
{
// Copies the queue out by index and sorts it by due sample so that tests read strikes in time
// order. std::sort is not stable, so entries that share a due sample come in no fixed order.
std::vector<PendingHit> queued (const Engine& e)
{
    std::vector<PendingHit> q;
    for (int i = 0; i < e.pendingSize(); ++i)
        q.push_back (e.pendingAt (i));
    std::sort (q.begin(), q.end(), [] (auto& a, auto& b) { return a.due < b.due; });
    return q;
}
} // namespace

TEST (EngineQueue, BouncesComeEverFasterAndSofter)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.rings[0].studs = 1.0f;
    render (*e, p, 100);   // the clock stands at 100
    e->hitRing (0, 57.0f, 1.0f, 3, p, 6000.0f, true);

    const auto q = queued (*e);
    // These are offsets from the clock of 100. Each gap is 0.62 of the one before: 3000, then
    // 1860, 1153, 715 and 443 after rounding. Each velocity is 0.62 times the last, so 0.62 to the
    // fifth power is 0.0916.
    const std::int64_t due[] = { 3000, 4860, 6013, 6728, 7171 };
    const float velocity[] = { 0.62f, 0.3844f, 0.2383f, 0.1478f, 0.0916f };
    ASSERT_EQ (q.size(), 5u);
    for (size_t j = 0; j < 5; ++j)
    {
        EXPECT_EQ (q[j].due, 100 + due[j]);
        EXPECT_NEAR (q[j].velocity, velocity[j], 1e-4f);
        EXPECT_EQ (q[j].smith, 0);
        EXPECT_EQ (q[j].note, 57.0f);
        EXPECT_EQ (q[j].stepSamples, 6000.0f);
    }

    // They fire on their sample, with the transport stopped, and queue nothing further.
    render (*e, p, 3000);
    // The count of 1 is the direct strike. The first bounce is due at 3100, just past the 3000
    // samples rendered from 100, so it fires in the next single sample.
    EXPECT_EQ (e->hitCount[0].load(), 1);
    render (*e, p, 1);
    EXPECT_EQ (e->hitCount[0].load(), 2);
    // Samples 3101 to 7271 take in the last bounce at 100 + 7171, leaving the strike plus five
    // bounces.
    render (*e, p, 4171);
    EXPECT_EQ (e->hitCount[0].load(), 6);
    EXPECT_EQ (e->pendingSize(), 0);
    EXPECT_EQ (e->lastLoopPos[0].load(), 3) << "queued strikes keep the slot of the ring hit";
}

TEST (EngineQueue, BounceCountFollowsStuds)
{
    // The table fits five times studs, rounded half up: 0.1 gives 0.5 and one bounce, 0.09 gives
    // 0.45 and none, and 0.5 gives 2.5 and three.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 0.09f, 0 }, { 0.1f, 1 }, { 0.5f, 3 }, { 0.75f, 4 }, { 1.0f, 5 } };
    for (auto [studs, count] : cases)
    {
        auto e = makeEngine();
        SeqPatch p = quietPatch();
        p.rings[0].studs = studs;
        e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, true);
        EXPECT_EQ (e->pendingSize(), count) << "studs " << studs;
        e->hitRing (0, 60.0f, 1.0f, -1, p, 6000.0f, false);
        EXPECT_EQ (e->pendingSize(), count) << "a queued strike queues nothing";
    }
}

TEST (EngineQueue, HoldsAtMost128Entries)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.rings[0].studs = 1.0f;
    p.rings[0].kedja = 1.0f;
    p.rings[1].on = true;
    // Each strike queues five bounces plus one chain to smith 1, so 21 strikes fill 126 of the 128
    // places.
    for (int i = 0; i < 21; ++i)
        e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, true);   // 6 entries each
    EXPECT_EQ (e->pendingSize(), 126);
    // The 22nd strike's bounces take the last two places, so its chain is dropped.
    e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, true);
    EXPECT_EQ (e->pendingSize(), 128);
    const auto q = queued (*e);
    EXPECT_EQ (std::count_if (q.begin(), q.end(), [] (auto& h) { return h.smith == 1; }), 21)
        << "the last strike's chain found the queue full";
}

TEST (EngineQueue, ChainGoesToTheNextSmithOnItsLastSlot)
{
    for (int s = 0; s < 4; ++s)
    {
        auto e = makeEngine();
        SeqPatch p = quietPatch();
        p.harda = true;
        for (auto& r : p.rings)
            r.on = true;
        p.rings[s].kedja = 1.0f;
        p.rings[s].studs = 1.0f;
        const int next = (s + 1) % 4;
        p.rings[next].studs = 1.0f;
        p.rings[next].kedja = 1.0f;
        p.rings[next].okt = 1;

        // Five bounces and one chain make six entries. The chain is due one step (6000 samples)
        // later, at 0.9 of the striking velocity.
        e->hitRing (s, 60.0f, 0.8f, 0, p, 6000.0f, true);
        auto q = queued (*e);
        ASSERT_EQ (q.size(), 6u);
        const auto chain = std::find_if (q.begin(), q.end(), [&] (auto& h) { return h.smith == next; });
        ASSERT_NE (chain, q.end()) << "smith " << s;
        EXPECT_EQ (chain->due, 6000);
        EXPECT_FLOAT_EQ (chain->velocity, 0.8f * 0.9f);
        // The next smith's loop slot 0 (it has not played yet), as in period 0.
        const auto info = rings::info (next, 0, 0, p);
        ASSERT_TRUE (info.hit && info.loopPos == 0);
        EXPECT_EQ (chain->note, (float) rings::hitNote (next, info, p));

        // By sample 7200 the chain at 6000 has fired. The smith's own six hits are the strike and
        // its five bounces.
        render (*e, p, 7200);
        EXPECT_EQ (e->hitCount[s].load(), 6);
        EXPECT_EQ (e->hitCount[next].load(), 1) << "the chained strike fired";
        EXPECT_EQ (e->pendingSize(), 0) << "a chained strike bounces and chains no further";
    }
}

TEST (EngineQueue, ChainNeverReachesASmithThatIsOff)
{
    auto e = makeEngine();
    SeqPatch p = quietPatch();
    p.rings[0].kedja = 1.0f;
    e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, true);
    EXPECT_EQ (e->pendingSize(), 0) << "smith 2 is off";

    // At exactly 0.001 no chain is queued, even with ring 1 on.
    p.rings[0].kedja = 0.001f;
    p.rings[1].on = true;
    e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, true);
    EXPECT_EQ (e->pendingSize(), 0) << "kedja must exceed 0.001";

    p.rings[0].kedja = 1.0f;
    e->hitRing (0, 60.0f, 1.0f, 0, p, 6000.0f, true);
    ASSERT_EQ (e->pendingSize(), 1);
    p.rings[1].on = false;   // switched off before the chained hit is due
    render (*e, p, 7000);
    EXPECT_EQ (e->pendingSize(), 0);
    EXPECT_EQ (e->hitCount[1].load(), 0);
}
