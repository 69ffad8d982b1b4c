// The editor's cost while the forge burns (preset 30, every smith playing
// dense sparked rings at 128 BPM): each 25 ms the content's timer takes the
// engine's strikes into flashes and sparks and moves them, and the whole
// content (rings, rows, smith panel, knobs, header) is painted into an image,
// as a host's 40 Hz repaint would at worst. Prints the time per frame and
// what 40 frames a second take of one core, best of five runs of ten
// seconds; the audio rendered between frames is not counted.
//
//   ui_bench              prints the figures
//   ui_bench --callgrind  40 frames with callgrind instrumentation around
//                         the timer and paint only (bench/callgrind.sh)
//   --scale 2             (with either) paints at two device pixels per
//                         point, as on a host's 200 % or a window at 200 %
//
// Settings are read from a temporary HOME, so the user's are left alone.

#include "FerrikEditor.h"
#include "FerrikProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int tickSamples = 1200;   // 25 ms: one timer tick, one frame at 40 Hz
constexpr int hostBlock = 240;
constexpr int framesPerRun = 400;   // ten seconds
float pixelScale = 1.0f;            // device pixels per point

using Clock = std::chrono::steady_clock;

void play (FerrikProcessor& processor, int samples)
{
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    for (int done = 0; done < samples; done += hostBlock)
        processor.processBlock (buffer, midi);
}

struct Frames
{
    FerrikProcessor processor;
    std::unique_ptr<FerrikEditor> editor;
    FerrikContent* content = nullptr;
    juce::Image image;
    double flashes = 0.0, sparks = 0.0;   // summed over frames, for the averages
    int frames = 0;

    Frames()
    {
        processor.prepareToPlay (sampleRate, hostBlock);
        processor.applyPreset (30);
        play (processor, (int) sampleRate);
        editor = std::make_unique<FerrikEditor> (processor);
        content = editor->getContent();
        content->stopTimer();   // the bench ticks it
        image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) content->getWidth() * pixelScale),
                             juce::roundToInt ((float) content->getHeight() * pixelScale), true);
        for (int i = 0; i < 40; ++i)
            step();
        flashes = sparks = 0.0;
        frames = 0;
    }

    // The timer's tick and the paint of one frame.
    void frame()
    {
        content->timerCallback();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        content->paintEntireComponent (g, true);
    }

    // One 25 ms frame; returns the nanoseconds of the timer and the paint.
    double step()
    {
        play (processor, tickSamples);
        const auto start = Clock::now();
        frame();
        const double ns = std::chrono::duration<double, std::nano> (Clock::now() - start).count();
        for (float f : content->ringView.flash)
            flashes += f > 0.0f ? 1.0 : 0.0;
        sparks += (double) content->ringView.sparks.size();
        ++frames;
        return ns;
    }
};

int printFigures()
{
    double bestMean = 1e30, bestMedian = 1e30, flashes = 0.0, sparks = 0.0;
    int width = 0, height = 0;
    for (int run = 0; run < 5; ++run)
    {
        Frames f;
        width = f.image.getWidth();
        height = f.image.getHeight();
        std::vector<double> ns;
        for (int i = 0; i < framesPerRun; ++i)
            ns.push_back (f.step());
        double sum = 0.0;
        for (double x : ns)
            sum += x;
        std::sort (ns.begin(), ns.end());
        if (sum / framesPerRun < bestMean)
        {
            bestMean = sum / framesPerRun;
            flashes = f.flashes / f.frames;
            sparks = f.sparks / f.frames;
        }
        bestMedian = std::min (bestMedian, ns[ns.size() / 2]);
    }
    std::printf ("Ferrik editor bench: preset 30 playing at 128 BPM, whole content %dx%d (%g device pixels a point) "
                 "painted at 40 Hz\n",
                 width, height, (double) pixelScale);
    std::printf ("  timer + paint  %.2f ms per frame (median %.2f)  = %.1f %% of one core  (target <= 5 %%: %s)\n",
                 bestMean / 1e6, bestMedian / 1e6, bestMean * 40.0 / 1e9 * 100.0,
                 bestMean * 40.0 / 1e9 <= 0.05 ? "met" : "NOT met");
    std::printf ("  on average %.1f of 4 flashes lit, %.0f sparks flying\n", flashes, sparks);
    return 0;
}

int callgrind()
{
    Frames f;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < 40; ++i)
    {
        CALLGRIND_TOGGLE_COLLECT;   // the audio between frames is not counted
        play (f.processor, tickSamples);
        CALLGRIND_TOGGLE_COLLECT;
        f.frame();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf ("frames 40\n");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("ferrik-ui-bench", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        bool counting = false;
        for (int i = 1; i < argc; ++i)
        {
            if (std::strcmp (argv[i], "--callgrind") == 0)
                counting = true;
            else if (std::strcmp (argv[i], "--scale") == 0 && i + 1 < argc)
                pixelScale = juce::jlimit (1.0f, 4.0f, (float) std::atof (argv[++i]));
        }
        result = counting ? callgrind() : printFigures();
    }
    home.deleteRecursively();
    return result;
}
