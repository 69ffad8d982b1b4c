#pragma once

#include "ArmColours.h"
#include "FerrikEditor.h"
#include "FerrikProcessor.h"
#include "Installningar.h"
#include "Sprak.h"

#include <gtest/gtest.h>

namespace juce
{
// JUCE's own message pump step (its Linux event loop).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Runs every message already posted (asynchronous calls, timer callbacks).
inline void pumpMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// A processor with its editor in a chosen language, built from an absent or
// a stored settings file under the test's HOME.
class EditorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        editor.reset();
        settingsFile().deleteFile();
        sprak::laddat() = false;
        sprak::lage() = false;
    }

    static juce::File settingsFile() { return sprak::installningar().getDefaultFile(); }

    static juce::String storedLanguage()
    {
        juce::PropertiesFile file (sprak::installningar());
        return file.getValue ("sprak");
    }

    void open (bool english)
    {
        editor.reset();
        sprak::sparaSprak (english);
        editor = std::make_unique<FerrikEditor> (processor);
    }

    FerrikContent& content() { return *editor->getContent(); }

    FerrikProcessor processor;
    std::unique_ptr<FerrikEditor> editor;
};

// A plain left click at (x, y) of a component, for its mouseDown.
inline juce::MouseEvent clickAt (juce::Component& c, int x, int y)
{
    const juce::Point<float> p ((float) x, (float) y);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

// What a component paints on its own, at its size.
inline juce::Image paintOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
