/*
 * Registers the four-lane bankRun as the baseline path's reference kernel.
 */
#include "ReferenceImpl.h"
namespace sm::bench
{
const RefKernel refSse2 = { "SSE2, 4 lanes", CpuPath::baseline, bankRun<4> };
}
