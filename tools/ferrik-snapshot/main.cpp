// Renders the editor without a window to PNG files, in Swedish and English,
// with and without the about card:
//   ferrik-snapshot [output folder]
// writes ferrik-sv.png, ferrik-en.png, ferrik-sv-about.png, ferrik-en-about.png.
// The forge plays for a second first, so the picture shows a running state.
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
void play (FerrikProcessor& processor, double seconds)
{
    constexpr int block = 512;
    processor.prepareToPlay (48000.0, block);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int done = 0; done < (int) (seconds * 48000.0); done += block)
        processor.processBlock (buffer, midi);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
}

int main (int argc, char** argv)
{
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : ".");
    out.createDirectory();

    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("ferrik-snapshot", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        FerrikProcessor processor;
        play (processor, 1.0);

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
                const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                const auto file = out.getChildFile (name + (withAbout ? "-about" : "") + ".png");
                if (writePng (image, file))
                    std::cout << file.getFullPathName() << "\n";
                else
                    ++failures;
            }
        }
    }
    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
