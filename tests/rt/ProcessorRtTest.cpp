// The audio thread never allocates, frees, locks or waits inside processBlock,
// whatever the host throws at it: MIDI floods with sysex and controllers, every
// keyboard mode and the gestures, tempo jumps, stops, starts and locates, block
// sizes from 1 to 8192, mono and stereo buffers, presets and edits between
// blocks and automation from another thread during them.

#include "FerrikProcessor.h"
#include "RtProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <random>
#include <thread>

namespace
{
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// The transport a host might report for one block: a running song with tempo
// jumps, locates, stops, positions without a tempo or a beat, or nothing.
juce::Optional<juce::AudioPlayHead::PositionInfo> nextPosition (std::mt19937& rng, double& songBeat, juce::int64& songFrame)
{
    static const double tempi[] = { 128.0, 60.0, 174.5, 20.0, 400.0, 500.0, 5.0, 96.0 };
    juce::AudioPlayHead::PositionInfo info;
    switch (rng() % 10)
    {
        case 0: return {};                                                  // no position this block
        case 1: songBeat = (double) (rng() % 4000) * 0.37; break;           // locate
        case 2: info.setIsPlaying (false); info.setBpm (90.0); return info; // stopped
        case 3: info.setIsPlaying (true); info.setPpqPosition (songBeat); return info; // no tempo
        case 4: info.setIsPlaying (true); info.setBpm (120.0); info.setTimeInSamples (songFrame); return info; // no beat
        default: break;
    }
    info.setIsPlaying (true);
    info.setBpm (tempi[rng() % std::size (tempi)]);
    info.setPpqPosition (songBeat);
    info.setTimeInSamples (songFrame);
    return info;
}

// A block's MIDI: notes across the gestures and the keyboard, controllers,
// pitch bend, aftertouch, program changes and sysex; every few blocks a flood
// well past the processor's 1024 reserved records.
void fillMidi (juce::MidiBuffer& midi, std::mt19937& rng, int n, bool flood)
{
    midi.clear();
    const int count = flood ? 1500 + (int) (rng() % 800) : (int) (rng() % 24);
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x06, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    for (int i = 0; i < count; ++i)
    {
        const int at = (int) (rng() % (unsigned) n);
        const int channel = 1 + (int) (rng() % 16);
        const int note = rng() % 4 == 0 ? 24 + (int) (rng() % 4) : 28 + (int) (rng() % 100);
        switch (rng() % 9)
        {
            case 0: midi.addEvent (juce::MidiMessage::controllerEvent (channel, (int) (rng() % 128), (int) (rng() % 128)), at); break;
            case 1: midi.addEvent (juce::MidiMessage::pitchWheel (channel, (int) (rng() % 16384)), at); break;
            case 2: midi.addEvent (juce::MidiMessage::aftertouchChange (channel, note, 64), at); break;
            case 3: midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof sysex), at); break;
            case 4: midi.addEvent (juce::MidiMessage::programChange (channel, 3), at); break;
            case 5:
            case 6: midi.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) (rng() % 128)), at); break;
            default: midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (rng() % 128)), at); break;
        }
    }
}

// Moves random parameters through the host's path until told to stop, as a
// host's automation thread does while audio runs.
struct AutomationThread
{
    explicit AutomationThread (FerrikProcessor& p) : proc (p), thread ([this] { run(); }) {}
    ~AutomationThread()
    {
        stop = true;
        thread.join();
    }

    void run()
    {
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        const auto& params = proc.getParameters();
        while (! stop)
        {
            auto* p = params[(int) (rng() % (unsigned) params.size())];
            p->setValueNotifyingHost (unit (rng));
            moves.fetch_add (1, std::memory_order_relaxed);
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    }

    FerrikProcessor& proc;
    std::atomic<bool> stop { false };
    std::atomic<long> moves { 0 };
    std::thread thread;
};

enum class Output { stereo, mono, stereoOnOneChannel };

struct RtCase
{
    const char* name;
    Output output;
    double sampleRate;
};

// Test names and messages show the case by its name.
void PrintTo (const RtCase& c, std::ostream* os) { *os << c.name; }
} // namespace

