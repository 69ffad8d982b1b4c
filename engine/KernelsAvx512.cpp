// The AVX-512 path: the same eight-lane kernels as AVX2, compiled for
// AVX-512 (thirty-two vector registers hold a whole voice), chosen at prepare.
#include "VectorKernels.h"

namespace sm
{
const Kernels avx512Kernels = {
    "AVX-512", clearMix, finishMix, excite, modes, sympathy, sub, sparks, hearth, echo, room, output,
};
} // namespace sm
