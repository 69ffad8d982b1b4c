/*
 * Builds four 8- and 16-lane variants of the bank for AVX-512.
 */
#include "ReferenceImpl.h"
namespace sm::bench
{
const RefKernel refAvx512x8 = { "AVX-512, 8 lanes, 32 registers", CpuPath::avx512, bankRun<8> };
const RefKernel refAvx512x16 = { "AVX-512, 16 lanes", CpuPath::avx512, bankRun<16> };
// The second voice's coefficients are read from memory every sample.
const RefKernel refAvx512x16Held = { "AVX-512, 16 lanes, 2 voices, 2 of 4 held", CpuPath::avx512, bankRun<16, 2, 2> };
const RefKernel refAvx512x16Pairs = { "AVX-512, 16 lanes, 2 voices", CpuPath::avx512, bankRun<16, 2> };
}
