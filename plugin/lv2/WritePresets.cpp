// Writes the bundle's presets.ttl at build time: the factory presets as LV2
// presets (see Lv2Presets.h). Usage: ferrik-lv2-presets <presets.ttl>

#include "Lv2Presets.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <set>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ferrik-lv2-presets <presets.ttl>\n";
        // Status 2 marks a usage error. Failures below return 1.
        return 2;
    }
    // Keeps JUCE initialised until main returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto presets = sm::lv2Presets (JucePlugin_LV2URI);
    std::set<juce::String> uris;
    // The first repeated URI ends the run before any file is written.
    for (const auto& p : presets)
        if (! uris.insert (p.uri).second)
        {
            std::cerr << "two presets share the URI " << p.uri << "\n";
            return 1;
        }
    // A relative argument is taken from the working directory, and an absolute one is used as it
    // stands.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1]))));
    // Plain text without a Unicode header, with "\n" line endings.
    if (! out.replaceWithText (sm::presetsTurtle (JucePlugin_LV2URI, presets), false, false, "\n"))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
