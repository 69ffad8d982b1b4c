// Proves that the engine never touches the heap after prepare: this binary
// replaces the global allocator (operator new/delete and malloc and friends)
// with counting versions and runs a long, busy performance through process.

#include "Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>

// glibc's underlying allocator; the replacements call it directly, so counting never recurses into
// themselves.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

namespace
{
// Set only around the code under test, so setup and framework allocations go untallied; relaxed
// ordering suffices for a plain tally.
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };

void note()
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}

// Backs the throwing operator new forms: zero bytes become one so each call gets a distinct
// non-null pointer, and failure throws.
void* allocate (size_t n)
{
    note();
    if (void* p = __libc_malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (size_t n, std::align_val_t a)
{
    note();
    if (void* p = __libc_memalign ((size_t) a, n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
} // namespace

extern "C"
{
void* malloc (size_t n) { note(); return __libc_malloc (n); }
void* calloc (size_t n, size_t s) { note(); return __libc_calloc (n, s); }
void* realloc (void* p, size_t n) { note(); return __libc_realloc (p, n); }
void* aligned_alloc (size_t a, size_t n) { note(); return __libc_memalign (a, n); }
void* memalign (size_t a, size_t n) { note(); return __libc_memalign (a, n); }
int posix_memalign (void** out, size_t a, size_t n)
{
    note();
    *out = __libc_memalign (a, n);
    return *out != nullptr ? 0 : ENOMEM;
}
// Releases are not counted, so only acquiring memory fails a test; every delete form below also
// goes to __libc_free, since every block came from the libc allocator.
void free (void* p) { __libc_free (p); }
}

void* operator new (size_t n) { return allocate (n); }
void* operator new[] (size_t n) { return allocate (n); }
void* operator new (size_t n, const std::nothrow_t&) noexcept { note(); return __libc_malloc (n ? n : 1); }
void* operator new[] (size_t n, const std::nothrow_t&) noexcept { note(); return __libc_malloc (n ? n : 1); }
void* operator new (size_t n, std::align_val_t a) { return allocateAligned (n, a); }
void* operator new[] (size_t n, std::align_val_t a) { return allocateAligned (n, a); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { __libc_free (p); }

namespace
{
using namespace sm;

// A busy forge: every smith on, bounces, chains, glide, rust, hardening,
// sparks, sub, echo and room, and materials and hammers rotated per smith.
SeqPatch busyPatch (int round)
{
    SeqPatch p;
    for (int s = 0; s < 4; ++s)
    {
        auto& r = p.rings[s];
        r.steg = 16 - s;
        r.slag = 9 + s;
        // Timing, material and hammer rotate with the round: in round 2, smith 1 gets takt 3,
        // material 3 and hammer 5 % 4 = 1.
        r.takt = (s + round) % 4;
        r.mat = (s + round) % 6;
        r.ham = (s + 2 * round) % 4;
        r.studs = 0.8f;
        r.kedja = 0.6f;
        r.glid = s == 3 ? 0.5f : 0.0f;
        r.klang = 0.9f;
        r.lag = s == 1 || s == 2 ? 1 : 0;
    }
    p.keys = round % 3;   // TRANSPONERA, SPELA, AV in turn
    p.spel = round % 4;
    p.ettan = round % 2 == 0 ? 2 : 0;
    p.kaos = 0.4f;
    p.sympati = 0.6f;
    p.gnistor = 0.9f;
    p.hardning = round % 2 == 0 ? 0.7f : 0.0f;
    p.rost = 0.4f;
    p.sub = 0.8f;
    p.glod = 0.9f;
    p.eko = 0.7f;
    p.rum = 0.6f;
    p.ekotid = round % 5;
    return p;
}
} // namespace

// The counter itself must see the heap, or the test below proves nothing.
TEST (EngineAlloc, CounterSeesTheHeap)
{
    const long before = allocations.load();
    counting = true;
    auto* v = new std::vector<int> (100);
    void* m = std::malloc (64);
    counting = false;
    std::free (m);
    delete v;
    // Three acquisitions: the vector object and its 100-int buffer through operator new, plus the
    // malloc; the frees come after counting stops.
    EXPECT_EQ (allocations.load() - before, 3);
}

TEST (EngineAlloc, ProcessNeverAllocates)
{
    auto engine = std::make_unique<Engine>();
    // Construction and prepare run before counting starts, so they may allocate.
    engine->prepare (48000.0, 512);
    std::vector<float> l (512), r (512);
    std::vector<MidiEv> events;
    // 64 slots exceed the busiest block, phase 9 with eight messages, so push_back never grows the
    // vector while counting.
    events.reserve (64);
    double beat = 0.0;

    const long before = allocations.load();
    counting = true;
    for (int block = 0; block < 6000; ++block)   // 64 s at 48 kHz
    {
        // A round lasts 250 blocks, so the patch changes 24 times; it is rebuilt inside the
        // counted region, so building and passing it must not allocate either.
        const int round = block / 250;
        const SeqPatch patch = busyPatch (round);
        events.clear();
        // Events repeat every 25 blocks: phase 0 presses a chord spread over samples 0 to 140,
        // phase 3 a low key from 24 to 27, phase 9 releases both and taps key 27.
        const int phase = block % 25;
        if (phase == 0)   // a five-key chord on the keyboard, and the gestures
            for (int k : { 48, 51, 55, 58, 62 })
                events.push_back ({ 10 * (k - 48), k + round % 5, 0.9f, true });
        if (phase == 3)
            events.push_back ({ 7, 24 + round % 4, 1.0f, true });
        if (phase == 9)
        {
            for (int k : { 48, 51, 55, 58, 62 })
                events.push_back ({ 300, k + round % 5, 0.0f, false });
            events.push_back ({ 400, 24 + round % 4, 0.0f, false });
            events.push_back ({ 401, 27, 1.0f, true });
            events.push_back ({ 402, 27, 0.0f, false });
        }
        // Transport stops for blocks 160 to 199 of every 200.
        const bool playing = (block / 40) % 5 != 4;
        engine->process (patch, 128.0, beat, playing, l.data(), r.data(), 512, events.data(), (int) events.size());
        // One block at 128 bpm advances 512 × 128 / 60 / 48000 ≈ 0.0228 beats.
        if (playing)
            beat += 512 * 128.0 / 60.0 / 48000.0;
        // At blocks 699, 1399 and so on the beat jumps back to 3.3 while playing.
        if (block % 700 == 699)
            beat = 3.3;   // loop back
    }
    counting = false;

    EXPECT_EQ (allocations.load() - before, 0);
    // Lower bounds on strikes and on hits of smiths 0 and 1 show the run did real work, so the
    // zero count above means something.
    EXPECT_GT (engine->strikes(), 2000);
    EXPECT_GT (engine->hitCount[0].load() + engine->hitCount[1].load(), 500);
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
