/*
 * Sizes the four delay lines for the sample rate and lays them end to end in caller memory; reset
 * zeroes the lines and the damping state.
 */
#include "Room.h"

#include <algorithm>
#include <cmath>

namespace sm
{

int Room::lineLength (int k, double sampleRate)
{
    static constexpr int fdnLen[lines] = { 1031, 1327, 1523, 1871 };
    return (int) std::floor (fdnLen[k] * sampleRate / 48000.0) + 1;
}

void Room::prepare (float* memory, const int* lengths)
{
    for (int k = 0; k < lines; ++k)
    {
        line[k] = memory;
        len[k] = lengths[k];
        memory += lengths[k];
    }
    reset();
}

void Room::reset()
{
    for (int k = 0; k < lines; ++k)
    {
        if (line[k] != nullptr)
            std::fill (line[k], line[k] + len[k], 0.0f);
        pos[k] = 0;
        damp[k] = 0.0f;
    }
}

int Room::shortest() const { return *std::min_element (len, len + lines); }

} // namespace sm
