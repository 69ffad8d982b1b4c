#pragma once

#include "Transport.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The standalone instrument's window: JUCE's standalone window around the
// editor (audio and MIDI devices, saved state, window position), with the
// transport's controls in its title bar: start/stop (also the space bar) and
// the tempo, which is kept with the other settings. It plays through JACK when
// a JACK server runs, otherwise through JUCE's default (ALSA).
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow (const juce::String& title, juce::PropertySet* settings);
    ~StandaloneWindow() override;

    Transport& getTransport() { return transport; }

    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void handleMenu (int result);
    void preferJack();
    void attachTransport();
    void detachTransport();
    void showTransportState();

    Transport transport;
    juce::TextButton playButton;
    juce::Slider tempo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneWindow)
};
