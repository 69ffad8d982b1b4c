#pragma once

// The engine renders in runs: stretches of samples between two events (a MIDI
// note, a ring step, a queued strike), at most maxRun long. Inside a run
// nothing can start, stop or retune a voice except what the voice itself
// decides sample by sample, so each voice renders the whole run with its
// mode state held in registers, and then each effect runs over the run in
// chain order. The per-sample order of every voice and every effect is kept.
//
// The inner loops come in one table per CPU path: the baseline (SSE2, every
// x86-64) computes exactly what the per-sample code computes; the vector
// paths (AVX2 with FMA, and AVX-512) use eight lanes, fused multiply-adds
// and polynomial tanh, exp, sin and cos, so they round differently within a
// small tolerance. An engine takes the best path its CPU has when it is
// made (Engine::setCpuPath picks another, for tests and benchmarks).

#include "Room.h"
#include "Sparks.h"

#include <cstdint>

namespace sm
{

struct Voice;
class Sympathy;
class SubBass;
class Sparks;
class Hearth;
class DubEcho;

constexpr int maxRun = 256;

enum class CpuPath : int { baseline = 0, avx2 = 1, avx512 = 2 };
constexpr int cpuPaths = 3;

// Sums of the voices over one run. The baseline adds every voice straight
// into L and R; the vector paths keep eight lanes per sample (lanesL,
// lanesR) and fold them into L and R once all voices are in.
constexpr int maxLanes = 8;

// A spark's sine, cosine and envelope at the eight positions of one of its
// octets, which the vector paths' spark stage keeps per slot from one run
// to the next (VectorSparks.h); step turns them into the next octet's.
struct SparkOctet
{
    alignas (32) float sine[8];
    alignas (32) float cosine[8];
    alignas (32) float env[8];
    float stepSine = 0.0f, stepCosine = 0.0f, stepEnv = 0.0f;
    float omega = 0.0f;   // the spark they belong to
    int length = -1;      // (none yet)
    int octet = 0;
};

// The vector paths' scratch for one stretch of the effect chain and of the
// spark stage (VectorEffects.h, VectorSparks.h). It lives in the engine's
// VoiceMix, not on the audio thread's stack, of which it would take some
// 37 KB: a host's audio thread may have a small stack.
struct ChainScratch
{
    static constexpr int sparkPad = 8;   // cells either side of a spark stretch (and one more octet)

    alignas (32) float sums[8 * (maxRun + 8)];
    alignas (32) float band[2 * maxRun + 16];
    alignas (32) float spareL[maxRun + 8];
    alignas (32) float spareR[maxRun + 8];
    alignas (32) float spare[Room::lines][maxRun + 8];
    alignas (32) float spareWriteL[maxRun + 8];
    alignas (32) float spareWriteR[maxRun + 8];
    alignas (32) float m[Room::lines][maxRun + 8];
    alignas (32) float d[Room::lines][maxRun + 8];
    alignas (32) float env[maxRun + 8];
    alignas (32) double phase[maxRun + 8];
    alignas (32) float drive[maxRun + 8];
    alignas (32) float taps[2 * maxRun + 16];
    alignas (32) int sparkNext[maxRun + 3 * sparkPad];
    alignas (32) float sparkSumL[maxRun + 3 * sparkPad];
    alignas (32) float sparkSumR[maxRun + 3 * sparkPad];
};

struct VoiceMix
{
    alignas (64) float L[maxRun + 8];   // eight more, so vectors may read past a run's end
    alignas (64) float R[maxRun + 8];
    alignas (64) float lanesL[maxRun * maxLanes];
    alignas (64) float lanesR[maxRun * maxLanes];
    alignas (64) float energy[maxRun * maxLanes];   // per-sample mode energy, in lanes

    // The draws the sparks take in this run, in order, made ahead by the
    // vector mode kernels, one per sample, while the modes keep the floating
    // point units busy (a chain of draws alone waits on every shift). Each
    // is the generator's 24 bits r (the uniform r / 2^24), kept as an integer
    // so that making it takes no floating-point unit at all.
    std::uint32_t sparkRng = 0;              // the generator after sparkDrawsMade draws
    int sparkDrawsWanted = 0;
    int sparkDrawsMade = 0;
    alignas (64) std::int32_t sparkDraws[64 * maxRun];   // at most every one of 64 sparks on every sample

