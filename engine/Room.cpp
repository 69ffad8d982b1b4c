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

void Room::process (float& L, float& R, float rum)
{
    if (rum < 0.001f || line[0] == nullptr)
        return;
    const float t0 = line[0][pos[0]];
    const float t1 = line[1][pos[1]];
    const float t2 = line[2][pos[2]];
    const float t3 = line[3][pos[3]];
    const float in = (L + R) * 0.5f;
    const float g = 0.72f + 0.2f * rum;
    const float m[lines] = { (t0 + t1 + t2 + t3) / 2.0f, (t0 - t1 + t2 - t3) / 2.0f,
                             (t0 + t1 - t2 - t3) / 2.0f, (t0 - t1 - t2 + t3) / 2.0f };
    for (int k = 0; k < lines; ++k)
    {
        damp[k] += (m[k] - damp[k]) * 0.45f;
        line[k][pos[k]] = damp[k] * g + in;
        if (++pos[k] >= len[k])
            pos[k] = 0;
    }
    L += (t0 + t2) * 0.45f * rum;
    R += (t1 + t3) * 0.45f * rum;
}

} // namespace sm
