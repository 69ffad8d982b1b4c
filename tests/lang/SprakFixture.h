#pragma once

#include "Installningar.h"
#include "Sprak.h"

#include <gtest/gtest.h>

// Starts every test with nothing loaded and no settings file, and leaves
// the process that way.
class SprakTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static juce::File settingsFile() { return sprak::installningar().getDefaultFile(); }

    static void english()
    {
        sprak::laddat() = true;
        sprak::lage() = true;
    }

private:
    static void reset()
    {
        settingsFile().deleteFile();
        sprak::laddat() = false;
        sprak::lage() = false;
    }
};
