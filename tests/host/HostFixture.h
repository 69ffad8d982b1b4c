#pragma once

// The host tests' host: Ferrik's VST3 and LV2 bundles from this build, loaded
// through JUCE's hosting classes as a DAW loads them (the VST3 by its file, the
// LV2 by its URI from the build's bundle folder, never from an installed
// copy), driven with a full transport and MIDI, their state read and written
// as a host keeps it; and the references the forms are held to: ferrik-render
// and the processor itself (host_reference).

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

namespace host
{

enum class Form { vst3, lv2 };

inline const char* formName (Form f) { return f == Form::vst3 ? "VST3" : "LV2"; }

inline const juce::String lv2Uri = "https://ostvind.se/plugins/ferrik";

// Ferrik.vst3 as this build makes it.
juce::File vst3Bundle();

// Made in main, inside JUCE's lifetime; the plug-in formats live as long.
void startHosting();
void stopHosting();

juce::PluginDescription describe (Form);
std::unique_ptr<juce::AudioPluginInstance> load (Form, double sampleRate = 48000.0, int blockSize = 512);

// The plug-in's own state blob, as the form keeps it in a host's project: the
// VST3 component's stream, the LV2 state's text decoded.
juce::MemoryBlock stateBlob (juce::AudioPluginInstance&, Form);
// The XML text inside a blob (its length field says how long), or nothing.
juce::String stateText (const juce::MemoryBlock& blob);
void restoreBlob (juce::AudioPluginInstance&, Form, const juce::MemoryBlock&);

// Factory preset `index` as the form offers it: the VST3 program, the LV2 state
// of a fresh instance after that preset (the reference's blob).
void choosePreset (juce::AudioPluginInstance&, Form, int index);

struct Song
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 128.0;
    int bars = 8;
    bool midi = false; // the gestures and keyboard notes of Song.h
};

juce::int64 songLength (const Song&);

// The instance from beat 0 through the song, playing, a full position every
// block; interleaved stereo.
std::vector<float> render (juce::AudioPluginInstance&, const Song&);

// ferrik-render's float WAV of preset `index` (the song without MIDI).
std::vector<float> ferrikRender (int index, const Song&);

// The processor's own render of preset `index` with the song's MIDI.
std::vector<float> referenceRender (int index, const Song&);
juce::MemoryBlock referenceState (int index);
// host_reference's table: "parameters" and "presets".
juce::var referenceTable();

// Where two renders part: frames, the first differing one, the largest
// difference and the peak of the first.
struct Comparison
{
    size_t frames = 0, differing = 0, firstDiffering = 0;
    float largest = 0.0f, peak = 0.0f;
    bool sameLength = false;
    bool identical() const { return sameLength && differing == 0; }
};
Comparison compare (const std::vector<float>& a, const std::vector<float>& b);
std::string describe (const Comparison&);

} // namespace host
