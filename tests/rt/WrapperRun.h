#pragma once

// One run of a plug-in wrapper's audio callback, read from the probe's
// journal around the wrapper's callback lock: JUCE's wrappers take the
// processor's callback lock around processBlock, so whatever happens while it
// is held is processBlock's doing (our code), and the calls before and after
// it are the wrapper's own.

#include "RtProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace rt
{

inline std::string describe (const Entry& e)
{
    std::ostringstream s;
    s << e.what;
    if (e.kind == Entry::Kind::allocation)
        s << " of " << e.size << " bytes";
    if (e.contended)
        s << " (contended)";
    return s.str();
}

inline std::string joined (const std::vector<std::string>& calls)
{
    std::string s;
    for (const auto& c : calls)
        s += (s.empty() ? "" : ", ") + c;
    return "[" + s + "]";
}

struct RunRecord
{
    int callbackLocks = 0;
    int contendedCallbackLocks = 0;
    bool balanced = true;
    std::vector<Entry> underCallbackLock, before, after;
};

// Clears the journal, makes the run (which arms and disarms the probe around
// the callback) and sorts what it journalled.
inline RunRecord runWatched (const std::function<void()>& run, const void* callbackLock)
{
    clear();
    run();

    RunRecord r;
    int depth = 0;
    EXPECT_EQ (journalDropped(), 0) << "the probe's journal overflowed";
    for (size_t i = 0; i < journalSize(); ++i)
    {
        const auto& e = journal (i);
        if (e.object == callbackLock && (e.kind == Entry::Kind::lock || e.kind == Entry::Kind::unlock))
        {
            if (e.kind == Entry::Kind::lock)
            {
                ++r.callbackLocks;
                r.contendedCallbackLocks += e.contended ? 1 : 0;
                ++depth;
            }
            else
            {
                --depth;
            }
            continue;
        }
        if (depth > 0)
            r.underCallbackLock.push_back (e);
        else if (e.kind != Entry::Kind::unlock)
            (r.callbackLocks == 0 ? r.before : r.after).push_back (e);
    }
    r.balanced = depth == 0;
    return r;
}

// With no events JUCE's callback takes exactly one lock, the processor's
// callback lock, and releases it: that mutex, or null when the run did
// anything else.
inline const void* findCallbackLock (const std::function<void()>& emptyRun)
{
    clear();
    emptyRun();
    const bool lockAndUnlock = journalSize() == 2 && journal (0).kind == Entry::Kind::lock
                            && journal (1).kind == Entry::Kind::unlock && journal (0).object == journal (1).object;
    std::vector<std::string> calls;
    for (size_t i = 0; i < journalSize(); ++i)
        calls.push_back (describe (journal (i)));
    EXPECT_TRUE (lockAndUnlock) << "an empty run should lock and unlock one mutex and nothing else; it made "
                                << joined (calls);
    return lockAndUnlock ? journal (0).object : nullptr;
}

// The allocations and releases among a run's calls, in MidiBufferModel's
// words; locks are left to the caller, anything else is named as it is.
inline std::vector<std::string> memoryCalls (const std::vector<Entry>& entries)
{
    std::vector<std::string> calls;
    for (const auto& e : entries)
    {
        if (e.kind == Entry::Kind::allocation)
            calls.push_back ((std::string (e.what) == "realloc" ? "realloc " : "allocate ") + std::to_string (e.size));
        else if (e.kind == Entry::Kind::release)
            calls.push_back ("free");
        else if (e.kind != Entry::Kind::lock)
            calls.push_back (describe (e));
    }
    return calls;
}

// One run held to the promise: the callback lock taken once, uncontended;
// nothing at all while it is held, nothing after it; before it only the
// expected memory calls and uncontended locks (their number goes to `locks`).
inline testing::AssertionResult quietRun (const RunRecord& r, const std::vector<std::string>& expectedMemoryCalls,
                                          long& locks)
{
    if (r.callbackLocks != 1 || r.contendedCallbackLocks != 0 || ! r.balanced)
        return testing::AssertionFailure() << "the callback lock was taken " << r.callbackLocks << " times, "
                                           << r.contendedCallbackLocks << " of them contended";
    if (! r.underCallbackLock.empty())
        return testing::AssertionFailure() << "processBlock made " << r.underCallbackLock.size()
                                           << " counted calls, the first " << describe (r.underCallbackLock[0]);
    if (! r.after.empty())
        return testing::AssertionFailure() << describe (r.after[0]) << " after processBlock";
    if (memoryCalls (r.before) != expectedMemoryCalls)
        return testing::AssertionFailure() << "before processBlock the wrapper made " << joined (memoryCalls (r.before))
                                           << ", expected " << joined (expectedMemoryCalls);
    locks = 0;
    for (const auto& e : r.before)
        if (e.kind == Entry::Kind::lock)
        {
            if (e.contended)
                return testing::AssertionFailure() << "the wrapper waited for a lock before processBlock";
            ++locks;
        }
    return testing::AssertionSuccess();
}

// What the plug-in played: finite samples, and some energy.
struct OutputMeter
{
    double energy = 0.0;
    bool finite = true;

    void add (const float* samples, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            finite = finite && std::isfinite (samples[i]);
            energy += (double) samples[i] * samples[i];
        }
    }
};

// The sample rates both probes drive their wrapper at.
struct RateCase
{
    const char* name;
    double sampleRate;
};

inline void PrintTo (const RateCase& c, std::ostream* os) { *os << c.name; }

inline std::vector<RateCase> rateCases()
{
    return { { "rate44k", 44100.0 }, { "rate48k", 48000.0 }, { "rate96k", 96000.0 }, { "rate192k", 192000.0 } };
}

inline std::string rateName (const testing::TestParamInfo<RateCase>& p) { return p.param.name; }

} // namespace rt
