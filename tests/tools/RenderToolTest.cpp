/*
 * Runs the ferrik-render command-line tool as a child process and checks what it prints, which
 * files it leaves and how it exits. start spawns the program with stdout and stderr sent to files
 * in a logs folder, and finish waits for the child, reads those files into an Outcome and deletes
 * them. So start must come before finish on the same folder, and only one child at a time may
 * write into that folder. The RenderTool fixture gives each test a fresh temporary folder with
 * logs inside it, and files lists that folder without logs so tests can compare what the tool
 * left. readWav and wavLength read results back through JUCE's WAV reader, and some tests also
 * drive the render code in-process or pass files to sox, sndfile-info and groff.
 */
#include "FloatWavWriter.h"
#include "Lookup.h"
#include "Options.h"
#include "MidiExport.h"
#include "Presets.h"
#include "Render.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// The POSIX global holding this process's environment; start copies its entries after the extra
// ones so the child inherits them.
extern char** environ;

namespace
{
// Result of one child run. status stays -1 when the spawn failed or waitpid did not return the
// child.
struct Outcome
{
    int status = -1; // exit code, or 128 + signal
    // Kept as raw bytes so the encoding checks see exactly what the child wrote, before any
    // decoding.
    std::string outBytes, errBytes;
    juce::StringArray out, err; // lines, err without the progress reports
};

// Starts `program` with its output and errors sent to files in `dir`, and
// `env` ("NAME=value") added to this process's environment.
pid_t start (const juce::File& dir, const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& env = {})
{
    // argv[0] is the program path itself, and posix_spawn (not posix_spawnp) runs it without a
    // PATH search, so program must be a path to the executable.
    std::vector<std::string> argv { program };
    argv.insert (argv.end(), args.begin(), args.end());
    // Both arrays point into argv and envCopy, which must outlive the posix_spawn call; as locals
    // of this function they do.
    std::vector<char*> rawArgs, rawEnv;
    for (auto& a : argv)
        rawArgs.push_back (a.data());
    rawArgs.push_back (nullptr);
    // env is const, so it is copied to get the writable char* that data() gives and posix_spawn
    // takes.
    std::vector<std::string> envCopy (env);
    for (auto& e : envCopy)
        rawEnv.push_back (e.data());
    // The extra entries are placed before every inherited one.
    for (char** e = environ; *e != nullptr; ++e)
        rawEnv.push_back (*e);
    // posix_spawn needs both arrays ended by a null pointer.
    rawEnv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // In the child, descriptors 1 and 2 are opened on these files and truncated, so an earlier
    // run's output never lingers; stdin is inherited.
    posix_spawn_file_actions_addopen (&actions, 1, dir.getChildFile ("stdout.txt").getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen (&actions, 2, dir.getChildFile ("stderr.txt").getFullPathName().toRawUTF8(),
                                      O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno. On failure this returns -1,
    // and finish then leaves the status at -1 but still reads whatever logs exist.
    const int failed = posix_spawn (&pid, rawArgs[0], &actions, nullptr, rawArgs.data(), rawEnv.data());
    posix_spawn_file_actions_destroy (&actions);
    return failed == 0 ? pid : -1;
}

// Reads a whole file as raw bytes. Empty data gives an empty string without touching the data
// pointer, so a missing log also comes back empty.
std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return data.isEmpty() ? std::string() : std::string ((const char*) data.getData(), data.getSize());
}

// Blocks until the child exits. A normal exit gives its exit code, and death by a signal gives 128
// plus the signal number, so SIGINT (2) becomes 130, as shells report it.
Outcome finish (const juce::File& dir, pid_t pid)
{
    Outcome run;
    int status = 0;
    if (pid > 0 && waitpid (pid, &status, 0) == pid)
        run.status = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    run.outBytes = bytesOf (dir.getChildFile ("stdout.txt"));
    run.errBytes = bytesOf (dir.getChildFile ("stderr.txt"));
    // Decodes, splits into lines and drops blank ones, so a trailing newline adds no empty last
    // entry.
    auto lines = [] (const std::string& bytes) {
        juce::StringArray list;
        list.addLines (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
        list.removeEmptyStrings();
        return list;
    };
    run.out = lines (run.outBytes);
    // The progress filter below walks backwards, so removing index i does not shift the entries
    // still to be visited.
    run.err = lines (run.errBytes);
    // A render that takes more than a second reports its progress.
    for (int i = run.err.size(); --i >= 0;)
        if (run.err[i].startsWith ("ferrik-render: rendering "))
            run.err.remove (i);
    // Both logs are removed so the next start on the same folder begins with nothing in it.
    dir.getChildFile ("stdout.txt").deleteFile();
    dir.getChildFile ("stderr.txt").deleteFile();
    return run;
}

// UTF-8 read as Latin-1 and encoded again: "å" (C3 A5) comes out as "Ã¥", a
// lead byte's letter followed by a continuation byte's.
bool doublyEncoded (const std::string& bytes)
{
    // Decodes the bytes and looks for a code point 0xC2..0xF4 directly followed by one in
    // 0x80..0xBF, the values of a UTF-8 lead and continuation byte seen as separate Latin-1
    // letters. For "Ã¥", U+00C3 is followed by U+00A5, so it returns true; a correctly encoded "å"
    // decodes to U+00E5 alone, which forms no such pair.
    const auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (previous >= 0xc2 && previous <= 0xf4 && c >= 0x80 && c <= 0xbf)
            return true;
        previous = c;
    }
    return false;
}

// Gives each test its own temporary folder under /tmp with a logs folder inside, and removes it
// all afterwards.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern must be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/ferrik-render-test-XXXXXX";
        // An ASSERT in SetUp stops the test before its body runs when no folder could be made.
        ASSERT_NE (mkdtemp (pattern), nullptr);
        dir = juce::File (pattern);
        logs = dir.getChildFile ("logs");
        ASSERT_TRUE (logs.createDirectory());
    }
    // Removes everything that the test and the tool wrote, logs included.
    void TearDown() override { dir.deleteRecursively(); }

