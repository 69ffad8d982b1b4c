// What every form must show and play, from the processor itself (the code the
// VST3 and LV2 wrappers and the standalone all wrap), for the host tests:
//
//   host_reference table               JSON: the parameters (ID, name, plain
//                                      range and default, steps, and the value
//                                      texts at points across the range) and
//                                      the factory presets (category, name)
//   host_reference state P FILE        the state blob after factory preset P
//   host_reference render P BARS BPM RATE BLOCK FILE
//                                      preset P from beat 0 with a playing
//                                      transport and the tests' song (Song.h),
//                                      as interleaved 32-bit floats

#include "FerrikProcessor.h"
#include "Presets.h"
#include "SongRender.h"

#include <iostream>

namespace
{

// The normalised values at which texts are compared: every step of a stepped
// parameter, eleven points across a continuous one.
juce::Array<float> textPoints (const juce::RangedAudioParameter& p)
{
    juce::Array<float> points;
    const int steps = p.getNumSteps();
    const int n = p.isDiscrete() && steps > 1 && steps <= 128 ? steps : 11;
    for (int i = 0; i < n; ++i)
        points.add ((float) i / (float) (n - 1));
    return points;
}

juce::var table (FerrikProcessor& processor)
{
    juce::Array<juce::var> parameters, presets;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        auto* entry = new juce::DynamicObject();
        const auto& range = ranged->getNormalisableRange();
        entry->setProperty ("id", ranged->getParameterID());
        entry->setProperty ("name", ranged->getName (1024));
        entry->setProperty ("min", range.start);
        entry->setProperty ("max", range.end);
        entry->setProperty ("default", range.convertFrom0to1 (ranged->getDefaultValue()));
        entry->setProperty ("defaultNormalised", ranged->getDefaultValue());
        entry->setProperty ("steps", ranged->getNumSteps());
        entry->setProperty ("discrete", ranged->isDiscrete());
        entry->setProperty ("boolean", ranged->isBoolean());
        juce::Array<juce::var> points, texts;
        for (auto v : textPoints (*ranged))
        {
            points.add (v);
            texts.add (ranged->getText (v, 1024));
        }
        entry->setProperty ("points", points);
        entry->setProperty ("texts", texts);
        parameters.add (juce::var (entry));
    }
    for (const auto& preset : sm::presets())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("category", juce::String::fromUTF8 (preset.cat));
        entry->setProperty ("name", juce::String::fromUTF8 (preset.name));
        presets.add (juce::var (entry));
    }
    auto* result = new juce::DynamicObject();
    result->setProperty ("parameters", parameters);
    result->setProperty ("presets", presets);
    return juce::var (result);
}

bool render (FerrikProcessor& processor, int bars, double bpm, double rate, int block, const juce::File& out)
{
    const auto total = (juce::int64) std::llround (bars * 4.0 * 60.0 / bpm * rate);
    const auto samples = renderSong (processor, rate, block, bpm, total, song::midi (bpm, rate, bars));
    out.deleteFile();
    return out.replaceWithData (samples.data(), samples.size() * sizeof (float));
}

int usage()
{
    std::cerr << "usage: host_reference table | state PRESET FILE | render PRESET BARS BPM RATE BLOCK FILE\n";
    return 2;
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);
    FerrikProcessor processor;

    if (args.size() == 1 && args[0] == "table")
    {
        std::cout << juce::JSON::toString (table (processor), true) << "\n";
        return 0;
    }
    if (args.size() == 3 && args[0] == "state")
    {
        processor.applyPreset (args[1].getIntValue());
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return juce::File (args[2]).replaceWithData (blob.getData(), blob.getSize()) ? 0 : 1;
    }
    if (args.size() == 7 && args[0] == "render")
    {
        processor.applyPreset (args[1].getIntValue());
        return render (processor, args[2].getIntValue(), args[3].getDoubleValue(), args[4].getDoubleValue(),
                       args[5].getIntValue(), juce::File (args[6]))
                   ? 0
                   : 1;
    }
    return usage();
}
