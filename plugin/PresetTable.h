#pragma once

#include <vector>

// The records of the factory library and the library itself: 36 complete
// settings of the forge in six categories. A preset holds no keyboard
// settings and no output volume. Plain C++: the engine bench plays preset 0
// without JUCE.

namespace sm
{

// Fields in the host order of a smith's parameters.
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

} // namespace sm
