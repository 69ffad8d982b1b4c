#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// The time of a scenario, slice by slice: each slice (about 2048 samples)
// keeps its best over the repetitions, which render the same samples, and
// the figure is their sum. On a shared machine a whole run of several
// seconds is seldom left alone, a slice of a fraction of a millisecond often.

namespace timing
{

using Clock = std::chrono::steady_clock;

inline double nanos (Clock::duration d) { return std::chrono::duration<double, std::nano> (d).count(); }

struct SliceTimes
{
    std::vector<double> best;
    double samples = 0.0;

    // Nanoseconds per sample, the sum of the slices' best.
    double ns() const
    {
        double sum = 0.0;
        for (double b : best)
            sum += b;
        return best.empty() ? 1e30 : sum / samples;
    }

    // One repetition: `steps` calls of `step`, each rendering `perStep` samples.
    template <class Step>
    void measure (long steps, int perStep, Step&& step)
    {
        const long slice = std::max (1, 2048 / perStep);
        const auto slices = (std::size_t) ((steps + slice - 1) / slice);
        if (best.size() != slices)
            best.assign (slices, 1e30);
        samples = (double) steps * perStep;
        for (std::size_t i = 0; i < slices; ++i)
        {
            const long count = std::min (slice, steps - (long) i * slice);
            const auto start = Clock::now();
            for (long k = 0; k < count; ++k)
                step();
            best[i] = std::min (best[i], nanos (Clock::now() - start));
        }
    }
};

} // namespace timing