// The probe must see each kind of call it claims to count, and only on an
// armed thread, or the zero counts below prove nothing.
TEST (RtProbe, CountsEveryKindOnTheArmedThreadOnly)
{
    // The pointers escape through a volatile, or the compiler may drop the pairs.
    static void* volatile sink;
    rt::clear();
    {
        rt::ScopedArm armed;
        sink = std::malloc (16);
        sink = std::realloc (sink, 64);
        std::free (sink);
        sink = std::calloc (4, 4);
        std::free (sink);
        void* a = nullptr;
        (void) ! posix_memalign (&a, 64, 64);
        sink = a;
        std::free (sink);
        sink = aligned_alloc (64, 64);
        std::free (sink);
        auto* i = new int (3);
        sink = i;
        delete i;
        auto* f = new float[8];
        sink = f;
        delete[] f;
        struct alignas (64) Wide { float v[16]; };
        auto* w = new Wide;
        sink = w;
        delete w;
    }
    auto c = rt::counts();
    EXPECT_EQ (c.allocations, 8);
    EXPECT_EQ (c.releases, 7);

    rt::clear();
    std::mutex mutex;
    std::condition_variable cv;
    {
        rt::ScopedArm armed;
        mutex.lock();
        mutex.unlock();
        (void) mutex.try_lock();
        mutex.unlock();
        juce::CriticalSection section;
        section.enter();
        section.exit();
        std::unique_lock<std::mutex> hold (mutex, std::defer_lock);
        hold.lock();
        cv.wait_for (hold, std::chrono::microseconds (1));
        hold.unlock();
        std::this_thread::sleep_for (std::chrono::microseconds (1));
        std::this_thread::yield();
        juce::Thread::sleep (0);
    }
    c = rt::counts();
    EXPECT_EQ (c.locks, 4); // plus the re-lock inside the condition wait, counted as the wait's
    EXPECT_GE (c.waits, 3);
    EXPECT_EQ (c.allocations + c.releases, 0);

    rt::clear();
    std::thread other ([] { delete new int (1); std::mutex m; m.lock(); m.unlock(); });
    other.join();
    EXPECT_EQ (rt::counts().total(), 0) << "another, unarmed thread must not count";
}

class ProcessorRealTime : public testing::TestWithParam<RtCase>
{
};

TEST_P (ProcessorRealTime, ProcessBlockNeverAllocatesLocksOrWaits)
{
    const auto& c = GetParam();
    std::mt19937 rng (11);
    FerrikProcessor proc;
    if (c.output == Output::mono)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (proc.setBusesLayout (mono));
    }
    constexpr int maxBlock = 8192;
    proc.setRateAndBufferSizeDetails (c.sampleRate, maxBlock);
    proc.prepareToPlay (c.sampleRate, maxBlock);
    ScriptedPlayHead head;
    proc.setPlayHead (&head);

    // Everything the host owns is made before the audio thread starts counting.
    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);
    const int sizes[] = { 1, 2, 3, 17, 31, 64, 100, 128, 256, 511, 512, 1000, 1024, 2047, 2048, 2049, 4096, 5000, 8191, 8192 };
    double songBeat = 0.0;
    juce::int64 songFrame = 0;
    double energy = 0.0;
    bool finite = true;
    long blocks = 0;

    AutomationThread automation (proc);
    rt::clear();
    for (int block = 0; block < 700; ++block)
    {
        // Message thread, between blocks: keyboard modes, presets, edits, the play head.
        if (block % 7 == 0)
            proc.setParam ("keys", (float) ((block / 7) % 3));
        if (block % 50 == 25)
            proc.applyPreset ((int) (rng() % 36));
        if (block % 5 == 1)
            proc.setParam ("spel", (float) (rng() % 4));
        proc.setPlayHead (block % 97 == 50 ? nullptr : &head);

        const int n = block < (int) std::size (sizes) ? sizes[block] : sizes[rng() % std::size (sizes)];
        head.info = nextPosition (rng, songBeat, songFrame);
        fillMidi (midi, rng, n, block % 9 == 4);

        juce::AudioBuffer<float> view;
        float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        if (c.output == Output::stereoOnOneChannel)
            channels[1] = channels[0];
        view.setDataToReferTo (channels, c.output == Output::mono ? 1 : 2, n);

        {
            rt::ScopedArm audioThread;
            proc.processBlock (view, midi);
        }
        ++blocks;
        songBeat += n * 120.0 / (60.0 * c.sampleRate);
        songFrame += n;
        for (int ch = 0; ch < view.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float v = view.getSample (ch, i);
                finite = finite && std::isfinite (v);
                energy += (double) v * v;
            }
    }

    const auto counted = rt::counts();
    EXPECT_EQ (counted.allocations, 0);
    EXPECT_EQ (counted.releases, 0);
    EXPECT_EQ (counted.locks, 0);
    EXPECT_EQ (counted.waits, 0);
    EXPECT_EQ (blocks, 700);
    EXPECT_GT (automation.moves.load(), 100) << "the automation thread should have run alongside";
    EXPECT_TRUE (finite);
    EXPECT_GT (energy, 1e-3) << "the forge should have sounded";
}

INSTANTIATE_TEST_SUITE_P (Layouts, ProcessorRealTime,
                          testing::Values (RtCase { "stereo48k", Output::stereo, 48000.0 },
                                           RtCase { "mono44k", Output::mono, 44100.0 },
                                           RtCase { "sharedChannels96k", Output::stereoOnOneChannel, 96000.0 },
                                           RtCase { "stereo22k", Output::stereo, 22050.0 }),
                          [] (const testing::TestParamInfo<RtCase>& p) { return std::string (p.param.name); });
