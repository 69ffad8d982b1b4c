// The AVX2 + FMA path (compiled with -mavx2 -mfma, chosen at prepare).
#include "LanesWide.h"
#include "Render.h"

namespace sm
{
const Kernels avx2Kernels = kernelsOf<Wide> ("AVX2 + FMA");
} // namespace sm
