#pragma once

#include "../support/GestureCounter.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A left-button mouse event at pos on a component whose press began at down
// (as a drag delivers it).
inline juce::MouseEvent pointerAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> down)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos,
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, 1, false);
}

inline juce::MouseEvent pointerAt (juce::Component& c, juce::Point<float> pos)
{
    return pointerAt (c, pos, pos);
}

