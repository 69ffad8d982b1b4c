#pragma once

#include <cstdint>

// Metal sparks sprayed in stereo by a strike: short pings of 2.8 to 8.8 kHz
// mixed with noise, scattered over up to 0.16 s after the blow.

namespace sm
{

struct SparkRun;

struct SparkPing
{
    int delay = 0;       // samples still to wait
    int length = 0;      // samples
    int pos = 0;         // samples played
    float pan = 0.0f;    // -1..1
    float omega = 0.0f;  // radians per sample
    float amp = 0.0f;
    bool active = false;
};

class Sparks
{
public:
    static constexpr int capacity = 64;

    SparkPing pings[capacity];
    static constexpr std::uint32_t rngStart = 0x12345678u;
    std::uint32_t rng = rngStart;      // shared by all sparks
    int activeCount = 0;               // lets a quiet pool cost one test
    std::uint64_t activeSlots = 0;     // bit k set while pings[k] is active

    void prepare (float newSampleRate) { sampleRate = newSampleRate; }

    void reset();

    // Sparks of one strike; hammerIndex is the smith's hammer, pan its
    // position, key the strike's place in the song, from which its sparks
    // are drawn and the shared noise goes on. Returns how many sparks the
    // strike asked for (slots that were not free lose theirs).
    int spawn (float velocity, float hammare, int hammerIndex, float gnistor, float pan, std::uint32_t key = 0);

    // Adds one sample of every sounding spark to L and R.
    void process (float& L, float& R);

    // Readies the next n samples (a run of the engine) for the vector paths,
    // which render each spark over the whole stretch it sounds in: lists the
    // sparks that sound within the run and counts down the delays of those
    // that only wait through it. Returns the draws the run takes (each
    // sounding spark draws once per sample).
    int planRun (int n, SparkRun& run);

private:
    float uniform();

    float sampleRate = 48000.0f;
};

// The sparks that sound within one run, in slot order (see Sparks::planRun).
struct SparkRun
{
    struct Span
    {
        int slot;
        int from, to;   // the samples of the run on which the spark sounds
    };

    Span spans[Sparks::capacity];
    int count = 0;
    int draws = 0;   // the draws the run takes
    int done = 0;    // samples of the run already rendered
};

} // namespace sm
