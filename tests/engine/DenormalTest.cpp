#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <xmmintrin.h>

using namespace sm;
using namespace sm::test;

// A caller without flush-to-zero: after a strike the strings ring down for
// 80 s, past where their states would sink into denormal numbers (about a
// minute) and stall there. Inside process they flush to zero instead, and the
// caller gets its own control word back after every block, on every path.
TEST (Denormals, ProcessFlushesThemAndRestoresTheCallersControlWord)
{
    const unsigned saved = _mm_getcsr();
    _mm_setcsr (saved & ~0x8040u);   // neither flush-to-zero nor denormals-are-zero
    const unsigned caller = _mm_getcsr() & ~0x3fu;   // the control bits

    for (int path = 0; path < cpuPaths; ++path)
    {
        if (! cpuSupports ((CpuPath) path))
            continue;
        auto e = makeEngine();
        e->setCpuPath ((CpuPath) path);
        SeqPatch p = quietPatch();
        p.sympati = 1.0f;
        p.rings[0].klang = 1.0f;   // the longest strings: 5 s to fall by 60 dB
        e->hitRing (0, 45.0f, 1.0f, 0, p, 6000.0f, false);
        std::vector<float> l (4096), r (4096);
        bool restored = true;
        for (long done = 0; done < 80L * 48000; done += 4096)
        {
            e->process (p, 120.0, 0.0, false, l.data(), r.data(), 4096, nullptr, 0);
            restored = restored && (_mm_getcsr() & ~0x3fu) == caller;   // the status flags may differ
        }
        EXPECT_TRUE (restored) << cpuPathName ((CpuPath) path);
        int denormal = 0;
        const Sympathy& strings = e->sympathyBank();
        for (int i = 0; i < 16; ++i)
            for (float v : { strings.re (i), strings.im (i) })
                denormal += std::fpclassify (v) == FP_SUBNORMAL;
        EXPECT_EQ (denormal, 0) << cpuPathName ((CpuPath) path);
    }
    _mm_setcsr (saved);
}
