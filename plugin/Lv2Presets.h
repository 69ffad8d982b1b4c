#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The factory presets as LV2 presets, for the preset menus of LV2 hosts: each
// carries the state a host hands back through the state interface, holding
// what choosing the preset in the editor sets (every parameter but the
// keyboard settings and the volume, the hardening released) and the preset's
// index, so a host's choice applies it exactly as the editor's chooser does.

namespace sm
{

struct Lv2Preset
{
    juce::String uri;        // <plug-in URI>/preset/<name in plain letters>
    juce::String label;      // "CATEGORY / Name"
    juce::String comment;
    juce::String stateText;  // the state blob as JUCE's LV2 wrapper stores it
};

std::vector<Lv2Preset> lv2Presets (const juce::String& pluginUri);

// presets.ttl of the bundle: every preset with its label, comment and state.
juce::String presetsTurtle (const juce::String& pluginUri, const std::vector<Lv2Preset>&);

} // namespace sm
