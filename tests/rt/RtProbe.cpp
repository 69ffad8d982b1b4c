/*
 * Counts and journals the heap allocations, frees, lock acquisitions and waits made on threads
 * that have been armed, by defining the C allocator, the C++ new and delete operators and the
 * pthread, semaphore and sleep calls in the executable so they are found ahead of libc's. Each of
 * those definitions calls note, which does nothing unless the calling thread's armed flag is set,
 * and then forwards to the real function: the __libc_ allocator entry points for memory, and for
 * the rest a pointer fetched with dlsym and RTLD_NEXT. A constructor resolves those pointers and
 * loads the unwinder before main, so neither lookup runs inside a counted call. Counts, the
 * bounded journal and the optional stack traces are global atomics that clear resets, while arm
 * and disarm set only the calling thread's flag.
 */
#include "RtProbe.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

// glibc's own allocator entry points, which the definitions below forward to; calling malloc or
// free by name here would land back in this file and recurse.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
// Initial-exec TLS in the executable: reading it never calls into the loader
// (which could allocate and recurse into the probe).
__attribute__ ((tls_model ("initial-exec"))) thread_local bool armed = false;

// Indexed by Kind from allocation to wait; unlock is the fifth kind and has no counter, because
// note returns before counting it.
std::atomic<long> counters[4] {};
std::atomic<long> contendedLocks { 0 };
// How many more counted events print a stack trace; resolveEarly sets it to 20 when
// FERRIK_RT_TRACE asks for traces, and clear leaves it as it is.
std::atomic<int> tracesLeft { 0 };

// The order must match the Entry::Kind values record casts to and the names in kindNames.
enum Kind { allocation, release, lock, wait, unlock };
const char* const kindNames[] = { "allocation", "release", "lock", "wait", "unlock" };

// A fixed array, so journaling never allocates; entries past the 65536th are only counted as lost.
constexpr size_t journalCapacity = 1 << 16;
rt::Entry journalEntries[journalCapacity];
// Keeps climbing past journalCapacity as slots are claimed, which is why journalSize clamps it.
std::atomic<size_t> journalUsed { 0 };
std::atomic<long> journalLost { 0 };

struct Detail
{
    const void* object = nullptr;
    size_t size = 0;
    size_t oldSize = 0;
    bool contended = false;
};

