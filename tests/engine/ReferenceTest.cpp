/*
 * Checks the baseline renderer against the per-sample models in Reference.h, first for single
 * voices and then for the whole effect chain. Each test copies engine state into a reference model
 * and steps the model one sample at a time while the engine renders runs of random length. Both
 * the output samples, compared with memcmp, and the state left behind must match bit for bit.
 * Fixed seeds make every run length and random setting the same on each run.
 */
#include "EngineFixture.h"
#include "Materials.h"
#include "Reference.h"
#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

// The baseline path against the per-sample reference (Reference.h): a
// voice, and the whole effect chain, rendered in runs of any length give
// the same samples and leave the same state, bit for bit.

using namespace sm;
using namespace sm::test;

// Every hammer, with and without the dip and its hiss, plain and gliding:
// a voice rendered in runs of any length through the baseline path gives
// the same samples, bit for bit, as the per-sample reference, up to and
// including the sample on which it falls idle. A hardening gesture lands on
// a run boundary.
TEST (Reference, BaselineVoiceIsTheReference)
{
    // A fixed seed, so the run lengths are the same every time.
    std::mt19937 rng (5);
    VoiceRig rig;
    for (int ham = 0; ham < 4; ++ham)
        for (float hardning : { 0.0f, 0.9f })
            for (float glid : { 0.0f, 0.5f })
            {
                // Hammer 3 is paired with ACKORD; the other hammers are paired with the material
                // of the same index.
                Voice runs = struckVoice (ham == 3 ? Mat::ackord : ham, ham, 57.0f, hardning, glid);
                // Copied before either side renders, so both start from one state.
                reference::Voice single (runs);
                const int total = 3 * 48000;
                std::vector<float> l1 (total), r1 (total), l2 (total), r2 (total);
                for (int i = 0; i < total && single.active; ++i)
                {
                    // harden is called just before sample 20000 is rendered, matching where the
                    // run loop applies it.
                    if (i == 20000)
                        single.harden();
                    single.render (l1[(size_t) i], r1[(size_t) i]);
                }
                for (int pos = 0; pos < total && runs.active();)
                {
                    int n = std::min<int> ((int) (rng() % maxRun) + 1, total - pos);
                    // Runs are cut to end at sample 20000 so that the engine's harden lands
                    // exactly where the reference's does.
                    if (pos < 20000)
                        n = std::min (n, 20000 - pos);
                    if (pos == 20000)
                        runs.harden();
                    rig.render (runs, n, l2.data() + pos, r2.data() + pos);
                    pos += n;
                }
                const std::string what = "hammer " + std::to_string (ham) + " hardning " + std::to_string (hardning)
                                       + " glid " + std::to_string (glid);
                // Both stop on the sample where the voice fell idle, so state and generator must
                // agree as well as the samples. memcmp compares bits, so -0 against 0 also fails.
                EXPECT_EQ (single.active, runs.active()) << what;
                EXPECT_EQ (single.level, runs.level()) << what;
                EXPECT_EQ (single.silentRun, runs.silentRun()) << what;
                EXPECT_EQ (single.rng.x, runs.generator()) << what;
                EXPECT_EQ (std::memcmp (l1.data(), l2.data(), sizeof (float) * l1.size()), 0) << what;
                EXPECT_EQ (std::memcmp (r1.data(), r2.data(), sizeof (float) * r1.size()), 0) << what;
            }
}

