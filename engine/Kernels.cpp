// The baseline path (SSE2, exactly the per-sample arithmetic), and the
// choice of path by what the CPU has.
#include "Kernels.h"

#include "Lanes.h"
#include "Render.h"

#include <initializer_list>

namespace sm
{

// Built on the four-lane Narrow type, so it runs on every x86-64 CPU.
const Kernels baselineKernels = kernelsOf<Narrow> ("baseline (SSE2)");

bool cpuSupports (CpuPath path)
{
    // Fills the CPU feature data that the __builtin_cpu_supports checks below read.
    __builtin_cpu_init();
    switch (path)
    {
        case CpuPath::baseline: return true;
        case CpuPath::avx2: return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        case CpuPath::avx512:
            // AVX-512 counts only where AVX2 and FMA are present too, because its kernels are the
            // AVX2 path's kernels compiled wider.
            return cpuSupports (CpuPath::avx2) && __builtin_cpu_supports ("avx512f")
                && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512dq");
    }
    return false;
}

CpuPath bestCpuPath()
{
    // Tried widest first, so the first supported path wins and baseline is the fallback.
    for (auto path : { CpuPath::avx512, CpuPath::avx2 })
        if (cpuSupports (path))
            return path;
    return CpuPath::baseline;
}

const Kernels& kernelsFor (CpuPath path)
{
    switch (path)
    {
        case CpuPath::avx2: return avx2Kernels;
        case CpuPath::avx512: return avx512Kernels;
        default: return baselineKernels;
    }
}

const char* cpuPathName (CpuPath path) { return kernelsFor (path).name; }

} // namespace sm
