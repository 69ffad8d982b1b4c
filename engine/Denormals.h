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
    // Writing the control word costs more than reading it, and hosts (and
    // the plug-in's wrapper) mostly have the bits set already.
    ScopedFlushDenormals() : saved (_mm_getcsr())
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved | flushBits);
    }
    ~ScopedFlushDenormals()
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved);
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    static constexpr unsigned flushBits = 0x8040;   // FTZ (bit 15) and DAZ (bit 6)
    unsigned saved;
};

} // namespace sm
