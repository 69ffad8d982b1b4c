#include "PixelRows.h"

#include <cstring>

// As in PathFill: not under ThreadSanitizer, whose runtime is not up yet when
// the loader chooses the version, nor with clang.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_THREAD__)
 #define FERRIK_PIXEL_LOOP __attribute__ ((target_clones ("avx2", "default")))
#else
 #define FERRIK_PIXEL_LOOP
#endif

namespace
{
using Byte = juce::uint8;
typedef Byte Bytes16 __attribute__ ((vector_size (16)));

// Four RGB pixels of the 16 bytes at s (the first 12 or, with `last`, the
// final 12) as four opaque ARGB pixels at d.
inline void spreadFour (Byte* d, const Byte* s, bool last)
{
    const Bytes16 opaque { 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255 };
    Bytes16 v;
    std::memcpy (&v, s, 16);
    v = last ? __builtin_shufflevector (v, opaque, 4, 5, 6, 16, 7, 8, 9, 16, 10, 11, 12, 16, 13, 14, 15, 16)
             : __builtin_shufflevector (v, opaque, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
    std::memcpy (d, &v, 16);
}

template <int Stride>
inline void blendArgb (Byte* __restrict d, const Byte* __restrict s, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const auto inverse = (juce::uint16) (256 - s[4 * i + 3]);
        for (int c = 0; c < Stride; ++c)
        {
            const auto kept = (juce::uint16) ((juce::uint16) (d[Stride * i + c] * inverse) >> 8);
            const auto sum = (juce::uint16) (s[4 * i + c] + kept);
            d[Stride * i + c] = (Byte) (sum > 255 ? 255 : sum);
        }
    }
}
} // namespace

// Each shuffle reads 16 bytes to use 12 of them, so no read may start within
// 16 bytes of the row's end: the last four pixels come from the row's final
// 16 bytes instead, overlapping pixels already written with the same values.
FERRIK_PIXEL_LOOP
void copyRgbToArgb (Byte* __restrict d, const Byte* __restrict s, int n)
{
    if (n < 6)
    {
        for (int i = 0; i < n; ++i)
        {
            d[4 * i] = s[3 * i];
            d[4 * i + 1] = s[3 * i + 1];
            d[4 * i + 2] = s[3 * i + 2];
            d[4 * i + 3] = 255;
        }
        return;
    }
    int i = 0;
    for (; i + 10 <= n; i += 8)
    {
        spreadFour (d + 4 * i, s + 3 * i, false);
        spreadFour (d + 4 * i + 16, s + 3 * i + 12, false);
    }
    if (i + 6 <= n)
    {
        spreadFour (d + 4 * i, s + 3 * i, false);
        i += 4;
    }
    if (n - i == 5)
    {
        // The last block takes four of the five.
        d[4 * i] = s[3 * i];
        d[4 * i + 1] = s[3 * i + 1];
        d[4 * i + 2] = s[3 * i + 2];
        d[4 * i + 3] = 255;
    }
    if (i < n)
        spreadFour (d + 4 * (n - 4), s + 3 * n - 16, true);
}

FERRIK_PIXEL_LOOP
void blendArgbOnArgb (Byte* __restrict d, const Byte* __restrict s, int n) { blendArgb<4> (d, s, n); }

FERRIK_PIXEL_LOOP
void blendArgbOnRgb (Byte* __restrict d, const Byte* __restrict s, int n) { blendArgb<3> (d, s, n); }
