#pragma once

// The engine's work per CPU path: the same units (Render.h) instantiated
// over each path's lane type (Lanes.h). The baseline (SSE2, every x86-64)
// computes exactly what the per-sample reference computes; the vector paths
// (AVX2 with FMA, and AVX-512) use eight lanes, multiply-adds and polynomial
// tanh, exp, sin and cos, so they round differently within a small
// tolerance. An engine takes the best path its CPU has when it is made
// (Engine::setCpuPath picks another, for tests and benchmarks).

namespace sm
{

class ModeBank;
struct ModeLayout;
struct RunParts;

enum class CpuPath : int { baseline = 0, avx2 = 1, avx512 = 2 };
constexpr int cpuPaths = 3;

struct Kernels
{
    const char* name;
    void (*build) (ModeBank&, const ModeLayout&);            // a strike's mode gains
    void (*tune) (ModeBank&, float freq, float sampleRate);  // the modes' rotations
    void (*render) (const RunParts&, int n);                 // one run: voices, then the effect chain
};

extern const Kernels baselineKernels;
extern const Kernels avx2Kernels;
extern const Kernels avx512Kernels;

bool cpuSupports (CpuPath);
CpuPath bestCpuPath();
const Kernels& kernelsFor (CpuPath);
const char* cpuPathName (CpuPath);

} // namespace sm
