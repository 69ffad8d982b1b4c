/*
 * Carries out the host helpers: a process-wide Hosting holds the VST3 and LV2 formats, made by
 * startHosting and dropped by stopHosting, and describe and load may only run between those two
 * calls. The state helpers move between a host's saved state and the plug-in's own blob. The VST3
 * form keeps the blob as base64 inside an IComponent XML element, and the LV2 form keeps it as
 * encoded text inside a Turtle literal. The reference helpers run ferrik-render and the reference
 * program as child processes, which write to scratch files that are read back and then deleted.
 * compare and describe(Comparison) measure where two interleaved stereo renders part.
 */
#include "HostFixture.h"

#include "FloatWav.h"
#include "SongRender.h"
#include "StateText.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace host
{

namespace
{

struct Hosting
{
    // The LV2 search path is the build's bundle folder alone, so the URI lookup in describe finds
    // this build's bundle.
    Hosting()
    {
        // The LV2 world is made with the user's folders (~/.lv2 lies under the
        // temporary HOME main sets) and then given the build's bundle folder alone.
        lv2.searchPathsForPlugins (juce::FileSearchPath (juce::File (FERRIK_LV2_BUNDLE_DIR).getParentDirectory().getFullPathName()),
                                   false, false);
    }

    // The cast gives both branches of the conditional one type; any form other than vst3 gets the
    // LV2 format.
    juce::AudioPluginFormat& format (Form f) { return f == Form::vst3 ? static_cast<juce::AudioPluginFormat&> (vst3) : lv2; }

    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
};

std::unique_ptr<Hosting>& hosting()
{
    // This stays null until startHosting runs, so describe and load, which go through it, need
    // startHosting first.
    static std::unique_ptr<Hosting> h;
    return h;
}

juce::File scratchFile (const juce::String& suffix)
{
    // Each call gets a name not yet taken in the temp folder, so outputs from earlier runs are not
    // read back by mistake; callers delete the file.
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ferrik-host", suffix, false);
}

// Runs a program to its end; throws with its output when it fails.
juce::String run (const juce::StringArray& command)
{
    // All output is read before the wait, and the wait is limited to 300000 ms. A start failure, a
    // timeout or a nonzero exit each throws, and the last two carry the program's output.
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        throw std::runtime_error ("cannot start " + command[0].toStdString());
    const auto output = process.readAllProcessOutput();
    if (! process.waitForProcessToFinish (300000) || process.getExitCode() != 0)
        throw std::runtime_error (command.joinIntoString (" ").toStdString() + " failed: " + output.toStdString());
    return output;
}

std::vector<float> readFloats (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());
    // Only whole floats are kept; for example, a 10-byte file gives 2 samples and its last 2 bytes
    // are dropped.
    std::vector<float> samples (data.getSize() / sizeof (float));
    std::memcpy (samples.data(), data.getData(), samples.size() * sizeof (float));
    return samples;
}

const std::string lv2StateKey = (lv2Uri + ":StateString").toStdString();

// The state text a JUCE LV2 plug-in keeps under its StateString key, inside
// the Turtle of a host's saved state.
std::pair<size_t, size_t> stateLiteral (const std::string& turtle)
{
    // The literal runs from just past the opening quote up to the first quote after it; the
    // returned pair is that open and close, and neither quote is inside the range.
    const std::string key = "<" + lv2StateKey + "> \"";
    const auto start = turtle.find (key);
    if (start == std::string::npos)
        throw std::runtime_error ("no state property in\n" + turtle);
    const auto open = start + key.size();
    const auto close = turtle.find ('"', open);
    if (close == std::string::npos)
        throw std::runtime_error ("unterminated state text in\n" + turtle);
    return { open, close };
}

} // namespace

juce::File vst3Bundle()
{
    // The bundle lies two folders above the folder the build places the library in.
    return juce::File (FERRIK_VST3_LIBRARY_DIR).getParentDirectory().getParentDirectory();
}

