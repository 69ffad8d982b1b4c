#include "HostFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The host tests' main: JUCE's message manager on this thread, which every
// host call here is made on (the audio calls too, one at a time), and a fresh
// HOME, so that neither an installed ~/.lv2/Ferrik.lv2 nor the user's settings
// can reach the plug-ins under test.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("ferrik-host-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        host::startHosting();
        result = RUN_ALL_TESTS();
        host::stopHosting();
    }
    home.deleteRecursively();
    return result;
}
