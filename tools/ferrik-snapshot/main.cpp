// Renders the editor without a window to PNG files, in Swedish and English,
// with and without the about card:
//   ferrik-snapshot [output folder] [--beats B1,B2,...]
// writes ferrik-sv.png, ferrik-en.png, ferrik-sv-about.png, ferrik-en-about.png.
// The forge plays for a second first, so the picture shows a running state.
// With --beats it instead plays preset 0 from beat 0 up to each given beat
// (at 128 BPM, the editor's timer ticking through the last two beats so
// flashes and sparks are live) and writes ferrik-sv-b<beat>.png and
// ferrik-en-b<beat>.png for each.
// The language is chosen through a temporary settings folder: the user's own
// settings file is neither read nor written.

#include "FerrikEditor.h"
#include "FerrikProcessor.h"
#include "Installningar.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int tickSamples = 1200; // 25 ms: one editor timer tick
constexpr int hostBlock = 240;    // 5 ms, as a host at low latency

void play (FerrikProcessor& processor, int samples, int block = 512)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int done = 0; done < samples; done += block)
        processor.processBlock (buffer, midi);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

int save (juce::Component& editor, const juce::File& file)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    if (! writePng (image, file))
        return 1;
    std::cout << file.getFullPathName() << "\n";
    return 0;
}

int overview (const juce::File& out)
{
    int failures = 0;
    FerrikProcessor processor;
    processor.prepareToPlay (sampleRate, 512);
    play (processor, (int) sampleRate);

    for (const bool english : { false, true })
    {
        sprak::sparaSprak (english);
        FerrikEditor editor (processor);
        auto& content = *editor.getContent();
        content.stopTimer();
        for (int tick = 0; tick < 3; ++tick)
            content.timerCallback();

        const juce::String name = english ? "ferrik-en" : "ferrik-sv";
        for (const bool withAbout : { false, true })
        {
            content.about->setVisible (withAbout);
            if (withAbout)
                content.about->toFront (false);
            failures += save (editor, out.getChildFile (name + (withAbout ? "-about" : "") + ".png"));
        }
    }
    return failures;
}

// Preset 0 played from beat 0 to the beat, the last two beats with the
// editor open and its timer ticking as it would in a host.
int atBeat (const juce::File& out, double beat)
{
    int failures = 0;
    const int total = juce::jmax (0, (int) (beat * 60.0 / 128.0 * sampleRate));
    const int tail = juce::jmin (total, (int) (2.0 * 60.0 / 128.0 * sampleRate));
    for (const bool english : { false, true })
    {
        FerrikProcessor processor;
        processor.prepareToPlay (sampleRate, hostBlock);
        play (processor, total - tail, hostBlock);

        sprak::sparaSprak (english);
        FerrikEditor editor (processor);
        auto& content = *editor.getContent();
        content.stopTimer();
        // Without a window nothing paints between ticks: paint the rings the
        // way a host's 40 Hz repaint would, so sparks leave the step they
        // struck on.
        auto frame = [&content] {
            content.ringView.createComponentSnapshot (content.ringView.getLocalBounds());
        };
        frame();
        content.timerCallback(); // a fresh content takes every earlier strike for new
        for (int done = 0; done < tail; done += tickSamples)
        {
            play (processor, tickSamples, hostBlock);
            frame();
            content.timerCallback();
        }
        const auto name = juce::String (english ? "ferrik-en-b" : "ferrik-sv-b") + juce::String (beat) + ".png";
        failures += save (editor, out.getChildFile (name));
    }
    return failures;
}
} // namespace

int main (int argc, char** argv)
{
    juce::File out = juce::File::getCurrentWorkingDirectory();
    juce::Array<double> beats;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--beats" && i + 1 < argc)
        {
            for (const auto& b : juce::StringArray::fromTokens (argv[++i], ",", ""))
                beats.add (juce::jmax (0.0, b.getDoubleValue()));
        }
        else
        {
            out = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        }
    }
    out.createDirectory();

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("ferrik-snapshot", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        if (beats.isEmpty())
            failures += overview (out);
        for (const double beat : beats)
            failures += atBeat (out, beat);
    }
    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
