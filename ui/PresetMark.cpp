/*
 * Tells whether the processor's parameters still match a factory preset. On first call
 * presetValues applies each preset in turn to a scratch processor and keeps its normalised values
 * in paramIds() order. movedFromPreset walks the same IDs and reports any difference beyond a
 * small tolerance.
 */
#include "PresetMark.h"

#include "FerrikProcessor.h"
#include "Presets.h"

#include <cmath>
#include <vector>

namespace
{
// Each preset's value of every parameter, normalised, in paramIds() order.
const std::vector<std::vector<float>>& presetValues()
{
    static const std::vector<std::vector<float>> values = [] {
        FerrikProcessor scratch;
        const auto& ids = sm::paramIds();
        std::vector<std::vector<float>> all;
        for (int p = 0; p < (int) sm::presets().size(); ++p)
        {
            scratch.applyPreset (p);
            std::vector<float> v;
            for (const auto& id : ids)
                v.push_back (scratch.apvts.getParameter (id)->getValue());
            all.push_back (std::move (v));
        }
        return all;
    }();
    return values;
}
} // namespace

bool movedFromPreset (const FerrikProcessor& processor, int index)
{
    const auto& all = presetValues();
    // An index outside the table, such as a negative one for no preset, counts as not moved.
    if (index < 0 || index >= (int) all.size())
        return false;
    const auto& ids = sm::paramIds();
    for (int i = 0; i < ids.size(); ++i)
    {
        // These three IDs are skipped whatever their value.
        if (ids[i] == "keys" || ids[i] == "spel" || ids[i] == "volym")
            continue;
        // A state restored from text may round a value in its last place.
        if (std::abs (processor.apvts.getParameter (ids[i])->getValue() - all[(size_t) index][(size_t) i]) > 1.0e-5f)
            return true;
    }
    return false;
}
