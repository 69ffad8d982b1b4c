/*
 * A listener that tallies gesture begins and ends per parameter index, ignoring value changes and
 * processor notifications.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// Counts the host-visible gestures a processor sends, per parameter index.
struct GestureCounter : juce::AudioProcessorListener
{
    // An index has no entry until its first gesture.
    std::map<int, int> begins, ends;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
};
