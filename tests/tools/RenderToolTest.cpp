#include "MidiExport.h"
#include "Presets.h"
#include "Render.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
struct Outcome
{
    int status = -1; // exit code, or 128 + signal
    juce::StringArray out, err;
};

// Starts the built renderer with its output and errors sent to files in `dir`.
pid_t start (const juce::File& dir, const std::vector<std::string>& args)
{
    std::vector<std::string> argv { FERRIK_RENDER_EXE };
    argv.insert (argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back (a.data());
    raw.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, dir.getChildFile ("stdout.txt").getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, dir.getChildFile ("stderr.txt").getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawn (&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    return failed == 0 ? pid : -1;
}

Outcome finish (const juce::File& dir, pid_t pid)
{
    Outcome run;
    int status = 0;
    if (pid > 0 && waitpid (pid, &status, 0) == pid)
        run.status = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    auto lines = [] (const juce::File& f) {
        juce::StringArray list;
        list.addLines (f.loadFileAsString());
        list.removeEmptyStrings();
        return list;
    };
    run.out = lines (dir.getChildFile ("stdout.txt"));
    run.err = lines (dir.getChildFile ("stderr.txt"));
    dir.getChildFile ("stdout.txt").deleteFile();
    dir.getChildFile ("stderr.txt").deleteFile();
    return run;
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ferrik-render-test-XXXXXX";
        ASSERT_NE (mkdtemp (pattern), nullptr);
        dir = juce::File (pattern);
        logs = dir.getChildFile ("logs");
        ASSERT_TRUE (logs.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }

    Outcome run (const std::vector<std::string>& args) { return finish (logs, start (logs, args)); }
    std::string path (const char* name) const { return dir.getChildFile (name).getFullPathName().toStdString(); }

    // Everything in the folder besides the logs.
    juce::StringArray files() const
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (f != logs)
                names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    juce::File dir, logs;
};

struct Wav
{
    double sampleRate = 0;
    int channels = 0, bits = 0;
    bool isFloat = false;
    juce::int64 length = 0;
    float peak = 0;
};

Wav readWav (const juce::File& file)
{
    Wav w;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return w;
    w.sampleRate = reader->sampleRate;
    w.channels = (int) reader->numChannels;
    w.bits = (int) reader->bitsPerSample;
    w.isFloat = reader->usesFloatingPointData;
    w.length = reader->lengthInSamples;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        w.peak = std::max (w.peak, audio.getMagnitude (c, 0, audio.getNumSamples()));
    return w;
}
} // namespace

TEST_F (RenderTool, ListsEveryParameterAndPreset)
{
    const auto params = run ({ "--list-params" });
    EXPECT_EQ (params.status, 0);
    ASSERT_EQ (params.out.size(), 93);
    for (int i = 0; i < 93; ++i)
        EXPECT_TRUE (params.out[i].startsWith (sm::paramIds()[i] + " ")) << params.out[i];
    EXPECT_TRUE (params.out[4].contains ("0..3")) << params.out[4];          // r1_takt: choices by index
    EXPECT_TRUE (params.out[92].contains ("-30..6")) << params.out[92];      // volym

    const auto presets = run ({ "--list-presets" });
    EXPECT_EQ (presets.status, 0);
    ASSERT_EQ (presets.out.size(), 36);
    EXPECT_EQ (presets.out[0], juce::String::fromUTF8 ("0   DUBSTABS   Kolbädden"));
    EXPECT_TRUE (presets.out[15].endsWith ("Lag A mot lag B"));
}

TEST_F (RenderTool, AShortRenderWritesTheWavAndThePatternExport)
{
    const auto r = run ({ "--preset", "kolbadden", "--bars", "1", "--bpm", "120", "--rate", "44100", "--block", "300",
                          "-o", path ("take.wav"), "--midi", path ("take.mid") });
    ASSERT_EQ (r.status, 0) << r.err.joinIntoString ("\n");
    EXPECT_TRUE (r.err.isEmpty());
    ASSERT_EQ (r.out.size(), 2);
    EXPECT_TRUE (r.out[0].contains (dir.getChildFile ("take.wav").getFullPathName()));
    EXPECT_TRUE (r.out[1].contains (dir.getChildFile ("take.mid").getFullPathName()));
    EXPECT_EQ (files(), juce::StringArray ({ "take.mid", "take.wav" })); // nothing else left behind

    const auto wav = readWav (dir.getChildFile ("take.wav"));
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.bits, 24);
    EXPECT_EQ (wav.length, 88200); // 4 beats at 120 BPM
    EXPECT_GT (wav.peak, 0.01f);
    EXPECT_LE (wav.peak, 1.0f);

    // The MIDI file is the plug-in's own pattern export of the same settings.
    FerrikProcessor proc;
    proc.applyPreset (0);
    juce::MemoryOutputStream expected;
    sm::ringPatternMidi (proc.readPatch(), 4, 120.0).writeTo (expected, 1);
    juce::MemoryBlock written;
    dir.getChildFile ("take.mid").loadFileAsData (written);
    EXPECT_EQ (written, expected.getMemoryBlock());
}

