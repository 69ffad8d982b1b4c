/*
 * Builds the 8-lane bank, one voice per pass, for AVX2.
 */
#include "ReferenceImpl.h"
namespace sm::bench
{
const RefKernel refAvx2 = { "AVX2 + FMA, 8 lanes", CpuPath::avx2, bankRun<8> };
}