    // The vector paths' spark stage: the sparks that sound in this run, as
    // Sparks::planRun lists them before the voices, and per slot the octet a
    // spark reached.
    SparkRun sparkRun;
    SparkOctet sparkOctets[Sparks::capacity];

    ChainScratch chain;
};

// One stretch of a voice in which its coefficients and damping stay fixed.
struct ModeRun
{
    int n = 0;
    int offset = 0;                 // first sample of the stretch inside the run
    const float* x = nullptr;       // excitation per sample, or null when silent
    const float* hissL = nullptr;   // dip hiss per sample, or null
    const float* hissR = nullptr;
    int quietFrom = 0;              // first sample whose hammer, hold and hiss are over
    // Kernels that draw the hammer's noise themselves take x only up to
    // drawFrom; from there the excitation is x = shape + noise * noiseGain
    // with the noise drawn from the voice's generator sample by sample, in
    // units of 2^-23 (noiseGain is 2^-23 times the gain of the voice's noise).
    int drawFrom = 0;
    const float* shape = nullptr;
    const float* noiseGain = nullptr;
};

// The hammer's excitation over a stretch: noise holds, for its first
// drawFrom samples, the hammer's noise (2u - 1 for the hard hammer, the
// filtered noise for the spark and bellows hammers); the excitation goes to
// x for those samples and, split in shape and noiseGain, for all of them.
struct ExciteRun
{
    int n = 0;
    int pos = 0;                    // excPos at the first sample
    int drawFrom = 0;
    const float* noise = nullptr;
    float* x = nullptr;
    float* shape = nullptr;
    float* noiseGain = nullptr;
};

// What decides the gains of a voice's modes [0, count) when it is struck:
// per mode the ratio of its row (or partial), its weight, its pan offset
// and the exponent of its decay per sample; per voice the brightness tilt,
// where the hammer lands (spread) and the pan. Gives each mode's input
// gain, its left and right gains and its radius (e to the exponent).
struct ModeGainRun
{
    int count = 0;
    const float* rowRatio = nullptr;
    const float* weight = nullptr;
    const float* panOffset = nullptr;
    const float* decay = nullptr;
    float* radius = nullptr;
    float tilt = 0.0f;
    float spread = 0.0f;
    float pan = 0.0f;
    float* inGain = nullptr;
    float* gainL = nullptr;
    float* gainR = nullptr;
};

// The effect chain over one run, after the voices: strings (when sympati
// is above 0.001), sub, sparks, hearth, echo, room, then volume and limiter
// into the output; glow and volume hold the smoothed values per sample.
struct EffectRun
{
    Sympathy& sympathy;
    float sympati;
    SubBass& sub;
    float subLevel;
    Sparks& sparks;
    Hearth& hearth;
    const float* glow;
    DubEcho& echo;
    float eko;
    int echoDelay;
    Room& room;
    float rum;
    const float* volume;
    float* outL;
    float* outR;
};

struct Kernels
{
    const char* name;
    bool drawsAhead;   // the mode kernels draw the hammer's noise and the sparks' draws
    void (*clearMix) (VoiceMix&, int n);
    void (*finishMix) (VoiceMix&, int n);
    void (*excite) (const Voice&, const ExciteRun&);
    void (*modeGains) (const ModeGainRun&);
    void (*modeCoefficients) (Voice&);   // cosR and sinR from freq, ratio and radius
    void (*modes) (Voice&, const ModeRun&, VoiceMix&);
    void (*effects) (const EffectRun&, VoiceMix&, int n);   // on mix.L and mix.R
};

extern const Kernels baselineKernels;
extern const Kernels avx2Kernels;
extern const Kernels avx512Kernels;

bool cpuSupports (CpuPath);
CpuPath bestCpuPath();
const Kernels& kernelsFor (CpuPath);
const char* cpuPathName (CpuPath);

} // namespace sm
