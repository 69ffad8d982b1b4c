#include "HostFixture.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

// The host tests' main: JUCE's message manager on this thread, which every
// host call here is made on (the audio calls too, one at a time), and a fresh
// HOME, so that neither an installed ~/.lv2/Ferrik.lv2 nor the user's settings
// can reach the plug-ins under test.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    host::startHosting();
    const int result = RUN_ALL_TESTS();
    host::stopHosting();
    return result;
}