    // Runs the render tool with only the inherited environment and returns once it has exited.
    Outcome run (const std::vector<std::string>& args) { return finish (logs, start (logs, FERRIK_RENDER_EXE, args)); }
    Outcome runTool (const char* program, const std::vector<std::string>& args, const std::vector<std::string>& env = {})
    {
        return finish (logs, start (logs, program, args, env));
    }
    // A plain join with "/", giving paths in the argument form the tool receives.
    std::string path (const char* name) const { return dir.getFullPathName().toStdString() + "/" + name; }

    // Everything in `folder` (the test's folder by default) besides the logs.
    juce::StringArray files (juce::File folder = {}) const
    {
        // A default-constructed File stands for "no folder passed".
        if (folder == juce::File())
            folder = dir;
        juce::StringArray names;
        // The listing is not recursive, so a folder such as "m" counts as one name, and the logs
        // folder is skipped.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (f != logs)
                names.add (f.getFileName());
        // A case-sensitive sort gives a fixed order, so the result can be compared directly with a
        // literal list.
        names.sort (false);
        return names;
    }

    juce::File dir, logs;
};

// What the tests check about a WAV: its format fields and the whole decoded audio as floats.
struct Wav
{
    double sampleRate = 0;
    int channels = 0, bits = 0;
    bool isFloat = false;
    juce::int64 length = 0;
    juce::AudioBuffer<float> audio;

    // Largest absolute sample over all channels in frames [from, to). The int casts limit it to
    // ranges that fit in an int.
    float peak (juce::int64 from, juce::int64 to) const
    {
        float p = 0.0f;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            p = std::max (p, audio.getMagnitude (c, (int) from, (int) (to - from)));
        return p;
    }
};

// Reads only the header. It returns -1 when JUCE cannot parse the file, and the stream is freed by
// JUCE on both outcomes because deleteStreamIfOpeningFails is true.
juce::int64 wavLength (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    return reader != nullptr ? reader->lengthInSamples : -1;
}

// On a file JUCE cannot read, this returns the all-zero Wav, so the failure shows as wrong field
// values rather than a crash.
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
    w.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Reads every frame, from frame 0 of the file into frame 0 of the buffer, for both of the
    // reader's first two channels.
    reader->read (&w.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return w;
}

// Replaces every "{dir}" with the test folder's absolute path, searching again from the start
// after each replacement.
std::string withDir (std::string text, const juce::File& dir)
{
    const std::string mark = "{dir}";
    for (auto at = text.find (mark); at != std::string::npos; at = text.find (mark))
        text.replace (at, mark.size(), dir.getFullPathName().toStdString());
    return text;
}
} // namespace

