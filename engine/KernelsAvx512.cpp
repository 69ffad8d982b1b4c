// The AVX-512 path: the AVX2 path's kernels compiled for AVX-512, where
// thirty-two vector registers hold a whole voice. (Sixteen modes per group
// measured no faster on a CPU that splits 512-bit operations in two, and
// wastes lanes on voices of up to 24 modes.)
#include "VectorKernels.h"

namespace sm
{
const Kernels avx512Kernels = {
    "AVX-512", clearMix, finishMix, excite, modes, sympathy, sub, sparks, hearth, echo, room, output,
};
} // namespace sm
