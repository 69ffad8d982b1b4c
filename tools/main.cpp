// ferrik-render: renders the plug-in offline to a WAV file (and its pattern
// export to a MIDI file) with the very processor a host runs.

#include "Help.h"
#include "Lookup.h"
#include "MidiExport.h"
#include "Options.h"
#include "Presets.h"
#include "Progress.h"
#include "Render.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace
{
// Set from the signal handler and read by renderWav and by renderFiles. The atomic store is what
// lets the render loop see a Ctrl-C while it runs.
std::atomic<bool> stopRequested { false };
// The number of the last stop signal caught. The exit status becomes 128 plus this number, so
// SIGINT (2) gives 130.
volatile std::sig_atomic_t stopSignal = 0;

// Only stores the two values and returns. The render then notices the flag at its own pace, and
// renderFiles returns before any file is committed.
extern "C" void onStopSignal (int signal)
{
    stopSignal = signal;
    stopRequested.store (true);
}

// SA_RESTART makes interrupted system calls resume instead of failing with EINTR, so an interrupt
// shows up only through the flag and not as a write error. The empty mask blocks no other signals
// while the handler runs.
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

// Follows the shell convention of 128 plus the signal number, so SIGTERM (15) exits with 143.
int interrupted (const juce::String& what) { return fail ("interrupted; " + what, 128 + (int) stopSignal); }

// Relative paths are taken from the current directory. JUCE's getChildFile keeps an absolute path
// as it is.
juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// "4 bars and a tail of 2.10 s at 128 BPM, 48000 Hz, 24-bit, 9.60 s", for
// files from `shortest` to `longest` samples long.
juce::String describe (const RenderSettings& settings, juce::int64 shortest, juce::int64 longest)
{
    // Gives one value when both ends are equal and a range otherwise. For example, 460800 samples
    // at 48000 Hz give "9.60 s".
    const auto seconds = [&settings] (juce::int64 from, juce::int64 to) {
        const auto s = [&settings] (juce::int64 n) { return juce::String ((double) n / settings.sampleRate, 2); };
        return (from == to ? s (to) : s (from) + " to " + s (to)) + " s";
    };
    // Compared with sample counts below, so this is the bars' length in samples. A tail is
    // reported only when the longest file runs past it.
    const auto bars = renderLength (settings);
    auto text = juce::String (settings.bars) + (settings.bars == 1 ? " bar" : " bars");
    if (longest > bars)
        text += " and a tail of " + seconds (shortest - bars, longest - bars);
    return text + " at " + formatNumber (settings.bpm) + " BPM, " + formatNumber (settings.sampleRate) + " Hz, "
           + (settings.floatWav ? "32-bit float" : "24-bit") + ", " + seconds (shortest, longest);
}

// Sets the preset (when one is given) and then the --set values.
juce::String configure (FerrikProcessor& processor, int preset, const RenderOptions& options)
{
    // A preset of -1 leaves the processor as it was built. The --set values are applied
    // afterwards, so they override the preset. The first failing value stops the loop and its
    // message is returned.
    if (preset >= 0)
        processor.applyPreset (preset);
    for (const auto& [id, value] : options.sets)
        if (auto error = applySetting (processor, id, value); error.isNotEmpty())
            return error;
    return {};
}

// The result of one renderFiles call. A status of 128 or more means the render was interrupted and
// carries no message.
struct Rendered
{
    int status = 0;          // 0, or the exit status with `error`
    juce::String error;
    juce::int64 length = 0;  // samples in the WAV file
};

// Renders the configured processor into either file or both (a default File
// for none), each replaced only when both are complete.
Rendered renderFiles (FerrikProcessor& processor, const RenderSettings& settings, const juce::File& wavFile,
                      const juce::File& midiFile, const std::function<void (double)>& progress)
{
    // Both outputs are opened before rendering, so a bad path fails at once rather than after a
    // long render.
    std::unique_ptr<ReplacingFile> wavOut, midiOut;
    auto open = [] (const juce::File& file, std::unique_ptr<ReplacingFile>& out) {
        // A default File means that this output was not asked for.
        if (file == juce::File())
            return juce::String();
        if (file.isDirectory())
            return "cannot write " + file.getFullPathName() + ": it is a directory";
        out = std::make_unique<ReplacingFile> (file);
        return out->isOpen() ? juce::String() : "cannot write " + file.getFullPathName() + ": " + out->getError();
    };
    juce::String error;
    // The || short-circuits, so the MIDI file is only opened once the WAV file has opened without
    // error. Either failure gives status 1.
    if ((error = open (wavFile, wavOut)).isNotEmpty() || (error = open (midiFile, midiOut)).isNotEmpty())
        return { 1, error };

    Rendered result;
    if (wavOut != nullptr)
    {
        RenderTransport transport (settings.bpm, settings.sampleRate);
        // The transport is local to this block. The play head is cleared once the render is done,
        // so the processor never keeps a pointer to a destroyed transport.
        prepareForRender (processor, transport, settings);
        const auto wav = renderWav (processor, transport, settings, *wavOut, stopRequested, progress);
        processor.setPlayHead (nullptr);
        // The interrupt is checked before the render error, so Ctrl-C is reported as an
        // interruption. Returning here skips every commit below.
        if (stopRequested.load())
            return { 128 + (int) stopSignal, {} };
        if (wav.error.isNotEmpty())
            return { 1, wav.error };
        result.length = wav.length;
    }

    if (midiOut != nullptr)
    {
        auto stream = midiOut->createStream();
        // Exports the patch as it stands after rendering, always as 4 bars at the render tempo.
        const bool written = sm::ringPatternMidi (processor.readPatch(), 4, settings.bpm).writeTo (*stream, 1);
        // The stream is released before the commit further down replaces the file.
        stream.reset();
        if (! written)
            return { 1, "writing " + midiFile.getFullPathName() + " failed" };
    }

    // A second check, so a signal that arrives while the MIDI is being written still leaves both
    // targets untouched. Commits happen only once every requested file is complete.
    if (stopRequested.load())
        return { 128 + (int) stopSignal, {} };
    if (wavOut != nullptr && ! wavOut->commit (true))
        return { 1, "cannot write " + wavFile.getFullPathName() + ": " + wavOut->getError() };
    if (midiOut != nullptr && ! midiOut->commit (true))
        return { 1, "cannot write " + midiFile.getFullPathName() + ": " + midiOut->getError() };
    return result;
}

// The values are listed in RenderSettings' field order, which this aggregate initialisation
// depends on.
RenderSettings settingsOf (const RenderOptions& options)
{
    return { options.bars,      options.bpm,         options.sampleRate, options.blockSize,
             options.floatWav, options.tailSeconds, options.autoTail };
}

// Argument problems (unknown preset, bad --set, both outputs naming one file) exit with 2. Write
// failures exit with the status renderFiles returns.
int renderOne (const RenderOptions& options)
{
    juce::String error;
    int preset = -1;
    // findPreset returns a negative index on failure and fills in `error`.
    if (options.preset.isNotEmpty() && (preset = findPreset (options.preset, error)) < 0)
        return fail (error, 2);
    FerrikProcessor processor;
    if ((error = configure (processor, preset, options)).isNotEmpty())
        return fail (error, 2);

    const auto wavFile = options.wavPath.isNotEmpty() ? resolve (options.wavPath) : juce::File();
    const auto midiFile = options.midiPath.isNotEmpty() ? resolve (options.midiPath) : juce::File();
    // Checked only when a WAV file is requested, because two default Files would compare equal.
    if (wavFile != juce::File() && wavFile == midiFile)
        return fail ("-o and --midi name the same file", 2);

    const auto settings = settingsOf (options);
    // Told whether stderr is a terminal.
    Progress progress (std::cerr, isatty (STDERR_FILENO) != 0);
    const auto rendered = renderFiles (processor, settings, wavFile, midiFile, [&progress] (double f) { progress (f); });
    // Called on every path after the render, before any message or summary is printed.
    progress.finish();
    // Only an interrupt produces a status of 128 or more.
    if (rendered.status >= 128)
        return interrupted ("no file written");
    if (rendered.status != 0)
        return fail (rendered.error, rendered.status);

    if (wavFile != juce::File())
        std::cout << "WAV:  " << wavFile.getFullPathName() << "  (" << describe (settings, rendered.length, rendered.length)
                  << ")\n";
    if (midiFile != juce::File())
        std::cout << "MIDI: " << midiFile.getFullPathName() << "  (the rings' patterns, 4 bars)\n";
    return 0;
}

// The folder an output option names under --preset all: one that exists, or
// a path ending in "/", made here.
juce::String outputFolder (const juce::String& option, const juce::String& path, juce::File& folder, int& status)
{
    // Each return leaves the matching exit status in `status`: 2 for a path that is neither an
    // existing folder nor ends in "/", and 1 for file-system failures. For example, "out" that
    // does not exist fails with 2, while "out/" is created.
    folder = resolve (path);
    status = 2;
    if (! folder.isDirectory() && ! path.endsWith ("/"))
        return "with --preset all, " + option + " names a folder: end it with / (got '" + path + "')";
    status = 1;
    if (folder.existsAsFile())
        return "cannot write into " + folder.getFullPathName() + ": it is a file";
    // JUCE's createDirectory also succeeds when the folder already exists, so an existing folder
    // passes this check.
    if (const auto made = folder.createDirectory(); made.failed())
        return "cannot make the folder " + folder.getFullPathName() + ": " + made.getErrorMessage();
    status = 0;
    return {};
}

int renderAll (const RenderOptions& options)
{
    // Every --set is checked before anything is written.
    juce::String error;
    {
        // A throwaway processor checks every --set once, so a bad value fails before any folder is
        // made.
        FerrikProcessor processor;
        if ((error = configure (processor, -1, options)).isNotEmpty())
            return fail (error, 2);
    }
    juce::File wavFolder, midiFolder;
    int status = 0;
    if (options.wavPath.isNotEmpty() && (error = outputFolder ("-o", options.wavPath, wavFolder, status)).isNotEmpty())
        return fail (error, status);
    if (options.midiPath.isNotEmpty()
        && (error = outputFolder ("--midi", options.midiPath, midiFolder, status)).isNotEmpty())
        return fail (error, status);

    const auto settings = settingsOf (options);
    const int count = (int) sm::presets().size();
    // shortest starts at LLONG_MAX so the first preset sets it. When only MIDI files are written,
    // every length stays 0.
    juce::int64 shortest = LLONG_MAX, longest = 0;
    Progress progress (std::cerr, isatty (STDERR_FILENO) != 0);
    for (int preset = 0; preset < count; ++preset)
    {
        FerrikProcessor processor;
        // The error is ignored here because the same values already passed the check above.
        configure (processor, preset, options);
        const auto stem = presetFileStem (preset);
        const auto wavFile = wavFolder != juce::File() ? wavFolder.getChildFile (stem + ".wav") : juce::File();
        const auto midiFile = midiFolder != juce::File() ? midiFolder.getChildFile (stem + ".mid") : juce::File();
        const auto detail = " (preset " + juce::String (preset + 1) + " of " + juce::String (count) + ")";
        // Progress across the whole run: preset index 2 of 10, half rendered, shows (2 + 0.5) / 10
        // = 0.25.
        const auto rendered = renderFiles (processor, settings, wavFile, midiFile, [&] (double f) {
            progress ((preset + f) / count, detail);
        });
        if (rendered.status != 0)
        {
            progress.finish();
            // `preset` is the failing index, which equals the number of presets already written.
            // Failing on index 3 means 3 were written.
            const auto done = juce::String (preset) + " of " + juce::String (count) + " presets written";
            if (rendered.status >= 128)
                return interrupted (done);
            return fail (rendered.error + " (" + done + ")", rendered.status);
        }
        shortest = std::min (shortest, rendered.length);
        longest = std::max (longest, rendered.length);
    }
    progress.finish();

    // Names only the first and last file of the series, with the count.
    const auto files = [count] (const char* extension) {
        return presetFileStem (0) + extension + " .. " + presetFileStem (count - 1) + extension + ": "
               + juce::String (count) + " presets, ";
    };
    if (wavFolder != juce::File())
        std::cout << "WAV:  " << wavFolder.getFullPathName() << "/  (" << files (".wav")
                  << describe (settings, shortest, longest) << ")\n";
    if (midiFolder != juce::File())
        std::cout << "MIDI: " << midiFolder.getFullPathName() << "/  (" << files (".mid")
                  << "the rings' patterns, 4 bars)\n";
    return 0;
}

int run (const RenderOptions& options)
{
    // Held for the whole run, so every processor is built and destroyed while the JUCE runtime
    // exists.
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    if (options.listPresets)
        for (const auto& line : presetLines())
            std::cout << line << "\n";
    if (options.listParams)
    {
        FerrikProcessor processor;
        for (const auto& line : paramLines (processor))
            std::cout << line << "\n";
    }
    // Listing options end the run even when output paths are also given.
    if (options.listPresets || options.listParams)
        return 0;

    if (options.wavPath.isEmpty() && options.midiPath.isEmpty())
        return fail ("nothing to do: give -o file.wav and/or --midi file.mid (see --help)", 2);
    return options.allPresets ? renderAll (options) : renderOne (options);
}
} // namespace

int main (int argc, char** argv)
{
    // Installed before anything else, so a stop signal at any later point sets the flag instead of
    // ending the process outright.
    catchStopSignals();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        // What the tool prints is built from its arguments: one that is not
        // UTF-8 is refused rather than echoed.
        if (! isUtf8 (argv[i], std::strlen (argv[i])))
            return fail ("argument " + juce::String (i) + " is not valid UTF-8", 2);
        args.add (juce::String::fromUTF8 (argv[i]));
    }

    RenderOptions options;
    // Parse errors exit with 2. Help and the man page are checked before run, printed to stdout,
    // and exit with 0.
    if (const auto error = parseOptions (args, options); error.isNotEmpty())
        return fail (error, 2);
    if (options.help)
    {
        std::cout << usageText();
        return 0;
    }
    if (options.manPage)
    {
        std::cout << manPage();
        return 0;
    }
    return run (options);
}
