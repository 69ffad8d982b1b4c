#pragma once

#include <juce_graphics/juce_graphics.h>

// Rows of n pixels written as JUCE's software renderer writes them, byte for
// byte, but by loops the compiler vectorises (with an AVX2 version chosen at
// load time where the CPU has it). Pixels are JUCE's: RGB as the bytes blue,
// green, red, ARGB as blue, green, red, alpha, premultiplied.

// RGB onto ARGB, as PixelARGB::set (PixelRGB): the colour with an opaque alpha.
void copyRgbToArgb (juce::uint8* __restrict dest, const juce::uint8* __restrict src, int n);

// ARGB over ARGB or over RGB, as PixelARGB::blend and PixelRGB::blend with a
// PixelARGB: channel by channel d = min (255, s + d × (256 − alpha) / 256),
// the division a shift.
void blendArgbOnArgb (juce::uint8* __restrict dest, const juce::uint8* __restrict src, int n);
void blendArgbOnRgb (juce::uint8* __restrict dest, const juce::uint8* __restrict src, int n);
