#include "TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The main of the test binaries that build components (editor, language).
// JUCE's message manager must exist for components. The settings file lives
// under HOME: every test of this binary sees a fresh temporary one, never the
// user's.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
