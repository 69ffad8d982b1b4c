// The AVX-512 path: the AVX2 path's kernels compiled for AVX-512, where
// thirty-two vector registers hold a whole voice. (Groups of sixteen modes
// measured slower on a CPU that splits 512-bit operations in two.)
#include "VectorEffects.h"
#include "VectorVoice.h"

namespace sm
{
const Kernels avx512Kernels = { "AVX-512", true, clearMix, finishMix, excite, modeGains, modeCoefficients, modes, effects };
} // namespace sm
