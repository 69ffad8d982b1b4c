// Replays every stored fuzz input, the seed corpora and every input that once
// broke a target, through the same functions the fuzzers run. A broken
// property aborts the binary.

#include "FuzzTargets.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace
{
std::vector<juce::File> inputsIn (const juce::String& folder)
{
    const juce::File dir (juce::String (FERRIK_FUZZ_DIR) + "/" + folder);
    auto files = dir.findChildFiles (juce::File::findFiles, false);
    files.sort();
    return { files.begin(), files.end() };
}

int replay (const juce::String& folder, int (*target) (const std::uint8_t*, std::size_t))
{
    int count = 0;
    for (const auto& file : inputsIn (folder))
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        SCOPED_TRACE (file.getFullPathName().toStdString());
        target (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        ++count;
    }
    return count;
}
} // namespace

TEST (FuzzReplay, StateSeedsAndPastCrashes)
{
    EXPECT_GE (replay ("corpus/state", fuzzState), 5);
    replay ("regressions/state", fuzzState);
}

TEST (FuzzReplay, EngineSeedsAndPastCrashes)
{
    EXPECT_GE (replay ("corpus/engine", fuzzEngine), 3);
    replay ("regressions/engine", fuzzEngine);
}

// The empty and the tiniest inputs, which no corpus keeps.
TEST (FuzzReplay, EmptyInputs)
{
    const std::uint8_t one[] = { 0x56 };
    fuzzState (nullptr, 0);
    fuzzState (one, 1);
    fuzzEngine (nullptr, 0);
    fuzzEngine (one, 1);
}
