/*
 * Resets a bank to no modes with every slot zeroed, and sums the input gains of its used modes.
 */
#include "ModeBank.h"

#include <algorithm>
#include <iterator>

namespace sm
{

void ModeBank::clear()
{
    modes = 0;
    for (float* a : { ratios, radii, cosines, sines, inputs, reals, imags, lefts, rights })
        std::fill (a, a + modeSlots, 0.0f);
}

float ModeBank::inputSum() const
{
    float sum = 0.0f;
    for (int m = 0; m < modes; ++m)
        sum += inputs[m];
    return sum;
}

} // namespace sm