// The command line as a user scripts it: what each call prints, which files
// it leaves and its exit status. Whatever it prints is UTF-8 that reads right.
TEST_F (RenderTool, CommandLines)
{
    // One call of the tool and what it must produce. The says text and the args get "{dir}"
    // replaced before use.
    struct CommandLine
    {
        std::vector<std::string> args; // "{dir}" is the test's folder
        int status;
        const char* says;              // on stdout when the status is 0, else the one line on stderr
        std::vector<const char*> files; // what the test's folder holds afterwards, fixtures aside
    };
    // Cases run in order in the same folder. Each must leave exactly its files, which are then
    // deleted, so no case sees another's output.
    const CommandLine cases[] {
        { { "--help" }, 0, "the marks on å, ä, ö may be left out", {} },
        { { "-h" }, 0, "  --tail S|auto       after the last bar the transport stops", {} },
        { { "--manpage" }, 0, ".SH OPTIONS", {} },
        { { "--list-presets" }, 0, "35  KAOS       Rost och ärg", {} },
        { { "--list-params" }, 0, "3     STÅL (STEEL), GJUTJÄRN (CAST IRON), PLÅT (SHEET METAL), RÖR (PIPE)", {} },

        // Choices by text, in either language, with or without the marks.
        { { "--bars", "1", "--set", "r1_mat=steel", "--set", "r2_mat=Gjutjärn", "--set", "r3_mat=plat",
            "--set", "skala=dorian", "--set", "harda=on", "--set", "r4_on=TRUE", "-o", "{dir}/a.wav" },
          0, "{dir}/a.wav  (1 bar at 128 BPM, 48000 Hz, 24-bit, 1.88 s)", { "a.wav" } },
        { { "--bars", "1", "--tail", "0.5", "--format", "float", "-o", "{dir}/t.wav" },
          0, "{dir}/t.wav  (1 bar and a tail of 0.50 s at 128 BPM, 48000 Hz, 32-bit float, 2.38 s)", { "t.wav" } },
        { { "--bars", "1", "-o", "{dir}/smält stål.wav" }, 0, "{dir}/smält stål.wav", { "smält stål.wav" } },
        { { "--preset", "ALL", "--bars", "1", "--midi", "{dir}/m/" },
          0, "{dir}/m/  (00-kolbadden.mid .. 35-rost-och-arg.mid: 36 presets, the rings' patterns, 4 bars)", { "m" } },

        // Bad input: status 2, nothing written.
        { { "--preset", "kolbaden", "-o", "{dir}/x.wav" }, 2, "did you mean 'Kolbädden' (0)?", {} },
        { { "--set", "r1_stegg=3", "-o", "{dir}/x.wav" }, 2, "did you mean r1_steg?", {} },
        { { "--set", "volym=12", "-o", "{dir}/x.wav" }, 2, "volym takes -30..6", {} },
        { { "--set", "r1_mat=steal", "-o", "{dir}/x.wav" }, 2,
          "r1_mat=steal is not a choice: r1_mat takes an index 0..5 or a name: STÅL (STEEL), GJUTJÄRN (CAST IRON), "
          "PLÅT (SHEET METAL), RÖR (PIPE), KEDJA (CHAIN), ACKORD (CHORD)", {} },
        { { "--set", "r1_on=ja", "-o", "{dir}/x.wav" }, 2, "r1_on=ja is not a flag: r1_on takes on/off, true/false or 1/0", {} },
        { { "--tail", "61", "-o", "{dir}/x.wav" }, 2, "--tail 61 is out of range 0..60", {} },
        { { "--tail", "later", "-o", "{dir}/x.wav" }, 2, "--tail needs a number of seconds or auto, got 'later'", {} },
        { { "--bpm", "abc", "-o", "{dir}/x.wav" }, 2, "--bpm needs a number, got 'abc'", {} },
        { { "--bars", "0", "-o", "{dir}/x.wav" }, 2, "out of range 1..1000", {} },
        { {}, 2, "nothing to do", {} },
        { { "--preset", "all", "-o", "{dir}/x.wav" }, 2, "with --preset all, -o names a folder: end it with /", {} },
        { { "--preset", "\xff", "-o", "{dir}/x.wav" }, 2, "argument 2 is not valid UTF-8", {} },
        { { "-o", "{dir}/st\xc3.wav" }, 2, "argument 2 is not valid UTF-8", {} },
        { { "-o", "{dir}/\xed\xa0\x80.wav" }, 2, "argument 2 is not valid UTF-8", {} }, // a surrogate

        // Files that cannot be written: status 1, nothing left behind.
        { { "--bars", "1", "-o", "{dir}/missing/x.wav" }, 1, "cannot write {dir}/missing/x.wav", {} },
        { { "--bars", "1", "-o", "{dir}/taken.wav" }, 1, "cannot write {dir}/taken.wav: it is a directory", {} },
        { { "--preset", "all", "--bars", "1", "-o", "{dir}/plain/" }, 1,
          "cannot write into {dir}/plain: it is a file", {} },
    };

    // Fixtures: a folder where a file is wanted and a file where a folder is.
    ASSERT_TRUE (dir.getChildFile ("taken.wav").createDirectory());
    // "plain" is a file where the tool needs a folder, and "taken.wav" is a folder where it needs
    // a file. The last cases rely on both, and they are excluded from every comparison.
    ASSERT_TRUE (dir.getChildFile ("plain").replaceWithText ("a file"));
    const juce::StringArray fixtures { "plain", "taken.wav" };

    for (const auto& c : cases)
    {
        std::vector<std::string> args;
        for (const auto& a : c.args)
            args.push_back (withDir (a, dir));
        // A readable form of the command for failure messages; the invalid-UTF-8 cases may decode
        // imperfectly here, which only affects the trace.
        juce::StringArray shown;
        for (const auto& a : args)
            shown.add (juce::String::fromUTF8 (a.c_str()));
        // Attaches the command line to every failure reported in this iteration.
        SCOPED_TRACE (shown.joinIntoString (" "));
        const auto r = run (args);
        // Expected messages echo paths, so they need the same folder substitution as the
        // arguments.
        const auto says = juce::String::fromUTF8 (withDir (c.says, dir).c_str());

        EXPECT_EQ (r.status, c.status);
        // Both streams must be valid UTF-8 in every case, failures included.
        EXPECT_TRUE (isUtf8 (r.outBytes.data(), r.outBytes.size()) && isUtf8 (r.errBytes.data(), r.errBytes.size()));
        EXPECT_FALSE (doublyEncoded (r.outBytes) || doublyEncoded (r.errBytes));
        // Success means stderr is empty after finish has dropped progress lines, and the expected
        // text appears somewhere in stdout. Failure means stdout is empty and there is exactly one
        // error line, prefixed with the tool's name.
        if (c.status == 0)
        {
            EXPECT_TRUE (r.err.isEmpty()) << r.err.joinIntoString ("\n");
            EXPECT_TRUE (r.out.joinIntoString ("\n").contains (says)) << r.out.joinIntoString ("\n");
        }
        else
        {
            EXPECT_TRUE (r.out.isEmpty());
            ASSERT_EQ (r.err.size(), 1) << r.err.joinIntoString ("\n");
            EXPECT_TRUE (r.err[0].startsWith ("ferrik-render: ")) << r.err[0];
            EXPECT_TRUE (r.err[0].contains (says)) << r.err[0];
        }

        // Whatever remains besides the fixtures must match the case's list exactly, in sorted
        // order, and is then deleted.
        auto left = files();
        for (const auto& f : fixtures)
            left.removeString (f);
        juce::StringArray expected;
        for (auto* f : c.files)
            expected.add (juce::String::fromUTF8 (f));
        EXPECT_EQ (left, expected) << left.joinIntoString (" ");
        for (const auto& name : left)
            dir.getChildFile (name).deleteRecursively();
    }
}

