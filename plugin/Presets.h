#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The factory library: 36 complete settings of the forge in six categories.
// A preset holds no keyboard settings and no output volume.

namespace sm
{

struct PresetRing
{
    bool on;
    int steg, slag, vrid, takt, mat, ham, toner, omf, okt;
    float klang, ljus, studs, kedja;
    int lag;
    float glid, pan, niva;
};

struct Preset
{
    const char* cat;   // UTF-8, one of presetCats()
    const char* name;  // UTF-8
    PresetRing rings[4];
    int skala, grund, ackord, ettan, seed;
    float dejavu, kaos, sympati, gnistor, hardning, rost, sub, hammare, glod, eko;
    int ekotid;
    float rum;
};

const std::vector<Preset>& presets();
const juce::StringArray& presetCats();

} // namespace sm