namespace
{
bool same (const SparkPing& a, const SparkPing& b)
{
    return a.delay == b.delay && a.length == b.length && a.pos == b.pos && a.pan == b.pan && a.omega == b.omega
        && a.amp == b.amp && a.active == b.active;
}

// Plain == on floats, so a NaN never counts as the same.
bool same (float a, float b) { return a == b; }

template <typename T, size_t N>
bool same (const T (&a)[N], const T (&b)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (! same (a[i], b[i]))
            return false;
    return true;
}

// The differences between two states of the chain's units, by name.
bool same (const reference::FadeOut& a, const reference::FadeOut& b) { return a.left == b.left && a.live == b.live; }

// Names each unit whose state differs, or returns an empty string when all agree. FadeOut is
// compared by left and live only.
std::string differences (const reference::Declick& a, const reference::Declick& b, const reference::Sympathy& s,
                         const reference::Sympathy& t, const reference::Sub& u, const reference::Sub& v,
                         const reference::SparkPool& p, const reference::SparkPool& q, const reference::Echo& e,
                         const reference::Echo& f, const reference::RoomLines& r, const reference::RoomLines& w,
                         const reference::DcBlock& x, const reference::DcBlock& y)
{
    std::string d;
    if (! (a.offL == b.offL && a.offR == b.offR))
        d += " declick";
    if (! (same (s.re, t.re) && same (s.im, t.im) && same (s.fade, t.fade)))
        d += " strings";
    if (! (u.phase == v.phase && u.env == v.env && u.level == v.level && u.freq == v.freq))
        d += " sub";
    if (! (same (p.pings, q.pings) && p.rng.x == q.rng.x && p.activeCount == q.activeCount))
        d += " sparks";
    if (! (e.lineL == f.lineL && e.lineR == f.lineR && e.write == f.write && e.lowL == f.lowL && e.lowR == f.lowR
           && e.slowL == f.slowL && e.slowR == f.slowR && same (e.fade, f.fade)))
        d += " echo";
    for (int k = 0; k < Room::lines; ++k)
        if (! (r.line[k] == w.line[k] && r.pos[k] == w.pos[k] && r.damp[k] == w.damp[k]))
            d += " room " + std::to_string (k);
    if (! (x.inL == y.inL && x.inR == y.inR && x.outL == y.outL && x.outR == y.outR))
        d += " dc";
    return d;
}
} // namespace

