#pragma once

// Watches one thread for what a real-time thread must never do. The probe
// replaces malloc and its relatives, every form of operator new and delete,
// the pthread mutex, rwlock and condition-variable waits, semaphores, sleeps
// and sched_yield for the whole program, and counts a call only while the
// calling thread is armed. Other threads go through untouched.
//
// With FERRIK_RT_TRACE=1 in the environment every counted call also prints
// its backtrace to stderr (the first 20 of them), to find where it came from.

namespace rt
{

struct Counts
{
    long allocations = 0;   // malloc, calloc, realloc, memalign, new ...
    long releases = 0;      // free and delete of a non-null pointer
    long locks = 0;         // mutex lock / trylock / timedlock, rwlock, semaphore waits
    long waits = 0;         // condition waits, sleeps, sched_yield

    long total() const { return allocations + releases + locks + waits; }
};

// Counting happens on the calling thread only, between arm and disarm.
void arm();
void disarm();

// What armed threads have done since the last clear.
Counts counts();
void clear();

struct ScopedArm
{
    ScopedArm() { arm(); }
    ~ScopedArm() { disarm(); }
    ScopedArm (const ScopedArm&) = delete;
    ScopedArm& operator= (const ScopedArm&) = delete;
};

} // namespace rt
