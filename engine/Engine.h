#pragma once

#include "DcBlocker.h"
#include "Declick.h"
#include "DubEcho.h"
#include "Hearth.h"
#include "Kernels.h"
#include "Limiter.h"
#include "Patch.h"
#include "Room.h"
#include "Sparks.h"
#include "SubBass.h"
#include "Sympathy.h"
#include "Voice.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The whole sound engine: driven from the audio thread once per block with a
// patch snapshot, the host transport and the block's MIDI notes. Per sample
// it consumes due MIDI, smooths glow, sub, room and volume, runs the four
// ring clocks, fires queued re-strikes, renders the 32 voices and runs the
// effect chain.
// Samples on which none of the first four can do anything are rendered in
// runs (see Render.h), in that same order for every sample.

namespace sm
{

// The MIDI notes that play the forge rather than a note: four gestures held
// down, and the keyboard from keyboardFrom up.
namespace gesture
{
constexpr int quench = 24;   // only hits just after a bar line sound
constexpr int storm = 25;    // every step half as long
constexpr int hearth = 26;   // glow to full (from the next block)
constexpr int harden = 27;   // every ringing voice dipped at once
} // namespace gesture
constexpr int keyboardFrom = 36;

// One queued bounce or chain strike.
struct PendingHit
{
    std::int64_t due = 0;      // clock value at which it fires
    int smith = 0;
    float note = 60.0f;
    float velocity = 1.0f;
    float stepSamples = 0.0f;  // step length of the strike that queued it
    std::uint32_t key = 0;     // its place in the song (Engine::hitRing)
};

class Engine
{
public:
    static constexpr int numVoices = 32;
    static constexpr int voicesPerSmith = 6;
    static constexpr int firstKeyVoice = 24;
    static constexpr int queueSize = 128;

    // Published for the editor (message thread reads, audio thread writes).
    std::atomic<int> hitCount[4] {};
    std::atomic<int> lastNote[4] {};
    std::atomic<int> lastLoopPos[4] {};
    std::atomic<float> meter[4] {};
    std::atomic<double> uiBeat { 0.0 };
    std::atomic<double> uiBpm { 120.0 };
    std::atomic<bool> uiPlaying { false };
    std::atomic<int> uiTranspose { 0 };
    std::atomic<int> uiGesture { -1 };
    std::atomic<bool> uiStorm { false };

    Engine();

    // Message thread, audio stopped: sizes the effect lines and resets.
    void prepare (double sampleRate, int maxBlockSize);
    // Back to a fresh engine, keeping the sample rate and the lines. It
    // allocates nothing: the processor calls it on the audio thread when a
    // host first reports a position.
    void reset();

    // Renders numSamples stereo samples, overwriting both buffers.
    void process (const SeqPatch& patch, double bpm, double beat, bool playing,
                  float* outL, float* outR, int numSamples,
                  const MidiEv* events, int numEvents);

    // Strikes one smith: a ring hit (primary, with its loop slot) or a queued
    // bounce or chain (not primary, loopPos -1). key names the strike's place
    // in the song (the seed, the smith, the ring step that made it and which
    // of that step's strikes it is): every random draw of the strike comes
    // from it, so a song sounds the same however long the host ran the
    // engine before it.
    void hitRing (int smith, float note, float velocity, int loopPos,
                  const SeqPatch& patch, float stepSamples, bool primary, std::uint32_t key = 0);

    double getSampleRate() const { return sampleRate; }

    // The inner loops in use: the best path of this CPU unless set here
    // (tests and benchmarks compare them). False if the CPU lacks the path.
    bool setCpuPath (CpuPath);
    CpuPath cpuPath() const { return path; }

    // Read-only views of the audio thread's state.
    const Voice& voice (int index) const { return voices[index]; }
    int pendingSize() const { return pendingCount; }
    const PendingHit& pendingAt (int index) const { return pending[index]; }
    int transposition() const { return transpose; }
    int chordSize() const { return heldChord.size; }
    int chordAt (int index) const { return heldChord.v[index]; }
    bool isHeld (int note) const { return held[note]; }
    int lastVoiceOf (int smith) const { return lastVoice[smith]; }
    std::int64_t samplesRendered() const { return clock; }
    std::int64_t strikes() const { return strikeCounter; }
    float glowLevel() const { return glow; }
    float volumeLevel() const { return volume; }
    float subLevel() const { return subAmount; }
    float roomLevel() const { return roomAmount; }
    const Sympathy& sympathyBank() const { return sympathy; }
    const SubBass& subBass() const { return sub; }
    const Sparks& sparkPool() const { return sparks; }
    const DubEcho& dubEcho() const { return echo; }
    const Room& roomLines() const { return room; }

private:
    struct Intervals
    {
        int v[maxChord] {};
        int size = 0;
    };

    void handleMidi (const MidiEv& ev, const SeqPatch& patch);
    void retranspose (int grund);
    void playKey (const MidiEv& ev, const SeqPatch& patch);
    double stepBeats (int smith, const SeqPatch& patch) const;
    void runRing (int smith, const SeqPatch& patch, double b, double beatsPerSample);
    int nextStepChange (int smith, const SeqPatch& patch, double beat, double beatsPerSample, int from, int numSamples) const;
    void renderRun (const SeqPatch& patch, int n, float* outL, float* outR, int echoDelay);
    void firePending (const SeqPatch& patch);
    int chooseVoice (int smith) const;
    VoiceStart strikeFor (int smith, float note, float velocity, const SeqPatch& patch, std::uint32_t key);
    bool enqueue (const PendingHit& hit);
    void queueBounces (int smith, float note, float velocity, const SeqPatch& patch, float stepSamples,
                       std::uint32_t key);
    void queueChain (int smith, float velocity, const SeqPatch& patch, float stepSamples, std::uint32_t key);

    double sampleRate = 48000.0;
    Voice voices[numVoices];
    int lastVoice[4] { -1, -1, -1, -1 };
    std::int64_t lastStep[4] {};
    std::int64_t lastPeriod[4] {};
    float flash[4] {};
    PendingHit pending[queueSize];
    int pendingCount = 0;
    std::int64_t clock = 0;
    std::int64_t strikeCounter = 0;
    int keyVoiceNext = 0;
    bool held[128] {};
    int transpose = 0;
    Intervals heldChord;

    Declick declick;
    Sympathy sympathy;
    SubBass sub;
    Sparks sparks;
    Hearth hearth;
    DubEcho echo;
    Room room;
    DcBlocker dcBlocker;
    Limiter limiter;
    std::vector<float> lineMemory;   // both echo lines, then the four room lines

    static float smoothingPole (double rate);
    float smoothPole = smoothingPole (48000.0);
    float glow = 0.5f;
    float volume = 0.7f;
    float subAmount = 0.0f;             // the sub's and the room's levels,
    float roomAmount = 0.2f;            // smoothed like the volume
    bool fresh = true;                  // no block rendered since the reset
    bool wasPlaying = false;
    double stopBeat = 0.0;              // where the last playing block ended

    CpuPath path = bestCpuPath();
    const Kernels* kernels = &kernelsFor (path);
    VoiceMix mix {};
    VoiceScratch voiceScratch {};
    alignas (64) float glowRun[maxRun + 8] {};   // eight more, so vectors may read past a run's end
    alignas (64) float volumeRun[maxRun + 8] {};
    alignas (64) float subRun[maxRun + 8] {};
    alignas (64) float roomRun[maxRun + 8] {};
};

} // namespace sm
