#pragma once

#include "Kernels.h"
#include "Patch.h"

#include <cstdint>

// One struck piece of metal: up to 28 decaying complex resonators (modes)
// driven by a short synthesized hammer signal. The modes are kept as
// parallel arrays of 32 slots and updated four or eight at a time; unused
// slots stay zero, so they add nothing.

namespace sm
{

constexpr int maxModes = 28;
constexpr int modeSlots = 32;
constexpr int maxChord = 8;

// Per-run working memory shared by all voices (they render one at a time).
struct VoiceScratch
{
    alignas (64) float x[maxRun];
    alignas (64) float noise[maxRun];
    alignas (64) float hissL[maxRun];
    alignas (64) float hissR[maxRun];
    alignas (64) float shape[maxRun];
    alignas (64) float noiseGain[maxRun];
};

// What a strike hands to a voice besides the patch.
struct VoiceStart
{
    int smith = 0;             // 0..3, whose ring values the voice takes
    float note = 60.0f;        // MIDI note
    float velocity = 1.0f;
    float stepSamples = 0.0f;  // step length of a ring strike, in samples
    bool keyboard = false;     // a keyboard note: fixed 0.25 s hold, never glides
    bool glide = false;        // the smith's gliding voice is re-struck
    float glow = 0.5f;         // the engine's smoothed glow
    const int* chord = nullptr;
    int chordSize = 0;
    std::uint32_t key = 0;     // the strike's place in the song (Engine::hitRing)
    std::int64_t stamp = 0;    // the engine's strike counter after this strike
};

struct Voice
{
    int owner = -1;
    std::int64_t stamp = 0;
    float sampleRate = 48000.0f;
    int material = 0;
    int hammer = 0;
    float note = 60.0f;
    float velocity = 1.0f;
    float tone = 0.5f;
    float bright = 0.5f;
    float hammerAmount = 0.5f;
    float rost = 0.0f;
    float hardening = 0.0f;
    float pan = 0.0f;
    float smithGain = 1.0f;
    float glideTime = 0.0f;
    float hold = 0.2f;
    int chord[maxChord] {};
    int chordSize = 0;
    std::uint32_t seed = 1;
    std::uint32_t rng = 0x12345678u;
    bool active = false;
    int modeCount = 0;

    alignas (64) float ratio[modeSlots] {};
    alignas (32) float radius[modeSlots] {};
    alignas (32) float cosR[modeSlots] {};
    alignas (32) float sinR[modeSlots] {};
    alignas (32) float inGain[modeSlots] {};
    alignas (32) float re[modeSlots] {};
    alignas (32) float im[modeSlots] {};
    alignas (32) float gainL[modeSlots] {};
    alignas (32) float gainR[modeSlots] {};

    float outGain = 1.0f;
    float level = 0.0f;
    alignas (64) float levelLanes[maxLanes] {};   // the vector paths' level x 1000, in parts per lane
    float freq = 100.0f;
    float targetFreq = 100.0f;
    float glideRate = 0.0f;
    int glideTick = 0;   // kept in 0..31: only its multiples of 32 matter
    int excPos = 0;
    int excLen = 1;
    int holdLeft = 0;
    int silentRun = 0;
    int dipIn = -1;
    float noiseBellows = 0.0f;
    float noiseSpark = 0.0f;
    float damp = 1.0f;
    float hiss = 0.0f;
    float hissLow = 0.0f;

    // Back to the idle template, keeping the sample rate.
    void makeIdle();

    // Starts the voice for a ring strike or a keyboard note.
    void start (const VoiceStart& s, const SeqPatch& patch, const Kernels& kernels = baselineKernels);

    // Rebuilds every mode for the struck frequency freq in Hz.
    void buildModes (float freq, const Kernels& kernels = baselineKernels);

    // Hardening gesture: dip the metal on the next rendered sample.
    void harden();

    // Renders one sample of an active voice and adds it to L and R.
    void render (float& L, float& R);

    // Renders samples [0, n) of a run of an active voice into mix, exactly
    // as n calls of render would, through one path's kernels. Stops early
    // when the voice falls idle.
    void renderRun (VoiceMix& mix, int n, const Kernels& kernels, VoiceScratch& scratch);

    // Uniform value in [0, 1) from the voice's xorshift generator.
    float uniform();

    // cosR and sinR of every mode for the frequency freq, one at a time.
    void updateCoefficients();

private:
    float excitation();
    void glideStep();
    void dipStep();
    void hissStep (float& left, float& right);
    float exciteNoise();
    void fillNoise (float* noise, int n);
    int prepareStretch (int first, int available, bool drawsNoise, VoiceScratch& scratch, ModeRun& run);
};

} // namespace sm
