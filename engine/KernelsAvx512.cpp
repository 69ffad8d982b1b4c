// The AVX-512 path: the AVX2 path's kernels compiled for AVX-512, where
// thirty-two vector registers hold a whole voice and voices whose modes
// fill whole groups of sixteen run sixteen lanes at a time.
#define FERRIK_MIX_LANES 16
#include "VectorKernels.h"

namespace sm
{
const Kernels avx512Kernels = {
    "AVX-512", true, clearMix, finishMix, excite, modes, sympathy, sub, sparks, hearth, echo, room, output,
};
} // namespace sm