TEST_F (RenderTool, AShortRenderWritesTheWavAndThePatternExport)
{
    // Asks for both a WAV and a MIDI file in one call with a non-default rate, tempo and block
    // size.
    const auto r = run ({ "--preset", "kolbadden", "--bars", "1", "--bpm", "120", "--rate", "44100", "--block", "300",
                          "-o", path ("take.wav"), "--midi", path ("take.mid") });
    ASSERT_EQ (r.status, 0) << r.err.joinIntoString ("\n");
    EXPECT_TRUE (r.err.isEmpty());
    // One output line per file written, WAV first.
    ASSERT_EQ (r.out.size(), 2);
    EXPECT_TRUE (r.out[0].contains (dir.getChildFile ("take.wav").getFullPathName()));
    EXPECT_TRUE (r.out[1].contains (dir.getChildFile ("take.mid").getFullPathName()));
    EXPECT_EQ (files(), juce::StringArray ({ "take.mid", "take.wav" })); // nothing else left behind

    const auto wav = readWav (dir.getChildFile ("take.wav"));
    EXPECT_EQ (wav.sampleRate, 44100.0);
    EXPECT_EQ (wav.channels, 2);
    EXPECT_EQ (wav.bits, 24);
    // With four beats to a bar, one bar at 120 BPM lasts 4 × 0.5 s = 2 s, and 2 s × 44100 Hz =
    // 88200 frames.
    EXPECT_EQ (wav.length, 88200); // 4 beats at 120 BPM
    // The render must contain audible sound but never exceed full scale.
    EXPECT_GT (wav.peak (0, wav.length), 0.01f);
    EXPECT_LE (wav.peak (0, wav.length), 1.0f);

    // The MIDI file is the plug-in's own pattern export of the same settings.
    FerrikProcessor proc;
    // Preset 0 is the one the command line calls kolbadden, the name the library export gives as
    // 00-kolbadden.
    proc.applyPreset (0);
    juce::MemoryOutputStream expected;
    // The export spans 4 bars although the render had one, matching the "4 bars" the folder export
    // reports in the cases above; the result is compared byte for byte with the tool's file.
    sm::ringPatternMidi (proc.readPatch(), 4, 120.0).writeTo (expected, 1);
    juce::MemoryBlock written;
    dir.getChildFile ("take.mid").loadFileAsData (written);
    EXPECT_EQ (written, expected.getMemoryBlock());
}

