#pragma once

#include "PresetTable.h"

#include <juce_core/juce_core.h>

// The factory library as the editor offers it: the presets by category.

namespace sm
{

const juce::StringArray& presetCats();

} // namespace sm