// Each caller claims its own slot with one atomic increment, so concurrent armed threads never
// write the same entry; for example, the 65537th call gets index 65536, writes nothing and adds
// one to journalLost.
void record (Kind kind, const char* what, const Detail& d)
{
    const size_t at = journalUsed.fetch_add (1, std::memory_order_relaxed);
    if (at >= journalCapacity)
    {
        journalLost.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    journalEntries[at] = { (rt::Entry::Kind) kind, d.contended, what, d.object, d.size, d.oldSize };
}

// Unlocks are journaled so that a lock can be paired with its release, but they are never counted,
// contended or traced.
void note (Kind kind, const char* what, const Detail& detail = {})
{
    if (! armed)
        return;
    record (kind, what, detail);
    if (kind == unlock)
        return;
    counters[kind].fetch_add (1, std::memory_order_relaxed);
    if (detail.contended)
        contendedLocks.fetch_add (1, std::memory_order_relaxed);
    // The plain load skips the atomic decrement once traces run out; fetch_sub returns the old
    // value, so when two threads race for the last trace only the one that saw 1 prints.
    if (tracesLeft.load (std::memory_order_relaxed) <= 0 || tracesLeft.fetch_sub (1) <= 0)
        return;

    // snprintf, backtrace and the symbol writer may allocate or lock, and with the flag cleared
    // those calls pass through note unseen.
    armed = false; // the report itself must not count
    char line[160];
    const int n = snprintf (line, sizeof line, "\n[rt] %s on the audio thread: %s\n", kindNames[kind], what);
    (void) ! write (2, line, (size_t) n);
    void* frames[48];
    const int depth = backtrace (frames, 48);
    backtrace_symbols_fd (frames, depth, 2);
    armed = true;
}

// The next definition of a libc function, looked up once before main.
template <typename Fn>
struct Next
{
    const char* name;
    std::atomic<Fn> fn { nullptr };

    // Looks the symbol up on first use and caches it; if two threads race, both get the same
    // pointer from dlsym, so the second store changes nothing.
    Fn get()
    {
        Fn f = fn.load (std::memory_order_acquire);
        if (f == nullptr)
        {
            // RTLD_NEXT finds the definition after this executable's, which is libc's or
            // libpthread's, not the wrapper in this file.
            f = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
            fn.store (f, std::memory_order_release);
        }
        return f;
    }
};

Next<int (*) (pthread_mutex_t*)> nextMutexLock { "pthread_mutex_lock" };
Next<int (*) (pthread_mutex_t*)> nextMutexTrylock { "pthread_mutex_trylock" };
Next<int (*) (pthread_mutex_t*)> nextMutexUnlock { "pthread_mutex_unlock" };
Next<int (*) (pthread_mutex_t*, const timespec*)> nextMutexTimedlock { "pthread_mutex_timedlock" };
Next<int (*) (pthread_rwlock_t*)> nextRdlock { "pthread_rwlock_rdlock" };
Next<int (*) (pthread_rwlock_t*)> nextWrlock { "pthread_rwlock_wrlock" };
Next<int (*) (pthread_cond_t*, pthread_mutex_t*)> nextCondWait { "pthread_cond_wait" };
Next<int (*) (pthread_cond_t*, pthread_mutex_t*, const timespec*)> nextCondTimedwait { "pthread_cond_timedwait" };
Next<int (*) (pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*)> nextCondClockwait { "pthread_cond_clockwait" };
Next<int (*) (sem_t*)> nextSemWait { "sem_wait" };
Next<int (*) (sem_t*, const timespec*)> nextSemTimedwait { "sem_timedwait" };
Next<int (*) (pthread_mutex_t*, clockid_t, const timespec*)> nextMutexClocklock { "pthread_mutex_clocklock" };
Next<unsigned (*) (unsigned)> nextSleep { "sleep" };
Next<int (*) (const timespec*, timespec*)> nextNanosleep { "nanosleep" };
Next<int (*) (clockid_t, int, const timespec*, timespec*)> nextClockNanosleep { "clock_nanosleep" };
Next<int (*) (useconds_t)> nextUsleep { "usleep" };
Next<int (*)()> nextYield { "sched_yield" };

// A crash of the test (one SIGSEGV in some hundreds of runs beside other
// tests, not yet understood) leaves its stack on stderr for ctest's log; the
// signal then takes its default course.
void reportCrash (int signal)
{
    // Uses only write and backtrace_symbols_fd, which write straight to the descriptor without
    // building strings on the heap.
    static const char banner[] = "\n[rt] fatal signal, stack:\n";
    [[maybe_unused]] const auto written = write (2, banner, sizeof banner - 1);
    void* frames[64];
    backtrace_symbols_fd (frames, backtrace (frames, 64), 2);
    // SA_RESETHAND has already put back the default action on entry, so raising the same signal
    // again ends the process as it would have without this handler.
    raise (signal);
}

// Runs before main, so every libc pointer is in hand before any thread is armed and dlsym never
// runs inside a counted call.
__attribute__ ((constructor)) void resolveEarly()
{
    struct sigaction action {};
    action.sa_handler = reportCrash;
    action.sa_flags = SA_RESETHAND;
    for (int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE })
        sigaction (signal, &action, nullptr);

    nextMutexLock.get(); nextMutexTrylock.get(); nextMutexUnlock.get(); nextMutexTimedlock.get();
    nextRdlock.get(); nextWrlock.get();
    nextCondWait.get(); nextCondTimedwait.get(); nextCondClockwait.get(); nextSemWait.get();
    nextSemTimedwait.get(); nextMutexClocklock.get(); nextSleep.get();
    nextNanosleep.get(); nextClockNanosleep.get(); nextUsleep.get(); nextYield.get();

    void* frames[4];
    backtrace (frames, 4); // loads the unwinder now, not inside a counted call
    // Any non-empty value not starting with '0' turns traces on; "0" or an empty value leaves them
    // off.
    if (const char* trace = std::getenv ("FERRIK_RT_TRACE"); trace != nullptr && *trace != '\0' && *trace != '0')
        tracesLeft = 20;
}