TEST_F (RenderTool, FloatFormatAndSettingsReachTheProcessor)
{
    const auto r = run ({ "--bars", "2", "--format", "float", "--set", "r1_on=0", "--set", "r2_on=0", "--set", "r3_on=0",
                          "--set", "r4_on=0", "-o", path ("quiet.wav") });
    ASSERT_EQ (r.status, 0) << r.err.joinIntoString ("\n");
    const auto wav = readWav (dir.getChildFile ("quiet.wav"));
    EXPECT_EQ (wav.bits, 32);
    EXPECT_TRUE (wav.isFloat);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    EXPECT_EQ (wav.length, renderLength ({ 2, 128.0, 48000.0, 512, true }));
    EXPECT_EQ (wav.peak, 0.0f); // every smith off: nothing strikes
}

TEST_F (RenderTool, BadInputFailsWithOneLineAndNoFile)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] {
        { { "--preset", "kolbaden" }, 2, "did you mean 'Kolbädden' (0)?" },
        { { "--set", "r1_stegg=3" }, 2, "did you mean r1_steg?" },
        { { "--set", "volym=12" }, 2, "volym takes -30..6" },
        { { "--bpm", "abc" }, 2, "--bpm needs a number, got 'abc'" },
        { { "--bars", "0" }, 2, "out of range 1..1000" },
        { {}, 2, "nothing to do" },
    };
    for (const auto& c : cases)
    {
        auto args = c.args;
        if (! c.args.empty())
            args.insert (args.end(), { "-o", path ("x.wav"), "--midi", path ("x.mid") });
        SCOPED_TRACE (c.says);
        const auto r = run (args);
        EXPECT_EQ (r.status, c.status);
        ASSERT_EQ (r.err.size(), 1) << r.err.joinIntoString ("\n");
        EXPECT_TRUE (r.err[0].startsWith ("ferrik-render: ")) << r.err[0];
        EXPECT_TRUE (r.err[0].contains (juce::String::fromUTF8 (c.says))) << r.err[0];
        EXPECT_TRUE (r.out.isEmpty());
        EXPECT_TRUE (files().isEmpty()) << files().joinIntoString (" ");
    }

    // Unwritable outputs: a missing folder, a folder in the file's place.
    ASSERT_TRUE (dir.getChildFile ("taken.wav").createDirectory());
    for (const auto& target : { path ("missing/x.wav"), path ("taken.wav") })
    {
        SCOPED_TRACE (target);
        const auto r = run ({ "--bars", "1", "-o", target });
        EXPECT_EQ (r.status, 1);
        ASSERT_EQ (r.err.size(), 1);
        EXPECT_TRUE (r.err[0].startsWith ("ferrik-render: cannot write " + juce::String (target))) << r.err[0];
    }
    EXPECT_EQ (files(), juce::StringArray ({ "taken.wav" }));
}

TEST_F (RenderTool, AnInterruptedRenderLeavesTheTargetAsItWas)
{
    const auto target = dir.getChildFile ("long.wav");
    for (const int signal : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signal);
        ASSERT_TRUE (target.replaceWithText ("the previous take"));
        const pid_t pid = start (logs, { "--bars", "200", "--bpm", "20", "-o", target.getFullPathName().toStdString() });
        ASSERT_GT (pid, 0);

        // Wait until the render is writing beside the target, then stop it.
        for (int i = 0; i < 10000 && files().size() < 2; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_EQ (files().size(), 2);
        kill (pid, signal);

        const auto r = finish (logs, pid);
        EXPECT_EQ (r.status, 128 + signal);
        ASSERT_FALSE (r.err.isEmpty());
        EXPECT_TRUE (r.err[r.err.size() - 1].contains ("interrupted")) << r.err.joinIntoString ("\n");
        EXPECT_EQ (target.loadFileAsString(), "the previous take");
        EXPECT_EQ (files(), juce::StringArray ({ "long.wav" }));
    }
}
