#pragma once

class FerrikProcessor;

// Whether the forge has moved from a factory preset: whether any parameter a
// preset sets differs from the value that preset gives it. A preset's values
// are those applyPreset leaves on a fresh processor, taken for all presets on
// first use and kept for the process; the keyboard settings and the volume,
// which no preset holds, do not count. Message thread only.
bool movedFromPreset (const FerrikProcessor&, int index);
