/*
 * Runs one sample through the vector limiter as a Narrow splat and returns lane 0.
 */
#include "Limiter.h"

namespace sm
{

float Limiter::limit (float x) { return limit<Narrow> (Narrow::splat (x))[0]; }

} // namespace sm
