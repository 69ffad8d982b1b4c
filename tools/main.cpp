// ferrik-render: renders the plug-in offline to a WAV file (and its pattern
// export to a MIDI file) with the very processor a host runs.

#include "Lookup.h"
#include "MidiExport.h"
#include "Options.h"
#include "Render.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
std::atomic<bool> stopRequested { false };
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal (int signal)
{
    stopSignal = signal;
    stopRequested.store (true);
}

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}

int fail (const juce::String& message, int status)
{
    std::cerr << "ferrik-render: " << message << std::endl;
    return status;
}

int interrupted() { return fail ("interrupted; no file written", 128 + (int) stopSignal); }

juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Shows the share done on stderr once a render has taken more than a second.
class Progress
{
public:
    void operator() (double fraction)
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        const int percent = (int) (fraction * 100.0);
        if (now - start < 1000.0 || percent == shown)
            return;
        const bool due = shown < 0 || percent == 100
                      || (tty ? now - lastShown >= 100.0 : percent / 10 != shown / 10);
        if (! due)
            return;
        std::cerr << (tty ? "\r" : "") << "ferrik-render: rendering " << percent << " %" << (tty ? "" : "\n")
                  << std::flush;
        shown = percent;
        lastShown = now;
    }

    void finish()
    {
        if (shown >= 0 && tty)
            std::cerr << std::endl;
    }

private:
    const double start = juce::Time::getMillisecondCounterHiRes();
    const bool tty = isatty (STDERR_FILENO) != 0;
    double lastShown = 0.0;
    int shown = -1;
};

int run (const RenderOptions& options)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    FerrikProcessor processor;

    if (options.listPresets)
        for (const auto& line : presetLines())
            std::cout << line << "\n";
    if (options.listParams)
        for (const auto& line : paramLines (processor))
            std::cout << line << "\n";
    if (options.listPresets || options.listParams)
        return 0;

    if (options.wavPath.isEmpty() && options.midiPath.isEmpty())
        return fail ("nothing to do: give -o file.wav and/or --midi file.mid (see --help)", 2);

    juce::String error;
    if (options.preset.isNotEmpty())
    {
        const int index = findPreset (options.preset, error);
        if (index < 0)
            return fail (error, 2);
        processor.applyPreset (index);
    }
    for (const auto& [id, value] : options.sets)
        if ((error = applySetting (processor, id, value)).isNotEmpty())
            return fail (error, 2);

    // Both files are written beside their targets and renamed over them only
    // when everything has succeeded.
    const auto wavFile = resolve (options.wavPath), midiFile = resolve (options.midiPath);
    if (options.wavPath.isNotEmpty() && options.midiPath.isNotEmpty() && wavFile == midiFile)
        return fail ("-o and --midi name the same file", 2);
    std::unique_ptr<ReplacingFile> wavOut, midiOut;
    auto open = [] (const juce::String& path, const juce::File& file, std::unique_ptr<ReplacingFile>& out) {
        if (path.isEmpty())
            return juce::String();
        if (file.isDirectory())
            return "cannot write " + file.getFullPathName() + ": it is a directory";
        out = std::make_unique<ReplacingFile> (file);
        return out->isOpen() ? juce::String() : "cannot write " + file.getFullPathName() + ": " + out->getError();
    };
    if ((error = open (options.wavPath, wavFile, wavOut)).isNotEmpty()
        || (error = open (options.midiPath, midiFile, midiOut)).isNotEmpty())
        return fail (error, 1);

    const RenderSettings settings { options.bars, options.bpm, options.sampleRate, options.blockSize, options.floatWav };
    if (wavOut != nullptr)
    {
        RenderTransport transport (settings.bpm, settings.sampleRate);
        prepareForRender (processor, transport, settings);
        Progress progress;
        error = renderWav (processor, transport, settings, *wavOut, stopRequested, std::ref (progress));
        progress.finish();
        processor.setPlayHead (nullptr);
        if (stopRequested.load())
            return interrupted();
        if (error.isNotEmpty())
            return fail (error, 1);
    }

    if (midiOut != nullptr)
    {
        auto stream = midiOut->createStream();
        const bool written = sm::ringPatternMidi (processor.readPatch(), 4, settings.bpm).writeTo (*stream, 1);
        stream.reset();
        if (! written)
            return fail ("writing " + midiFile.getFullPathName() + " failed", 1);
    }

    if (stopRequested.load())
        return interrupted();
    if (wavOut != nullptr && ! wavOut->commit (true))
        return fail ("cannot write " + wavFile.getFullPathName() + ": " + wavOut->getError(), 1);
    if (midiOut != nullptr && ! midiOut->commit (true))
        return fail ("cannot write " + midiFile.getFullPathName() + ": " + midiOut->getError(), 1);

    if (wavOut != nullptr)
        std::cout << "WAV:  " << wavFile.getFullPathName() << "  (" << settings.bars << (settings.bars == 1 ? " bar at " : " bars at ")
                  << formatNumber (settings.bpm) << " BPM, " << formatNumber (settings.sampleRate) << " Hz, "
                  << (settings.floatWav ? "32-bit float" : "24-bit") << ", "
                  << juce::String ((double) renderLength (settings) / settings.sampleRate, 2) << " s)\n";
    if (midiOut != nullptr)
        std::cout << "MIDI: " << midiFile.getFullPathName() << "  (the rings' patterns, 4 bars)\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    catchStopSignals();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;
    if (const auto error = parseOptions (args, options); error.isNotEmpty())
        return fail (error, 2);
    if (options.help)
    {
        std::cout << usageText();
        return 0;
    }
    return run (options);
}