// sox warned "wave header missing extended part of fmt chunk" and libsndfile
// "All non-PCM format files should have a 'fact' chunk" about JUCE's float files.
TEST_F (RenderTool, FloatFilesCarryTheHeaderTheFormatAsksFor)
{
    // A missing tool fails the test instead of skipping it.
    ASSERT_TRUE (juce::File (SOX_EXE).existsAsFile()) << "sox is missing: scripts/setup.sh installs it";
    ASSERT_TRUE (juce::File (SNDFILE_INFO_EXE).existsAsFile()) << "sndfile-info is missing: scripts/setup.sh installs it";

    // All four rings are switched off, each with a different flag spelling, so the render is
    // silent.
    const auto r = run ({ "--bars", "2", "--format", "float", "--set", "r1_on=0", "--set", "r2_on=0", "--set", "r3_on=off",
                          "--set", "r4_on=false", "-o", path ("quiet.wav") });
    ASSERT_EQ (r.status, 0) << r.err.joinIntoString ("\n");
    // The frame count the render code computes for the same two bars, used to check the header
    // against each reader.
    const auto frames = renderLength ({ 2, 128.0, 48000.0, 512, true });
    const auto wav = readWav (dir.getChildFile ("quiet.wav"));
    EXPECT_EQ (wav.bits, 32);
    EXPECT_TRUE (wav.isFloat);
    EXPECT_EQ (wav.sampleRate, 48000.0);
    EXPECT_EQ (wav.length, frames);
    EXPECT_EQ (wav.peak (0, wav.length), 0.0f); // every smith off: nothing strikes

    // sox --i prints header information; an empty stderr means it raised no warning about the
    // header.
    const auto sox = runTool (SOX_EXE, { "--i", path ("quiet.wav") });
    EXPECT_EQ (sox.status, 0);
    EXPECT_EQ (sox.errBytes, "");
    EXPECT_TRUE (sox.out.joinIntoString ("\n").contains ("Sample Encoding: 32-bit Floating Point PCM"));
    EXPECT_TRUE (sox.out.joinIntoString ("\n").contains (juce::String (frames) + " samples"));

    const auto info = runTool (SNDFILE_INFO_EXE, { path ("quiet.wav") });
    const auto report = info.out.joinIntoString ("\n");
    EXPECT_EQ (info.status, 0);
    EXPECT_FALSE (report.contains ("***")) << report; // its mark for a fault in the file
    // An 18-byte fmt chunk is the form that carries the extension size field.
    EXPECT_TRUE (report.contains ("fmt  : 18")) << report;
    EXPECT_TRUE (report.contains ("WAVE_FORMAT_IEEE_FLOAT")) << report;
    EXPECT_TRUE (report.contains ("frames  : " + juce::String (frames))) << report;
}