// The allocation is noted before it is made, so an armed thread counts it even if it then fails. A
// request of 0 bytes still gets a distinct block, and failure throws as operator new must.
void* allocate (size_t n, const char* what)
{
    note (allocation, what, { nullptr, n });
    if (void* p = __libc_malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (size_t n, std::align_val_t a, const char* what)
{
    note (allocation, what, { nullptr, n });
    if (void* p = __libc_memalign ((size_t) a, n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void releaseMemory (void* p, const char* what)
{
    // Freeing null does nothing, so it is not counted, but it is still passed through to libc.
    if (p != nullptr)
        note (release, what, { p });
    __libc_free (p);
}
} // namespace

namespace rt
{
void arm() { armed = true; }
void disarm() { armed = false; }

Counts counts()
{
    return { counters[allocation].load(), counters[release].load(), counters[lock].load(), counters[wait].load(),
             contendedLocks.load() };
}

void clear()
{
    for (auto& c : counters)
        c = 0;
    contendedLocks = 0;
    journalUsed = 0;
    journalLost = 0;
}

// journal(index) reads past the entries filled since clear, so indices must stay below this size.
size_t journalSize() { return std::min (journalUsed.load(), journalCapacity); }
const Entry& journal (size_t index) { return journalEntries[index]; }
long journalDropped() { return journalLost.load(); }
} // namespace rt

extern "C"
{
void* malloc (size_t n) { note (allocation, "malloc", { nullptr, n }); return __libc_malloc (n); }
void* calloc (size_t n, size_t s) { note (allocation, "calloc", { nullptr, n * s }); return __libc_calloc (n, s); }
void* realloc (void* p, size_t n)
{
    // The old block's usable size is read before realloc, because afterwards p may already have
    // been freed; it lands in the entry's oldSize beside the requested size.
    if (armed)
        note (allocation, "realloc", { p, n, p != nullptr ? malloc_usable_size (p) : 0 });
    return __libc_realloc (p, n);
}
void* memalign (size_t a, size_t n) { note (allocation, "memalign", { nullptr, n }); return __libc_memalign (a, n); }
void* aligned_alloc (size_t a, size_t n) { note (allocation, "aligned_alloc", { nullptr, n }); return __libc_memalign (a, n); }
void* valloc (size_t n) { note (allocation, "valloc", { nullptr, n }); return __libc_memalign ((size_t) sysconf (_SC_PAGESIZE), n); }
int posix_memalign (void** out, size_t a, size_t n)
{
    note (allocation, "posix_memalign", { nullptr, n });
    // The alignment must be a power of two no smaller than a pointer; otherwise EINVAL is returned
    // and *out is left untouched, though the call has already been noted.
    if (a < sizeof (void*) || (a & (a - 1)) != 0)
        return EINVAL;
    *out = __libc_memalign (a, n);
    return *out != nullptr ? 0 : ENOMEM;
}
void free (void* p) { releaseMemory (p, "free"); }

// On an armed thread a lock is tried first: if the try takes it the thread
// never waited, else the lock is contended and the thread waits as asked.
int pthread_mutex_lock (pthread_mutex_t* m)
{
    // Unarmed threads go straight to the real lock, skipping the extra trylock.
    if (! armed)
        return nextMutexLock.get() (m);
    // A trylock that succeeds means the thread did not wait, so the lock is noted as uncontended;
    // otherwise it is noted as contended and the real blocking lock follows.
    if (nextMutexTrylock.get() (m) == 0)
    {
        note (lock, "pthread_mutex_lock", { m });
        return 0;
    }
    note (lock, "pthread_mutex_lock", { m, 0, 0, true });
    return nextMutexLock.get() (m);
}
int pthread_mutex_trylock (pthread_mutex_t* m)
{
    const int result = nextMutexTrylock.get() (m);
    // A trylock that fails is still counted as a lock, and it is marked contended.
    note (lock, "pthread_mutex_trylock", { m, 0, 0, result != 0 });
    return result;
}
int pthread_mutex_unlock (pthread_mutex_t* m) { note (unlock, "pthread_mutex_unlock", { m }); return nextMutexUnlock.get() (m); }
int pthread_mutex_timedlock (pthread_mutex_t* m, const timespec* t) { note (lock, "pthread_mutex_timedlock", { m }); return nextMutexTimedlock.get() (m, t); }
int pthread_rwlock_rdlock (pthread_rwlock_t* l) { note (lock, "pthread_rwlock_rdlock", { l }); return nextRdlock.get() (l); }
int pthread_rwlock_wrlock (pthread_rwlock_t* l) { note (lock, "pthread_rwlock_wrlock", { l }); return nextWrlock.get() (l); }
int pthread_mutex_clocklock (pthread_mutex_t* m, clockid_t c, const timespec* t) { note (lock, "pthread_mutex_clocklock", { m }); return nextMutexClocklock.get() (m, c, t); }
// Semaphore waits are counted among the locks, not the waits.
int sem_wait (sem_t* s) { note (lock, "sem_wait", { s }); return nextSemWait.get() (s); }
int sem_timedwait (sem_t* s, const timespec* t) { note (lock, "sem_timedwait", { s }); return nextSemTimedwait.get() (s, t); }
// Condition waits carry no object in the journal; only the kind and the name are recorded.
int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m) { note (wait, "pthread_cond_wait"); return nextCondWait.get() (c, m); }
int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const timespec* t) { note (wait, "pthread_cond_timedwait"); return nextCondTimedwait.get() (c, m, t); }
int pthread_cond_clockwait (pthread_cond_t* c, pthread_mutex_t* m, clockid_t k, const timespec* t) { note (wait, "pthread_cond_clockwait"); return nextCondClockwait.get() (c, m, k, t); }
int nanosleep (const timespec* t, timespec* rem) { note (wait, "nanosleep"); return nextNanosleep.get() (t, rem); }
int clock_nanosleep (clockid_t c, int flags, const timespec* t, timespec* rem) { note (wait, "clock_nanosleep"); return nextClockNanosleep.get() (c, flags, t, rem); }
unsigned sleep (unsigned s) { note (wait, "sleep"); return nextSleep.get() (s); }
int usleep (useconds_t us) { note (wait, "usleep"); return nextUsleep.get() (us); }
int sched_yield() { note (wait, "sched_yield"); return nextYield.get()(); }
}

void* operator new (size_t n) { return allocate (n, "operator new"); }
void* operator new[] (size_t n) { return allocate (n, "operator new[]"); }
// The nothrow forms note the request and return libc's null on failure instead of throwing; they
// too round a 0-byte request up to 1.
void* operator new (size_t n, const std::nothrow_t&) noexcept { note (allocation, "operator new (nothrow)", { nullptr, n }); return __libc_malloc (n ? n : 1); }
void* operator new[] (size_t n, const std::nothrow_t&) noexcept { note (allocation, "operator new[] (nothrow)", { nullptr, n }); return __libc_malloc (n ? n : 1); }
void* operator new (size_t n, std::align_val_t a) { return allocateAligned (n, a, "operator new (aligned)"); }
void* operator new[] (size_t n, std::align_val_t a) { return allocateAligned (n, a, "operator new[] (aligned)"); }
void* operator new (size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { note (allocation, "operator new (aligned, nothrow)", { nullptr, n }); return __libc_memalign ((size_t) a, n ? n : 1); }
void* operator new[] (size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { note (allocation, "operator new[] (aligned, nothrow)", { nullptr, n }); return __libc_memalign ((size_t) a, n ? n : 1); }
// Every delete form ends in releaseMemory and ignores any size or alignment, because __libc_free
// releases blocks from both malloc and memalign.
void operator delete (void* p) noexcept { releaseMemory (p, "operator delete"); }
void operator delete[] (void* p) noexcept { releaseMemory (p, "operator delete[]"); }
void operator delete (void* p, size_t) noexcept { releaseMemory (p, "operator delete (sized)"); }
void operator delete[] (void* p, size_t) noexcept { releaseMemory (p, "operator delete[] (sized)"); }
void operator delete (void* p, const std::nothrow_t&) noexcept { releaseMemory (p, "operator delete (nothrow)"); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { releaseMemory (p, "operator delete[] (nothrow)"); }
void operator delete (void* p, std::align_val_t) noexcept { releaseMemory (p, "operator delete (aligned)"); }
void operator delete[] (void* p, std::align_val_t) noexcept { releaseMemory (p, "operator delete[] (aligned)"); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { releaseMemory (p, "operator delete (sized, aligned)"); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { releaseMemory (p, "operator delete[] (sized, aligned)"); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseMemory (p, "operator delete (aligned, nothrow)"); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseMemory (p, "operator delete[] (aligned, nothrow)"); }
