#pragma once

#include "Patch.h"

#include <cstdint>
#include <utility>

// The ring patterns: pure functions that say, for any smith, step and
// period, whether the Euclidean ring hits, whether the hit sounds, which
// note-loop slot and scale degree it plays and how hard it strikes. Every
// "random" choice is a hash of seed, smith, a counter and a salt, so the
// engine, the ring view and the MIDI export always agree.

namespace sm::rings
{

struct StepInfo
{
    bool hit = false;        // the pattern has a hit on this step
    bool plays = false;      // it is this smith's turn and chaos kept it
    int loopPos = 0;         // note-loop slot, 0..L-1
    int degree = 0;          // scale degree, 0..R-1
    bool octaveUp = false;   // chaos lifts the note an octave
    float velocity = 1.0f;   // 0.45..1
};

// Stateless hash of four words into [0, 1), an exact multiple of 2^-24.
float rnd (std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);

// Hits after the hammer macro: the ring's own hits plus or minus up to three
// per 16 steps. May be negative or above n; callers treat k <= 0 as no hits.
int effectiveHits (int steps, int hits, float hammer);

// Whether place p (already rotated, 0..n-1) of an n-step ring with k hits is a hit.
inline bool euclidHit (int p, int k, int n) { return (p * k) % n < k; }

// Maps a uniform value to a scale degree below max(1, range), favouring the
// root and the fifth of the scale.
int degreeOf (float r, int range, int scaleIndex);

int degree (int smith, int loopPos, long period, const SeqPatch& patch);

StepInfo info (int smith, long step, long period, const SeqPatch& patch);

// The shared clock of engine, view and export: at a beat position, the ring
// step and the period (which the ettan bar count restarts the rings on, or
// every 16 beats without it), and how far the beat is into the step, in
// steps. A step begins once the beat is within 1e-6 of a step of it, a
// period within 1e-9 of a beat.
struct ClockPos
{
    long step = 0, period = 0;
    double inStep = 0.0;
};
ClockPos clockAt (double beat, double beatsPerStep, int ettanBars);

// (step, period) of clockAt.
std::pair<long, long> stepClock (double beat, double beatsPerStep, int ettanBars);

// The beat from which the clock stands past (step, period): where the step
// or the period ends, whichever comes first, by the same rounding (a beat's
// own rounding may still put the change a sample either side).
double clockEnd (long step, long period, double beatsPerStep, int ettanBars);

// MIDI note of a step before any keyboard transposition.
int hitNote (int smith, const StepInfo& info, const SeqPatch& patch);

// Note of a scale degree on the endless ladder of a scale (floor division,
// so negative degrees step down).
int scaleNote (int degree, int scaleIndex);

} // namespace sm::rings