// Past 4 GiB the same header becomes RF64, read back here from a sparse file
// that holds nothing but the header and a last byte.
TEST_F (RenderTool, FloatFilesPast4GiBAreRF64)
{
    // Frames × 8 bytes is the data size for two float channels. 536,870,900 × 8 + 86 =
    // 4,294,967,286, nine below 2^32 − 1, so the file stays RIFF; 600,000,000 × 8 = 4.8e9 is past
    // the limit, so the file becomes RF64.
    for (const juce::uint64 frames : { (juce::uint64) 536'870'900, (juce::uint64) 600'000'000 })
    {
        SCOPED_TRACE ((juce::int64) frames);
        const auto file = dir.getChildFile ("big.wav");
        {
            // The inner scope closes the stream, writing everything out before the file is read
            // back.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            out.write (FloatWavWriter::header (48000.0, 2, frames).getData(), FloatWavWriter::headerSize);
            // Seeking past the end and writing one byte gives the file its full size without
            // writing the audio.
            ASSERT_TRUE (out.setPosition ((juce::int64) (FloatWavWriter::headerSize + frames * 8 - 1)));
            out.writeByte (0);
        }
        char form[5] {};
        // The first four bytes are the form tag.
        juce::FileInputStream (file).read (form, 4);
        EXPECT_STREQ (form, frames * 8 + 86 > 0xffffffffu ? "RF64" : "RIFF");
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((juce::uint64) reader->lengthInSamples, frames);
        EXPECT_TRUE (reader->usesFloatingPointData);
        EXPECT_EQ (reader->numChannels, 2u);
        // The reader is released first so the file is no longer open when it is deleted.
        reader.reset();
        file.deleteFile();
    }
}

// Without a tail the file stops mid-ring; the tail stops the transport (no
// new strikes) and lets the forge ring out, to a fixed length or until silent.
TEST_F (RenderTool, TheTailRingsOutWithTheTransportStopped)
{
    // Counts engine calls where the transport still plays at or after the bars' last frame, or is
    // already stopped before it. at adds up numSamples, so it is the frame where each block
    // starts.
    struct Tap : EngineCallTap
    {
        juce::int64 at = 0, playingPastBars = 0, stoppedBeforeBars = 0, bars = 0;
        void engineCalled (const sm::SeqPatch&, double, double, bool playing, int numSamples, const sm::MidiEv*,
                           int) override
        {
            playingPastBars += playing && at >= bars ? 1 : 0;
            stoppedBeforeBars += ! playing && at < bars ? 1 : 0;
            at += numSamples;
        }
    };

    // A one-bar render at 128 BPM and 48 kHz with an automatic tail.
    const RenderSettings settings { 1, 128.0, 48000.0, 512, false, 0.0, true };
    // renderLength gives the frames of the bars alone, as plain.wav's length confirms below, so
    // bars holds a frame count.
    const auto bars = renderLength (settings);
    Tap tap;
    tap.bars = bars;
    {
        FerrikProcessor processor;
        processor.tap = &tap;
        RenderTransport transport (settings.bpm, settings.sampleRate);
        prepareForRender (processor, transport, settings);
        ReplacingFile out (dir.getChildFile ("auto.wav"));
        // Never set, so the render runs to the end.
        const std::atomic<bool> stop { false };
        const auto result = renderWav (processor, transport, settings, out, stop, {});
        // The processor outlives the transport, which is destroyed first, so the play head is
        // cleared before the processor could reach it.
        processor.setPlayHead (nullptr);
        ASSERT_EQ (result.error, "");
        ASSERT_TRUE (out.commit (false));
    }
    EXPECT_EQ (tap.playingPastBars, 0);
    EXPECT_EQ (tap.stoppedBeforeBars, 0);

    const auto floor = juce::Decibels::decibelsToGain ((float) autotail::floorDb);
    // The length of the silent stretch that ends an automatic tail, in frames.
    const auto quiet = std::llround (autotail::quietSeconds * settings.sampleRate);
    const auto tailed = readWav (dir.getChildFile ("auto.wav"));
    // The tail must add at least one quiet stretch and stay under 60 s, the --tail limit.
    ASSERT_GT (tailed.length, bars + quiet);
    ASSERT_LT (tailed.length, bars + 60 * 48000);
    // The last quiet stretch is below the floor, and the frame just before it is not, allowing
    // half a 24-bit step, 0.5 × 2^-23. So the file ends exactly one quiet stretch after the sound
    // first fell silent.
    EXPECT_LT (tailed.peak (tailed.length - quiet, tailed.length), floor);         // silent at the end ...
    // ... for the first time (as the file holds it: rounded to 24 bits, half a step of 2^-23 either way)
    EXPECT_GE (tailed.peak (tailed.length - quiet - 1, tailed.length - quiet), floor - 0.5f / 8388608.0f);

    // The bars themselves are the same as without a tail, which ends loud.
    ASSERT_EQ (run ({ "--bars", "1", "-o", path ("plain.wav") }).status, 0);
    const auto plain = readWav (dir.getChildFile ("plain.wav"));
    ASSERT_EQ (plain.length, bars);
    // Compares the raw float samples of the bars, bars × 4 bytes per channel, bit for bit.
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (plain.audio.getReadPointer (c), tailed.audio.getReadPointer (c), (size_t) bars * 4), 0);
    // The last 960 frames, 20 ms at 48 kHz, are still loud, so the tail has something to ring out.
    EXPECT_GT (plain.peak (bars - 960, bars), 0.01f);

    // The command line's auto tail is the same whatever the block size; a
    // fixed tail is exactly as long as asked.
    ASSERT_EQ (run ({ "--bars", "1", "--tail", "auto", "--block", "37", "-o", path ("blocks.wav") }).status, 0);
    // Blocks of 37 frames must give a byte-identical file to the in-process render with 512-frame
    // blocks.
    EXPECT_EQ (bytesOf (dir.getChildFile ("blocks.wav")), bytesOf (dir.getChildFile ("auto.wav")));
    ASSERT_EQ (run ({ "--bars", "1", "--tail", "1.5", "-o", path ("fixed.wav") }).status, 0);
    // 1.5 s × 48000 Hz = 72000 frames after the bars.
    EXPECT_EQ (readWav (dir.getChildFile ("fixed.wav")).length, bars + 72000);
}

