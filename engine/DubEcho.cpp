#include "DubEcho.h"

#include "Tables.h"

#include <algorithm>
#include <cmath>

namespace sm
{

int DubEcho::lineLength (double sampleRate)
{
    return (int) std::floor (2.0 * sampleRate) + 8;
}

int DubEcho::delaySamples (int ekotid, double bpm, double sampleRate, int lineLength)
{
    const int D = (int) (ekoBeats (std::clamp (ekotid, 0, 4)) * 60.0 / bpm * sampleRate);
    return D > 15 ? std::min (D, lineLength - 2) : 16;
}

void DubEcho::prepare (float* left, float* right, int length)
{
    lineL = left;
    lineR = right;
    n = length;
    reset();
}

void DubEcho::reset()
{
    if (n > 0)
    {
        std::fill (lineL, lineL + n, 0.0f);
        std::fill (lineR, lineR + n, 0.0f);
    }
    write = 0;
    lowL = lowR = slowL = slowR = 0.0f;
}

void DubEcho::process (float& L, float& R, float eko, int d)
{
    if (n <= 0)
        return;
    if (eko < 0.001f)
    {
        lineL[write] = lineR[write] = 0.0f;
        write = (write + 1) % n;
        return;
    }
    int r = write - d;
    if (r < 0)
        r += n;
    const float tapL = lineL[r];
    const float tapR = lineR[r];

    // Band-pass of two one-pole low-passes, then a soft clip.
    lowL += (tapL - lowL) * 0.28f;
    lowR += (tapR - lowR) * 0.28f;
    slowL += (lowL - slowL) * 0.024f;
    slowR += (lowR - slowR) * 0.024f;
    const float fbL = std::tanh (1.2f * (lowL - slowL));
    const float fbR = std::tanh (1.2f * (lowR - slowR));

    const float send = 0.6f * eko;
    const float feedback = 0.3f + 0.45f * eko;
    lineL[write] = send * R + feedback * fbR;
    lineR[write] = send * L + feedback * fbL;
    write = (write + 1) % n;

    L += 0.8f * tapL;
    R += 0.8f * tapR;
}

} // namespace sm
