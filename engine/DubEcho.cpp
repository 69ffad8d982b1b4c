#include "DubEcho.h"

#include "Tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sm
{
namespace
{
// count values of a ring of length size from index at: in place unless
// they wrap, else copied to spare.
const float* ringSpan (const float* ring, int size, int at, int count, float* spare)
{
    if (at + count <= size)
        return ring + at;
    const int first = size - at;
    std::memcpy (spare, ring + at, sizeof (float) * (size_t) first);
    std::memcpy (spare + first, ring, sizeof (float) * (size_t) (count - first));
    return spare;
}
} // namespace

int DubEcho::lineLength (double sampleRate)
{
    return (int) std::floor (2.0 * sampleRate) + 8;
}

int DubEcho::delaySamples (int ekotid, double bpm, double sampleRate, int lineLength)
{
    const int D = (int) (ekoBeats (std::clamp (ekotid, 0, 4)) * 60.0 / bpm * sampleRate);
    return D > 15 ? std::min (D, lineLength - 2) : 16;
}

void DubEcho::prepare (float* left, float* right, int length, double sampleRate)
{
    lineL = left;
    lineR = right;
    n = length;
    fade.prepare (sampleRate);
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
    low = slow = Pair {};
    fade.reset();
}

// The fade's end clears the whole lines and the filters at once: a cell
// left holding the old tail would bring it back if the echo were switched
// on again within two seconds.
void DubEcho::passed (int count)
{
    if (! fade.passed (count))
        return;
    std::fill (lineL, lineL + n, 0.0f);
    std::fill (lineR, lineR + n, 0.0f);
    low = slow = Pair {};
}

void DubEcho::span (int count, int d)
{
    const int read = (write - d + n) % n;
    tapL = ringSpan (lineL, n, read, count, spareL);
    tapR = ringSpan (lineR, n, read, count, spareR);
}

// Off, the lines are silent already: reset zeroes them and so does the end
// of every fade, and nothing else writes them while the echo is off.
void DubEcho::idle (int count)
{
    if (n > 0)
        write = (int) ((write + (std::int64_t) count) % n);
}

} // namespace sm
