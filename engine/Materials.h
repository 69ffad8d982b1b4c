#pragma once

#include <vector>

// What each metal is made of: its mode ratios, strengths and relative ring
// times, how long it rings, and how loud each material and hammer is trimmed
// across the keyboard.

namespace sm
{

// Material and hammer indices, in the order of the material and hammer choices.
struct Mat { enum : int { stal = 0, gjut = 1, plat = 2, ror = 3, kedja = 4, ackord = 5 }; };
struct Ham { enum : int { hard = 0, mjuk = 1, gnista = 2, balg = 3 }; };

struct Mode
{
    float ratio;   // mode frequency over the struck frequency
    float weight;  // relative excitation strength
    float decay;   // ring time relative to the material's base ring time
};

// Rows of a material, index clamped to 0..5. ACKORD has no table (its modes
// come from a chord), so its list is empty. All tables, the plate and chain
// rows included, are built together on the first call and shared read-only.
const std::vector<Mode>& materialModes (int material);

// 60 dB ring time in seconds of the material at tone 0..1.
float baseT60 (int material, float tone);

// Output trim of a material and hammer at a MIDI note, interpolated between
// the trims at notes 33, 45, 57, 69 and 81.
float levelTrim (int material, int hammer, float note);

} // namespace sm
