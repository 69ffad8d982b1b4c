#pragma once

#include "Xorshift.h"

#include <cstdint>

// The voices' sum over one run of the engine (see Render.h): the baseline
// adds every voice straight into L and R, sample by sample in voice order;
// the wide paths keep eight lanes per sample (lanesL, lanesR) and fold them
// into L and R once all voices are in.

namespace sm
{

constexpr int maxRun = 256;
constexpr int maxLanes = 8;
constexpr int maxSparks = 64;
constexpr int maxVoicesAtOnce = 2;   // voices one mode loop renders together (a lane type's voicesAtOnce)

struct VoiceMix
{
    alignas (64) float L[maxRun + 8];   // eight more, so vectors may read past a run's end
    alignas (64) float R[maxRun + 8];
    alignas (64) float lanesL[maxRun * maxLanes];
    alignas (64) float lanesR[maxRun * maxLanes];
    alignas (64) float energy[maxVoicesAtOnce][maxRun * maxLanes];   // the mode energy per sample, in lanes, of the voices rendering

    // The draws the sparks take in this run, in order, made ahead by the
    // wide paths' mode loops, one per sample, while the modes keep the
    // floating-point units busy (a chain of draws alone waits on every
    // shift); the spark stage makes the rest. Each is the generator's 24
    // bits, so that making it takes no floating-point unit at all.
    Xorshift sparkRng;   // the generator after sparkDrawsMade draws
    int sparkDrawsWanted = 0;
    int sparkDrawsMade = 0;
    alignas (64) std::int32_t sparkDraws[maxSparks * maxRun];   // at most every spark on every sample
};

// The sparks' draws made ahead, carried through a mode loop.
struct SparkDraws
{
    Xorshift rng;
    int made, wanted;
    std::int32_t* out;

    __attribute__ ((always_inline)) explicit SparkDraws (VoiceMix& mix)
        : rng (mix.sparkRng), made (mix.sparkDrawsMade), wanted (mix.sparkDrawsWanted), out (mix.sparkDraws) {}

    __attribute__ ((always_inline)) void step()
    {
        if (made < wanted)
            out[made++] = rng.bits24();
    }

    __attribute__ ((always_inline)) void store (VoiceMix& mix) const
    {
        mix.sparkRng = rng;
        mix.sparkDrawsMade = made;
    }
};

} // namespace sm
