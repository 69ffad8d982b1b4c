#pragma once

// A fresh HOME (and XDG_CONFIG_HOME) for a whole test program, never the
// user's: settings files, ~/.lv2 and the like are read and written there. It
// goes when the object does. Make it before JUCE, which reads HOME once.

#include <juce_core/juce_core.h>

#include <cstdlib>

class TemporaryHome
{
public:
    TemporaryHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("ferrik-home", "", false);
};
