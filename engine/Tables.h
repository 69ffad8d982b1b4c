#pragma once

#include <vector>

// The forge's fixed musical vocabulary. Every lookup clamps its index into
// the table, so no caller can read outside it.

namespace sm
{

const std::vector<int>& scale (int index);   // semitones above the root
const std::vector<int>& chord (int index);   // semitones above the struck note
double rateBeats (int index);                 // beats per ring step
double stepBeats (int rate, bool storm);      // the same, halved while the storm is held
double ekoBeats (int index);                  // echo delay in beats
int ettanBars (int index);                    // bars per restart period, 0 = never

namespace rings
{
int baseMidi (int smith);                     // degree 0, octave 0, root C
}

} // namespace sm
