// libFuzzer's entry points for one target; FERRIK_FUZZ_TARGET names it.
#include "FuzzTargets.h"

#include <juce_events/juce_events.h>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI(); // for the whole run, never torn down
    (void) initialiser;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return FERRIK_FUZZ_TARGET (data, size);
}
