// A long offline performance through the processor: random automation every
// block, random notes and gestures, tempo changes, stops and locates, a preset
// now and then and a state save and restore every minute of audio. Every
// output sample must be finite, within +-1 and not subnormal, and the resident
// memory at the end must be what it was after the warm-up.
//
// SOAK_SECONDS sets the length of audio (default 300; 3600 for the full hour).
// Prints its figures and exits non-zero on any fault.
//
// glibc's per-thread cache keeps up to a few hundred KiB of freed blocks of
// every size it has seen; over a long run of varied string sizes it fills
// slowly and would read as growth. The soak runs with that cache off (it
// restarts itself with GLIBC_TUNABLES set), so the resident size it compares
// is the program's own.

#include "FerrikProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include <unistd.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 2048;
constexpr double warmUpSeconds = 90.0; // past the first state save and a few presets

long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return resident * sysconf (_SC_PAGESIZE);
}

struct SongPlayHead : juce::AudioPlayHead
{
    double beat = 0.0, bpm = 120.0;
    bool playing = true;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (beat);
        return info;
    }
};
} // namespace

int main (int, char** argv)
{
    const char* tunables = std::getenv ("GLIBC_TUNABLES");
    if (tunables == nullptr || std::strstr (tunables, "glibc.malloc.tcache_count=0") == nullptr)
    {
        setenv ("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
        execv ("/proc/self/exe", argv);
        std::perror ("soak: cannot restart itself");
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const char* env = std::getenv ("SOAK_SECONDS");
    const double seconds = env != nullptr && std::atof (env) > 0.0 ? std::atof (env) : 300.0;

    FerrikProcessor proc;
    proc.setRateAndBufferSizeDetails (rate, maxBlock);
    proc.prepareToPlay (rate, maxBlock);
    SongPlayHead head;
    proc.setPlayHead (&head);

    std::mt19937 rng (2026);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto& params = proc.getParameters();
    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    bool heldNotes[128] {};

    const auto total = (juce::int64) (seconds * rate);
    juce::int64 rendered = 0, nextMinute = (juce::int64) (60 * rate), nextPreset = (juce::int64) (17 * rate);
    long residentAfterWarmUp = -1;
    std::vector<long> byMinute;
    byMinute.reserve ((size_t) (seconds / 60.0) + 2);
    long faults = 0, nonFinite = 0, beyond = 0, subnormal = 0;
    float peak = 0.0f;
    double energy = 0.0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    while (rendered < total)
    {
        const int n = rng() % 16 == 0 ? 1 + (int) (rng() % maxBlock) : 512;

        // Host automation: a few random parameters every block. The output
        // volume stays in a playing range, or minutes could pass in silence.
        for (int k = 1 + (int) (rng() % 4); k > 0; --k)
        {
            auto* p = params[(int) (rng() % (unsigned) params.size())];
            p->setValueNotifyingHost (unit (rng));
        }
        proc.setParam ("volym", -12.0f + 12.0f * unit (rng));
        if (rendered >= nextPreset)
        {
            proc.applyPreset ((int) (rng() % 36));
            nextPreset += (juce::int64) ((10 + rng() % 30) * rate);
        }

        // Notes: keyboard and gestures, on and off at random frames.
        midi.clear();
        for (int e = (int) (rng() % 5); e > 0; --e)
        {
            const int note = rng() % 5 == 0 ? 24 + (int) (rng() % 4) : 36 + (int) (rng() % 60);
            const int at = (int) (rng() % (unsigned) n);
            if (heldNotes[note])
                midi.addEvent (juce::MidiMessage::noteOff (1, note), at);
            else
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + rng() % 127)), at);
            heldNotes[note] = ! heldNotes[note];
        }

        // Transport: mostly a running song, now and then a tempo change, a stop or a locate.
        switch (rng() % 400)
        {
            case 0: head.bpm = 40.0 + (double) (rng() % 200); break;
            case 1: head.playing = ! head.playing; break;
            case 2: head.beat = (double) (rng() % 512); break;
            default: break;
        }

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        proc.processBlock (view, midi);
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* x = view.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                const float v = x[i];
                if (! std::isfinite (v))
                    ++nonFinite;
                else if (std::abs (v) > 1.0f)
                    ++beyond;
                else if (std::fpclassify (v) == FP_SUBNORMAL)
                    ++subnormal;
                peak = std::max (peak, std::abs (v));
                energy += (double) v * v;
            }
        }
        if (head.playing)
            head.beat += n * head.bpm / (60.0 * rate);
        rendered += n;

        if (rendered >= nextMinute)
        {
            juce::MemoryBlock blob;
            proc.getStateInformation (blob);
            proc.setStateInformation (blob.getData(), (int) blob.getSize());
            nextMinute += (juce::int64) (60 * rate);
            byMinute.push_back (residentBytes() / 1024);
        }
        if (residentAfterWarmUp < 0 && rendered >= (juce::int64) (warmUpSeconds * rate))
            residentAfterWarmUp = residentBytes();
    }

    const double wall = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const long residentAtEnd = residentBytes();
    const double audioSeconds = (double) rendered / rate;
    const double rms = std::sqrt (energy / (2.0 * (double) rendered));
    faults = nonFinite + beyond + subnormal;

    std::printf ("soak: %.0f s of audio in %.1f s (%.0fx real time), peak %.3f, rms %.4f\n",
                 audioSeconds, wall, audioSeconds / wall, peak, rms);
    std::printf ("soak: samples not finite %ld, beyond +-1 %ld, subnormal %ld\n", nonFinite, beyond, subnormal);
    std::printf ("soak: resident memory %ld KiB after the warm-up, %ld KiB at the end\n",
                 residentAfterWarmUp / 1024, residentAtEnd / 1024);

    std::printf ("soak: resident KiB at each minute:");
    for (auto kib : byMinute)
        std::printf (" %ld", kib);
    std::printf ("\n");

    // Flat: a few pages of allocator noise at most, never growth with the length of the run.
    if (residentAfterWarmUp < 0)
        std::printf ("soak: too short to judge memory (the warm-up is %.0f s)\n", warmUpSeconds);
    const bool flat = residentAfterWarmUp < 0 || residentAtEnd - residentAfterWarmUp <= 16 * 1024;
    if (! flat)
        std::printf ("soak: FAILED: resident memory grew by %ld KiB\n", (residentAtEnd - residentAfterWarmUp) / 1024);
    if (faults != 0)
        std::printf ("soak: FAILED: %ld faulty samples\n", faults);
    if (rms < 1e-4)
        std::printf ("soak: FAILED: the forge was silent\n");
    return faults == 0 && flat && rms >= 1e-4 ? 0 : 1;
}
