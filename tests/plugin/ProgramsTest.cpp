// The factory library as a host's program list: a VST3 host lists the 36
// presets and choosing one applies it as the editor's chooser does; every
// other form keeps the single unnamed program that does nothing.

#include "FerrikProcessor.h"
#include "Presets.h"

#include <gtest/gtest.h>

namespace
{

std::unique_ptr<FerrikProcessor> processorFor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto p = std::make_unique<FerrikProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return p;
}

juce::String stateOf (FerrikProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return juce::String::fromUTF8 ((const char*) blob.getData() + 8, (int) blob.getSize() - 9);
}

} // namespace

TEST (Programs, Vst3ListsTheFactoryPresetsAndAppliesThem)
{
    auto p = processorFor (juce::AudioProcessor::wrapperType_VST3);
    const auto& library = sm::presets();
    ASSERT_EQ (p->getNumPrograms(), (int) library.size());
    EXPECT_EQ (p->getProgramName (0), juce::String::fromUTF8 ("DUBSTABS / Kolbädden"));
    EXPECT_EQ (p->getProgramName (35), juce::String::fromUTF8 ("KAOS / Rost och ärg"));
    EXPECT_EQ (p->getProgramName (36), "");
    EXPECT_EQ (p->getProgramName (-1), "");
    EXPECT_EQ (p->getCurrentProgram(), 0);

    auto chooser = processorFor (juce::AudioProcessor::wrapperType_Undefined);
    for (int i : { 12, 35, 0, 7 })
    {
        p->setCurrentProgram (i);
        chooser->applyPreset (i);
        EXPECT_EQ (p->getCurrentProgram(), i);
        EXPECT_EQ (p->currentPreset.load(), i);
        EXPECT_EQ (stateOf (*p), stateOf (*chooser)) << "program " << i;
    }

    // Out of range: nothing changes.
    const auto before = stateOf (*p);
    p->setCurrentProgram (36);
    p->setCurrentProgram (-1);
    EXPECT_EQ (stateOf (*p), before);

    // A state that names no preset shows as the first program.
    p->currentPreset = -1;
    EXPECT_EQ (p->getCurrentProgram(), 0);
}

TEST (Programs, OtherFormsKeepOneUnnamedProgram)
{
    for (auto type : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_Standalone,
                       juce::AudioProcessor::wrapperType_Undefined })
    {
        auto p = processorFor (type);
        p->applyPreset (12);
        const auto before = stateOf (*p);
        EXPECT_EQ (p->getNumPrograms(), 1) << type;
        EXPECT_EQ (p->getCurrentProgram(), 0) << type;
        EXPECT_EQ (p->getProgramName (0), "") << type;
        p->setCurrentProgram (3);
        p->setCurrentProgram (0);
        EXPECT_EQ (stateOf (*p), before) << type;
    }
}
