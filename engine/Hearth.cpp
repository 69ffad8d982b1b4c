/*
 * Saturates one sample at glow g through lane zero of a Narrow curve.
 */
#include "Hearth.h"

namespace sm
{

float Hearth::saturate (float x, float g) { return Curve<Narrow> (Narrow::splat (g)) (Narrow::splat (x))[0]; }

} // namespace sm
