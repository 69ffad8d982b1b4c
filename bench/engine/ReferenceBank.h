#pragma once

// The reference for the engine's heaviest load: a bare bank of 32 voices x
// 28 modes that does the per-mode update of a voice and nothing else
//   y = cosR im + sinR re;  re = (cosR re - sinR im + inGain x) damp;
//   im = y damp;  left += gainL y;  right += gainR y;  E += |y|
// with the modes in structure-of-arrays, as many lanes as a vector holds,
// and each voice's state in registers over a run of samples; the fastest
// takes two voices at a time, so that their chains of dependent operations
// overlap (one voice alone waits on its own latency). Every voice
// leaves its left and right sums in lanes per sample (added up once for the
// whole bank) and its energy per sample. The bench compiles it once per
// instruction set and takes the fastest the CPU runs.

#include "Kernels.h"

namespace sm::bench
{

constexpr int refVoices = 32;
constexpr int refModes = 28;
constexpr int refRun = 128;

struct alignas (64) RefVoice
{
    float cosR[32], sinR[32], inGain[32], gainL[32], gainR[32], re[32], im[32];
    float damp;
};

struct RefOut
{
    alignas (64) float lanesL[refRun * 16];
    alignas (64) float lanesR[refRun * 16];
    alignas (64) float energy[refRun * 16];
};

struct RefKernel
{
    const char* name;
    CpuPath path;   // the instruction set it needs
    // Renders n <= refRun samples of every voice; x is the excitation per
    // sample, or null when there is none.
    void (*run) (RefVoice* voices, int count, const float* x, int n, RefOut& out);
};

extern const RefKernel refSse2, refAvx2, refAvx512x8, refAvx512x16, refAvx512x16Held, refAvx512x16Pairs;

} // namespace sm::bench
