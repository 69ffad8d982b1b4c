#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's message manager must exist for processors, parameters and editors.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