void startHosting()
{
    hosting() = std::make_unique<Hosting>();
}

void stopHosting()
{
    hosting().reset();
}

juce::PluginDescription describe (Form f)
{
    juce::OwnedArray<juce::PluginDescription> found;
    // The VST3 is found by its bundle path and the LV2 by its URI; only the first description
    // found is used.
    const auto where = f == Form::vst3 ? vst3Bundle().getFullPathName() : lv2Uri;
    hosting()->format (f).findAllTypesForFile (found, where);
    if (found.isEmpty())
        throw std::runtime_error (std::string (formName (f)) + ": no plug-in at " + where.toStdString());
    return *found[0];
}

std::unique_ptr<juce::AudioPluginInstance> load (Form f, double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = hosting()->format (f).createInstanceFromDescription (describe (f), sampleRate, blockSize, error);
    if (instance == nullptr)
        throw std::runtime_error (std::string (formName (f)) + " did not load: " + error.toStdString());
    return instance;
}

juce::MemoryBlock stateBlob (juce::AudioPluginInstance& instance, Form f)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    if (f == Form::vst3)
    {
        // The VST3 host state is XML in JUCE's binary wrapping, and the text of its IComponent
        // child is the base64 of the component's stream.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        juce::MemoryBlock blob;
        if (component == nullptr || ! blob.fromBase64Encoding (component->getAllSubText()))
            throw std::runtime_error ("the VST3 host state holds no component state");
        return blob;
    }
    // The LV2 state is Turtle text. Its StateString literal is decoded back into bytes, and a
    // failed decode throws.
    const auto turtle = saved.toString().toStdString();
    const auto [open, close] = stateLiteral (turtle);
    const auto blob = ferrik::decodeStateText (turtle.substr (open, close - open));
    if (! blob)
        throw std::runtime_error ("malformed LV2 state text");
    return { blob->data(), blob->size() };
}

juce::String stateText (const juce::MemoryBlock& blob)
{
    // The blob is read as 4 bytes, then a little-endian length at offset 4, then the text from
    // offset 8. It must hold length + 9 bytes, so a length of 100 needs 109 bytes; anything
    // shorter gives an empty string.
    if (blob.getSize() < 9)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt ((const char*) blob.getData() + 4);
    if ((size_t) length + 9 > blob.getSize())
        return {};
    return juce::String::fromUTF8 ((const char*) blob.getData() + 8, (int) length);
}

void restoreBlob (juce::AudioPluginInstance& instance, Form f, const juce::MemoryBlock& blob)
{
    if (f == Form::vst3)
    {
        // This builds the same shape that stateBlob reads: a VST3PluginState element holding one
        // IComponent text.
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (blob.toBase64Encoding());
        juce::MemoryBlock saved;
        juce::AudioProcessor::copyXmlToBinary (state, saved);
        instance.setStateInformation (saved.getData(), (int) saved.getSize());
        return;
    }
    // The LV2 form needs a Turtle to carry the blob, so the instance's current state is the
    // template. Only its StateString literal is swapped before the whole text goes back in.
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    auto turtle = saved.toString().toStdString();
    const auto [open, close] = stateLiteral (turtle);
    turtle.replace (open, close - open, ferrik::encodeStateText (std::string ((const char*) blob.getData(), blob.getSize())));
    instance.setStateInformation (turtle.data(), (int) turtle.size());
}

void choosePreset (juce::AudioPluginInstance& instance, Form f, int index)
{
    // The LV2 form has no program list here, so the reference program's saved state for that
    // preset is restored instead.
    if (f == Form::vst3)
        instance.setCurrentProgram (index);
    else
        restoreBlob (instance, f, referenceState (index));
}

juce::int64 songLength (const Song& s)
{
    // Four beats per bar at 60/bpm seconds each; the defaults of 8 bars at 128 bpm and 48000 Hz
    // give 15 s, which is 720000 samples.
    return (juce::int64) std::llround (s.bars * 4.0 * 60.0 / s.bpm * s.sampleRate);
}

