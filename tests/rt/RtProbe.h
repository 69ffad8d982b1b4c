#pragma once

// Watches one thread for what a real-time thread must never do. The probe
// replaces malloc and its relatives, every form of operator new and delete,
// the pthread mutex, rwlock and condition-variable waits, semaphores, sleeps
// and sched_yield for the whole program, and counts a call only while the
// calling thread is armed. Other threads go through untouched.
//
// With FERRIK_RT_TRACE=1 in the environment every counted call also prints
// its backtrace to stderr (the first 20 of them), to find where it came from.
//
// A lock on an armed thread is first tried without waiting: one that the try
// cannot take is counted as contended before the thread waits for it. The
// journal keeps, in order, every counted call of armed threads (and their
// mutex unlocks) with the mutex or the sizes involved, in storage fixed before
// main, so that a caller can tell one mutex from another and see where inside
// a call an allocation happened.

#include <cstddef>

namespace rt
{

struct Counts
{
    long allocations = 0;   // malloc, calloc, realloc, memalign, new ...
    long releases = 0;      // free and delete of a non-null pointer
    long locks = 0;         // mutex lock / trylock / timedlock, rwlock, semaphore waits
    long waits = 0;         // condition waits, sleeps, sched_yield
    long contended = 0;     // mutex locks among the above held by another thread when asked for

    long total() const { return allocations + releases + locks + waits; }
};

struct Entry
{
    enum class Kind : unsigned char { allocation, release, lock, wait, unlock };

    Kind kind;
    bool contended;       // a mutex held by another thread: the lock waited, the try failed
    const char* what;     // the function called
    const void* object;   // the mutex, semaphore or condition; the block a realloc or free is handed
    size_t size;          // bytes asked for by an allocation
    size_t oldSize;       // usable bytes of the block a realloc resizes, 0 if none
};

// The journal since the last clear (which empties it too). Entries past its
// capacity are dropped and counted.
size_t journalSize();
const Entry& journal (size_t index);
long journalDropped();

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
