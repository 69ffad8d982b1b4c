// The AVX-512 path: the AVX2 path's kernels compiled for AVX-512, where
// thirty-two vector registers hold a whole voice. (Groups of sixteen modes
// measured slower on a CPU that splits 512-bit operations in two.)
#include "LanesWide.h"
#include "Render.h"

namespace sm
{
const Kernels avx512Kernels = kernelsOf<Wide> ("AVX-512");
} // namespace sm
