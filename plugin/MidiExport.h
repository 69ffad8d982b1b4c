#pragma once

#include "Patch.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The rings' patterns as a Standard MIDI File: what the rings play from beat 0
// with the current settings, one track per smith that is on, without the
// live performance (keyboard, gestures) and the engine's extra strikes.

namespace sm
{

constexpr int midiTicksPerQuarter = 960;
constexpr int maxExportBars = 64;

// `bars` bars of 4 beats, clamped to 1..maxExportBars. Track "SMED n" on
// channel n for each smith n that is on; every sounding hit is a note-on and a
// true note-off 90 % of a step later. Every track ends exactly at the last
// bar's end, and the first carries bpm (clamped to 20..400) and 4/4 at tick
// 0, so a host imports a clip of whole bars at the tempo it was made at.
juce::MidiFile ringPatternMidi (const SeqPatch& patch, int bars, double bpm);

// "FERRIK-ringar.mid" in $TMPDIR, or in /tmp when TMPDIR is unset or empty.
juce::File midiExportFile();

} // namespace sm
