#include "StandaloneWindow.h"

#include "ArmColours.h"

namespace
{
const juce::Identifier tempoKey { "tempo" };
const juce::String playSymbol = juce::String::fromUTF8 ("\xe2\x96\xb6"), stopSymbol = juce::String::fromUTF8 ("\xe2\x96\xa0");
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title, ArmColours::ground, settings, false)
{
    if (auto* props = pluginHolder->settings.get())
        transport.setBpm (props->getDoubleValue (tempoKey.toString(), Transport::defaultBpm));

    playButton.setTooltip ("Start / stop (space)");
    playButton.onClick = [this] {
        transport.togglePlaying();
        showTransportState();
    };
    playButton.setWantsKeyboardFocus (false);
    juce::Component::addAndMakeVisible (playButton);

    tempo.setSliderStyle (juce::Slider::LinearBar);
    tempo.setRange (Transport::minBpm, Transport::maxBpm, 0.1);
    tempo.setNumDecimalPlacesToDisplay (1);
    tempo.setTextValueSuffix (" BPM");
    tempo.setVelocityBasedMode (true);
    tempo.setVelocityModeParameters (0.4, 1, 0.05, false);
    tempo.setDoubleClickReturnValue (true, Transport::defaultBpm);
    tempo.setValue (transport.getBpm(), juce::dontSendNotification);
    tempo.setTooltip ("Tempo: drag, click to type, double-click for 128");
    tempo.setWantsKeyboardFocus (false);
    tempo.onValueChange = [this] {
        transport.setBpm (tempo.getValue());
        if (auto* props = pluginHolder->settings.get())
            props->setValue (tempoKey.toString(), transport.getBpm());
    };
    juce::Component::addAndMakeVisible (tempo);

    setWantsKeyboardFocus (true);
    preferJack();
    attachTransport();
    showTransportState();
    resized();
}

StandaloneWindow::~StandaloneWindow()
{
    detachTransport();
}

// JUCE tries ALSA before JACK and would take the sound card JACK is serving:
// while a JACK server runs (JUCE finds its devices only then), play through it.
// Not kept as the player's choice, so that the next start looks again.
void StandaloneWindow::preferJack()
{
    auto& devices = getDeviceManager();
    if (devices.getCurrentAudioDeviceType() == "JACK")
        return;
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
        {
            type->scanForDevices();
            if (! type->getDeviceNames().isEmpty())
                devices.setCurrentAudioDeviceType ("JACK", false);
        }
}

// The play head is swapped under the processor's callback lock, which the
// audio callback holds while it renders (JUCE's player installs a play head of
// its own for that time when the processor has none). The transport joins the
// device's callbacks after the player's, so it counts each block once rendered.
void StandaloneWindow::attachTransport()
{
    if (auto* processor = getAudioProcessor())
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->setPlayHead (&transport);
    }
    getDeviceManager().addAudioCallback (&transport);
}

void StandaloneWindow::detachTransport()
{
    getDeviceManager().removeAudioCallback (&transport);
    if (auto* processor = getAudioProcessor())
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->setPlayHead (nullptr);
    }
}

void StandaloneWindow::showTransportState()
{
    playButton.setButtonText (transport.isPlaying() ? stopSymbol : playSymbol);
    playButton.setToggleState (transport.isPlaying(), juce::dontSendNotification);
}

bool StandaloneWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        transport.togglePlaying();
        showTransportState();
        return true;
    }
    return juce::StandaloneFilterWindow::keyPressed (key);
}

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    const int h = getTitleBarHeight() - 8;
    playButton.setBounds (72, 4, 30, h + 2);
    tempo.setBounds (106, 4, 104, h + 2);
}

// JUCE's options menu, with the transport handed to the new processor after a
// reset to the default state.
void StandaloneWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu m;
    m.addItem (1, TRANS ("Audio/MIDI Settings..."));
    m.addSeparator();
    m.addItem (2, TRANS ("Save current state..."));
    m.addItem (3, TRANS ("Load a saved state..."));
    m.addSeparator();
    m.addItem (4, TRANS ("Reset to default state"));
    m.showMenuAsync (juce::PopupMenu::Options(), [safe = SafePointer<StandaloneWindow> (this)] (int result) {
        if (safe != nullptr)
            safe->handleMenu (result);
    });
}

void StandaloneWindow::handleMenu (int result)
{
    switch (result)
    {
        case 1: pluginHolder->showAudioSettingsDialog(); break;
        case 2: pluginHolder->askUserToSaveState(); break;
        case 3: pluginHolder->askUserToLoadState(); break;
        case 4:
            detachTransport();
            resetToDefaultState();
            attachTransport();
            break;
        default: break;
    }
}
