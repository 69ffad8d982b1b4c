// The AVX2 + FMA path (compiled with -mavx2 -mfma, chosen at prepare).
#include "VectorKernels.h"

namespace sm
{
const Kernels avx2Kernels = {
    "AVX2 + FMA", true, clearMix, finishMix, excite, modes, sympathy, sub, sparks, hearth, echo, room, output,
};
} // namespace sm