std::vector<float> render (juce::AudioPluginInstance& instance, const Song& s)
{
    // All buses are enabled before the render, and the instance's resources are released once it
    // ends.
    instance.enableAllBuses();
    auto samples = renderSong (instance, s.sampleRate, s.blockSize, s.bpm, songLength (s),
                               s.midi ? song::midi (s.bpm, s.sampleRate, s.bars) : std::vector<song::Event> {});
    instance.releaseResources();
    return samples;
}

std::vector<float> ferrikRender (int index, const Song& s)
{
    const auto wav = scratchFile (".wav");
    // The float format is asked for so that the samples compare with the hosted render without a
    // conversion; a WAV with anything but two channels throws.
    run ({ FERRIK_RENDER, "--preset", juce::String (index), "--bars", juce::String (s.bars), "--bpm", juce::String (s.bpm),
           "--rate", juce::String ((int) s.sampleRate), "--block", juce::String (s.blockSize), "--format", "float", "-o",
           wav.getFullPathName() });
    int channels = 0;
    auto samples = ferrik::readFloatWav (wav.getFullPathName().toStdString(), channels);
    wav.deleteFile();
    if (channels != 2)
        throw std::runtime_error ("ferrik-render wrote " + std::to_string (channels) + " channels");
    return samples;
}

std::vector<float> referenceRender (int index, const Song& s)
{
    const auto raw = scratchFile (".raw");
    // The reference program writes bare floats, which readFloats takes as they are.
    run ({ FERRIK_REFERENCE, "render", juce::String (index), juce::String (s.bars), juce::String (s.bpm),
           juce::String (s.sampleRate), juce::String (s.blockSize), raw.getFullPathName() });
    auto samples = readFloats (raw);
    raw.deleteFile();
    return samples;
}

juce::MemoryBlock referenceState (int index)
{
    const auto file = scratchFile (".state");
    run ({ FERRIK_REFERENCE, "state", juce::String (index), file.getFullPathName() });
    juce::MemoryBlock blob;
    file.loadFileAsData (blob);
    file.deleteFile();
    return blob;
}

juce::var referenceTable()
{
    // Being static, the table program runs once per process, and later calls return the same
    // parsed value.
    static const juce::var table = juce::JSON::parse (run ({ FERRIK_REFERENCE, "table" }));
    return table;
}

Comparison compare (const std::vector<float>& a, const std::vector<float>& b)
{
    Comparison c;
    c.sameLength = a.size() == b.size();
    // Only frames present in both renders are compared; for example, 10 samples against 8 gives 4
    // frames, and sameLength stays false.
    c.frames = std::min (a.size(), b.size()) / 2;
    for (size_t i = 0; i < c.frames * 2; ++i)
    {
        // The peak is taken from the first render only, over every compared sample, whether it
        // differs or not.
        c.peak = std::max (c.peak, std::abs (a[i]));
        const float d = std::abs (a[i] - b[i]);
        // The test is exact equality: differing counts samples, firstDiffering is the frame of the
        // first one (i / 2), and largest is measured over differing samples alone.
        if (a[i] != b[i])
        {
            if (c.differing++ == 0)
                c.firstDiffering = i / 2;
            c.largest = std::max (c.largest, d);
        }
    }
    return c;
}

std::string describe (const Comparison& c)
{
    std::ostringstream s;
    if (! c.sameLength)
        s << "lengths differ; ";
    // For example, "lengths differ; 3 of 8 samples differ, from frame 1, by up to 0.5 (peak 0.9)".
    s << c.differing << " of " << c.frames * 2 << " samples differ";
    if (c.differing > 0)
        s << ", from frame " << c.firstDiffering << ", by up to " << c.largest << " (peak " << c.peak << ")";
    return s.str();
}

} // namespace host
