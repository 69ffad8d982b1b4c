#pragma once

#include <xmmintrin.h>

// Flush-to-zero and denormals-are-zero for as long as the object lives,
// whatever the host has set; the caller's control word comes back on leaving.
// Decaying resonators, echoes and rooms pass through the denormal range on
// their way to silence, where each operation would cost a hundred cycles.

namespace sm
{

class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | flushBits); }
    ~ScopedFlushDenormals() { _mm_setcsr (saved); }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    static constexpr unsigned flushBits = 0x8040;   // FTZ (bit 15) and DAZ (bit 6)
    unsigned saved;
};

} // namespace sm
