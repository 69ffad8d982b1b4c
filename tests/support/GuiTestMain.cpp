#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The main of the test binaries that build components (editor, language).
// JUCE's message manager must exist for components. The settings file lives
// under HOME: every test of this binary sees a fresh temporary one, never the
// user's.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("ferrik-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