// Random runs of 1..256 samples of a dry mix through the chain, with the
// strings, sub, echo and room switched on and off (the strings and echo
// fading out), their levels, the echo's delay, the glow and the volume
// changing, and strikes between runs that retune the strings, retrigger the
// sub, spray sparks and cut voices.
TEST (Reference, BaselineChainIsTheReference)
{
    constexpr float rate = 48000.0f;
    Declick declick;
    Sympathy strings;
    SubBass sub;
    Sparks sparks;
    Hearth hearth;
    DubEcho echo;
    Room room;
    DcBlocker dcBlocker;
    Limiter limiter;
    declick.prepare (rate);
    dcBlocker.prepare (rate);
    strings.prepare (rate);
    sub.prepare (rate);
    sparks.prepare (rate);
    const int echoLength = 3000;   // short, so that the delay wraps often
    int roomLengths[Room::lines];
    int total = 2 * echoLength;
    for (int k = 0; k < Room::lines; ++k)
        total += roomLengths[k] = Room::lineLength (k, rate);
    // One buffer holds both echo lines followed by the room's lines, with eight floats to spare.
    std::vector<float> lines ((size_t) total + 8);
    echo.prepare (lines.data(), lines.data() + echoLength, echoLength, rate);
    room.prepare (lines.data() + 2 * echoLength, roomLengths);
    strings.reset();
    sub.reset();
    sparks.reset();

    auto mix = std::make_unique<VoiceMix>();
    auto scratch = std::make_unique<VoiceScratch>();
    std::vector<float> glow (maxRun + 8), volume (maxRun + 8), subLevels (maxRun + 8), rums (maxRun + 8), outL (maxRun),
        outR (maxRun);
    std::mt19937 g (9);
    auto unit = [&] { return std::uniform_real_distribution<float> (0.0f, 1.0f) (g); };
    // One call in four switches the stage off, which exercises the fades.
    auto onOff = [&] (float level) { return g() % 4 == 0 ? 0.0f : level; };
    float glowAt = 0.5f, phase = 0.0f;
    long heard = 0;

    for (int run = 0; run < 600; ++run)
    {
        // About a third of the runs start with a strike.
        if (g() % 3 == 0)
        {
            const int smith = (int) (g() % 4);
            const float note = 30.0f + 60.0f * unit();
            strings.retune (smith, note, unit());
            if (smith == 0)
                sub.retrigger (note, 0.3f + 0.7f * unit(), unit());
            sparks.spawn (0.3f + 0.7f * unit(), unit(), (int) (g() % 4), unit(), 2.0f * unit() - 1.0f);
            if (g() % 2 == 0)
                declick.add (unit() - 0.5f, 0.2f * unit());
        }
        const int n = (int) (g() % maxRun) + 1;
        const float sympati = onOff (unit()), subLevel = onOff (unit()), eko = onOff (unit()), rum = onOff (unit());
        // Delays run from 16 to echoLength - 3, inside the line.
        const int delay = 16 + (int) (g() % (echoLength - 18));
        const float glowTo = unit(), volumeTo = 0.2f + 1.2f * unit();
        for (int j = 0; j < n; ++j)
        {
            glowAt += (glowTo - glowAt) * 0.01f;
            glow[(size_t) j] = glowAt;
            volume[(size_t) j] = volumeTo;
            // Sub levels fall and room levels rise slightly across the run, while the on/off
            // choices below use only the run's first sample.
            subLevels[(size_t) j] = subLevel * (1.0f - 0.001f * (float) j);
            rums[(size_t) j] = rum * (1.0f + 0.001f * (float) j);
            phase += 0.031f + 0.01f * unit();
            mix->L[j] = 0.6f * std::sin (phase) + 0.2f * (unit() - 0.5f);
            // Every seventh run scales R to peaks of 1.25, past the limiter's 0.9 knee.
            mix->R[j] = 0.5f * std::sin (1.3f * phase) * (run % 7 == 0 ? 2.5f : 1.0f);
        }

        // The reference copies are taken after the strike and before the engine runs, so both
        // begin from the same state.
        reference::Declick refDeclick (declick);
        reference::Sympathy refStrings (strings);
        reference::Sub refSub (sub, rate);
        reference::SparkPool refSparks (sparks);
        reference::Echo refEcho (echo);
        reference::RoomLines refRoom (room);
        reference::DcBlock refDc (dcBlocker);
        // The sub needs more than 0.001, while the room also runs at exactly 0.001.
        const bool subOn = subLevels[0] > 0.001f, roomOn = ! (rums[0] < 0.001f);
        std::vector<float> refL ((size_t) n), refR ((size_t) n);
        for (int j = 0; j < n; ++j)
        {
            // Stage order: declick, strings, sub, sparks, hearth, echo, room and DC block, then
            // volume and the limiter.
            float l = mix->L[j], r = mix->R[j];
            refDeclick.process (l, r);
            float answer;
            if (refStrings.answer (l, r, sympati, answer))
            {
                l += answer;
                r += answer;
            }
            refSub.process (l, r, subOn, subLevels[(size_t) j]);
            refSparks.process (l, r);
            l = reference::hearth (l, glow[(size_t) j]);
            r = reference::hearth (r, glow[(size_t) j]);
            refEcho.process (l, r, eko, delay);
            refRoom.process (l, r, roomOn, rums[(size_t) j]);
            refDc.process (l, r);
            refL[(size_t) j] = reference::limit (l * volume[(size_t) j]);
            refR[(size_t) j] = reference::limit (r * volume[(size_t) j]);
        }

        const RunParts parts { nullptr, 0, *mix, *scratch, declick, strings, sympati, sub, subLevels.data(), sparks, hearth,
                               glow.data(), echo, eko, delay, room, rums.data(), &dcBlocker, limiter, volume.data(),
                               outL.data(), outR.data() };
        sparks.plan (n, *mix, false);
        renderEffects<Narrow> (parts, n);
        heard += std::count_if (outL.begin(), outL.begin() + n, [] (float v) { return v != 0.0f; });

        const std::string where = "run " + std::to_string (run);
        ASSERT_EQ (std::memcmp (outL.data(), refL.data(), sizeof (float) * (size_t) n), 0) << where;
        ASSERT_EQ (std::memcmp (outR.data(), refR.data(), sizeof (float) * (size_t) n), 0) << where;
        // The engine's state after the run is turned into reference models again and compared with
        // the stepped ones, naming any unit that drifted.
        ASSERT_EQ (differences (reference::Declick (declick), refDeclick, reference::Sympathy (strings), refStrings,
                                reference::Sub (sub, rate), refSub, reference::SparkPool (sparks), refSparks,
                                reference::Echo (echo), refEcho, reference::RoomLines (room), refRoom,
                                reference::DcBlock (dcBlocker), refDc),
                   "")
            << where;
    }
    // More than 1000 nonzero samples in all, so silence on both sides cannot pass.
    EXPECT_GT (heard, 1000);
}
