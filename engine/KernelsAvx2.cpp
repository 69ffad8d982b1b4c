// The AVX2 + FMA path (compiled with -mavx2 -mfma, chosen at prepare).
#include "VectorEffects.h"
#include "VectorVoice.h"

namespace sm
{
const Kernels avx2Kernels = { "AVX2 + FMA", true, clearMix, finishMix, excite, modeGains, modeCoefficients, modes, effects };
} // namespace sm
