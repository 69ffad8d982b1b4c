// Renders the editor without a window to PNG files, in Swedish and English,
// with and without the about card:
//   ferrik-snapshot [output folder] [--beats B1,B2,...] [--dice] [--size 100|125|150|200]
// writes ferrik-sv.png, ferrik-en.png, ferrik-sv-about.png, ferrik-en-about.png.
// The forge plays for a second first, so the picture shows a running state.
// With --beats it instead plays preset 0 from beat 0 up to each given beat
// (at 128 BPM, the editor's timer ticking through the last two beats so
// flashes and sparks are live) and writes ferrik-sv-b<beat>.png and
// ferrik-en-b<beat>.png for each. With --dice it then rolls each die in turn
// (ALLT, NY SLINGA, the selected smith's), plays a second after each roll and
// writes ferrik-sv-b<beat>-allt.png, -slinga.png and -smed.png (and the same
// in English). --size renders the window at that size (100 % by default);
// the pictures carry the size in their names (ferrik-sv-200.png).
// The language is chosen through a temporary settings folder: the user's own
// settings file is neither read nor written.

#include "FerrikEditor.h"
#include "FerrikProcessor.h"
#include "Installningar.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>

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

// The window size the pictures are taken at, in per cent.
int sizeChoice = 100;

juce::String sized (const juce::String& name)
{
    return sizeChoice == 100 ? name : name + "-" + juce::String (sizeChoice);
}

std::unique_ptr<FerrikEditor> openEditor (FerrikProcessor& processor, bool english)
{
    sprak::sparaSprak (english);
    sprak::sparaStorlek (sizeChoice);
    auto editor = std::make_unique<FerrikEditor> (processor);
    editor->getContent()->stopTimer();
    return editor;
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
        auto editor = openEditor (processor, english);
        auto& content = *editor->getContent();
        for (int tick = 0; tick < 3; ++tick)
            content.timerCallback();

        const juce::String name = english ? "ferrik-en" : "ferrik-sv";
        for (const bool withAbout : { false, true })
        {
            content.about->setVisible (withAbout);
            if (withAbout)
                content.about->toFront (false);
            failures += save (*editor, out.getChildFile (sized (name + (withAbout ? "-about" : "")) + ".png"));
        }
    }
    return failures;
}

// Preset 0 played from beat 0 to the beat, the last two beats with the
// editor open and its timer ticking as it would in a host; then, with
// `dice`, each die rolled in turn and a second played after each.
int atBeat (const juce::File& out, double beat, bool dice)
{
    int failures = 0;
    const int total = juce::jmax (0, (int) (beat * 60.0 / 128.0 * sampleRate));
    const int tail = juce::jmin (total, (int) (2.0 * 60.0 / 128.0 * sampleRate));
    for (const bool english : { false, true })
    {
        FerrikProcessor processor;
        processor.prepareToPlay (sampleRate, hostBlock);
        play (processor, total - tail, hostBlock);

        auto editor = openEditor (processor, english);
        auto& content = *editor->getContent();
        // Without a window nothing paints between ticks: paint the editor the
        // way a host's 40 Hz repaint would, so sparks leave the step they
        // struck on and the kept pictures are as a host keeps them.
        auto frame = [&editor] { editor->createComponentSnapshot (editor->getLocalBounds()); };
        auto run = [&] (int samples) {
            for (int done = 0; done < samples; done += tickSamples)
            {
                play (processor, tickSamples, hostBlock);
                frame();
                content.timerCallback();
            }
        };
        frame();
        content.timerCallback(); // a fresh content takes every earlier strike for new
        run (tail);
        const auto name = juce::String (english ? "ferrik-en-b" : "ferrik-sv-b") + juce::String (beat);
        failures += save (*editor, out.getChildFile (sized (name) + ".png"));
        if (! dice)
            continue;

        const std::pair<const char*, DiceButton*> dies[] { { "allt", &content.allDice },
                                                           { "slinga", &content.loopDice },
                                                           { "smed", &content.smedEditor.smithDie } };
        for (const auto& [dieName, die] : dies)
        {
            die->onClick();
            run ((int) sampleRate);
            failures += save (*editor, out.getChildFile (sized (name + "-" + dieName) + ".png"));
        }
    }
    return failures;
}
} // namespace

int main (int argc, char** argv)
{
    juce::File out = juce::File::getCurrentWorkingDirectory();
    juce::Array<double> beats;
    bool dice = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--beats" && i + 1 < argc)
        {
            for (const auto& b : juce::StringArray::fromTokens (argv[++i], ",", ""))
                beats.add (juce::jmax (0.0, b.getDoubleValue()));
        }
        else if (arg == "--dice")
        {
            dice = true;
        }
        else if (arg == "--size" && i + 1 < argc)
        {
            sizeChoice = juce::String (argv[++i]).getIntValue();
            if (std::find (std::begin (sprak::storlekar), std::end (sprak::storlekar), sizeChoice)
                == std::end (sprak::storlekar))
            {
                std::cerr << "ferrik-snapshot: --size is one of 100, 125, 150, 200\n";
                return 2;
            }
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
            failures += atBeat (out, beat, dice);
    }
    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
