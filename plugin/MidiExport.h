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
// true note-off 90 % of a step later.
juce::MidiFile ringPatternMidi (const SeqPatch& patch, int bars);

// "FERRIK-ringar.mid" in $TMPDIR, or in /tmp when TMPDIR is unset or empty.
juce::File midiExportFile();

} // namespace sm
