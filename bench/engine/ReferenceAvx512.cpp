#include "ReferenceImpl.h"
namespace sm::bench
{
const RefKernel refAvx512x8 = { "AVX-512, 8 lanes, 32 registers", CpuPath::avx512, bankRun<8> };
const RefKernel refAvx512x16 = { "AVX-512, 16 lanes", CpuPath::avx512, bankRun<16> };
}
