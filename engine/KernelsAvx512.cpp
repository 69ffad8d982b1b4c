// The AVX-512 path: the AVX2 path's kernels compiled for AVX-512, where
// thirty-two vector registers hold a whole voice and the mode loop joins two
// groups of eight modes in one vector (WidePairs in LanesWide.h): the
// recursions take half the instructions, and even on a CPU that splits
// 512-bit operations in two the heaviest load runs about a fifth faster.
#include "LanesWide.h"
#include "Render.h"

namespace sm
{
const Kernels avx512Kernels = kernelsOf<Wide> ("AVX-512");
} // namespace sm
