#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz targets as plain functions: libFuzzer's entry points call them, and
// the replay test runs every stored corpus file and every past crash through
// them in the ordinary test builds. A broken property aborts.

// Restores a saved-state blob (any bytes), then checks that what was restored
// saves and restores exactly and that the processor still renders clean audio.
int fuzzState (const std::uint8_t* data, std::size_t size);

// Decodes a performance from the bytes (sample rate, then blocks of patch
// edits, transport and MIDI) and renders it through sm::Engine, checking every
// sample is finite and within the output stage's +-1.
int fuzzEngine (const std::uint8_t* data, std::size_t size);

// Stops the run with a message on stderr; libFuzzer and the tests see a crash.
[[noreturn]] void fuzzFailure (const char* what);