TEST_F (RenderTool, EveryPresetIntoAFolderAsEachAlone)
{
    // WAV and MIDI files share one folder, so 36 presets give 72 names.
    const auto r = run ({ "--preset", "all", "--bars", "1", "--tail", "auto", "--format", "float", "-o", path ("lib/"),
                          "--midi", path ("lib/") });
    ASSERT_EQ (r.status, 0) << r.err.joinIntoString ("\n");
    EXPECT_TRUE (r.err.isEmpty()) << r.err.joinIntoString ("\n");
    ASSERT_EQ (r.out.size(), 2);
    EXPECT_TRUE (r.out[0].startsWith ("WAV:  " + dir.getChildFile ("lib").getFullPathName() + "/  (00-kolbadden.wav .. "
                                      "35-rost-och-arg.wav: 36 presets, 1 bar and a tail of "))
        << r.out[0];

    const auto lib = dir.getChildFile ("lib");
    const auto names = files (lib);
    ASSERT_EQ (names.size(), 72) << names.joinIntoString (" ");
    for (const char* name : { "00-kolbadden.wav", "06-rorbas-5-i-16.mid", "13-ton-euklid-5-mot-7.wav",
                              "15-lag-a-mot-lag-b.wav", "35-rost-och-arg.mid", "35-rost-och-arg.wav" })
        EXPECT_TRUE (names.contains (name)) << name;

    // The same preset chosen by its display name, marks included, must match its library files
    // byte for byte.
    ASSERT_EQ (run ({ "--preset", "Rost och ärg", "--bars", "1", "--tail", "auto", "--format", "float", "-o",
                      path ("alone.wav"), "--midi", path ("alone.mid") })
                   .status,
               0);
    EXPECT_EQ (bytesOf (lib.getChildFile ("35-rost-och-arg.wav")), bytesOf (dir.getChildFile ("alone.wav")));
    EXPECT_EQ (bytesOf (lib.getChildFile ("35-rost-och-arg.mid")), bytesOf (dir.getChildFile ("alone.mid")));
}

TEST_F (RenderTool, AnInterruptedRenderLeavesOnlyWholeFiles)
{
    const auto target = dir.getChildFile ("long.wav");
    for (const int signal : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signal);
        // The target already holds text, so the test can see that an interrupted render leaves it
        // untouched.
        ASSERT_TRUE (target.replaceWithText ("the previous take"));
        const pid_t pid = start (logs, FERRIK_RENDER_EXE,
                                 { "--bars", "200", "--bpm", "20", "-o", target.getFullPathName().toStdString() });
        ASSERT_GT (pid, 0);

        // Wait until the render is writing beside the target, then stop it.
        for (int i = 0; i < 10000 && files().size() < 2; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        // Polls for up to about 10 s (10000 × 1 ms) until a second entry appears beside the
        // target, the render's file in progress.
        ASSERT_EQ (files().size(), 2);
        kill (pid, signal);

        const auto r = finish (logs, pid);
        // finish maps death by the signal and an exit code of 128 plus the signal to the same
        // status, so either passes.
        EXPECT_EQ (r.status, 128 + signal);
        ASSERT_EQ (r.err.size(), 1) << r.err.joinIntoString ("\n");
        EXPECT_EQ (r.err[0], "ferrik-render: interrupted; no file written");
        EXPECT_EQ (target.loadFileAsString(), "the previous take");
        // The file in progress is removed and only the earlier target remains.
        EXPECT_EQ (files(), juce::StringArray ({ "long.wav" }));
    }

    // A whole library stopped on its third preset keeps the two finished.
    const auto lib = dir.getChildFile ("lib");
    // With four beats to a bar, 80 bars at 96 BPM take 320 × 0.625 s = 200 s per preset, so
    // polling sees one file at a time appear.
    const pid_t pid = start (logs, FERRIK_RENDER_EXE, { "--preset", "all", "--bars", "80", "--bpm", "96", "-o", path ("lib/") });
    ASSERT_GT (pid, 0);
    for (int i = 0; i < 120000 && files (lib).size() < 3; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // Three entries mean two finished presets and the third still being written.
    ASSERT_EQ (files (lib).size(), 3) << files (lib).joinIntoString (" ");
    kill (pid, SIGINT);
    const auto r = finish (logs, pid);
    EXPECT_EQ (r.status, 128 + SIGINT);
    ASSERT_FALSE (r.err.isEmpty());
    // Only the last line is checked, since earlier stderr lines may come before the summary.
    EXPECT_EQ (r.err[r.err.size() - 1], "ferrik-render: interrupted; 2 of 36 presets written");
    EXPECT_EQ (files (lib), juce::StringArray ({ "00-kolbadden.wav", "01-ekokammaren.wav" }));
    for (const auto& name : files (lib))
        EXPECT_EQ (wavLength (lib.getChildFile (name)), renderLength ({ 80, 96.0, 48000.0, 512, false }));
}

// The page installed by scripts/demo.sh: groff finds nothing to warn about,
// and it reads right in a UTF-8 terminal.
TEST_F (RenderTool, TheManualPageReadsRight)
{
    ASSERT_TRUE (juce::File (GROFF_EXE).existsAsFile()) << "groff is missing: scripts/setup.sh installs it";
    const auto page = juce::File (FERRIK_MANPAGE).getFullPathName().toStdString();

    // Formats the page with warnings enabled and output discarded by -z, so anything on stderr is
    // a warning.
    const auto check = runTool (GROFF_EXE, { "-man", "-Tutf8", "-ww", "-z", page });
    EXPECT_EQ (check.status, 0);
    EXPECT_EQ (check.errBytes, "");

    // The -P options pass to the terminal driver to keep the text free of formatting effects, and
    // the line length is set to 100 ens.
    const auto shown = runTool (GROFF_EXE, { "-man", "-Tutf8", "-P-cbou", "-rLL=100n", page });
    EXPECT_EQ (shown.status, 0);
    EXPECT_TRUE (isUtf8 (shown.outBytes.data(), shown.outBytes.size()));
    EXPECT_FALSE (doublyEncoded (shown.outBytes));
    // As one line with single blanks, whatever the page's wrapping and justification.
    auto words = juce::StringArray::fromTokens (shown.out.joinIntoString (" "), false);
    words.removeEmptyStrings();
    const auto text = words.joinIntoString (" ");
    for (const char* expected : { "ferrik-render - render the Ferrik plug-in offline", "--tail S|auto",
                                  "the marks on å, ä, ö may be left out", "-o, --output F", "EXIT STATUS" })
        EXPECT_TRUE (text.contains (juce::String::fromUTF8 (expected))) << expected << "\n" << text;
}
