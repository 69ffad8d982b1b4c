#pragma once

#include "Hammer.h"
#include "Kernels.h"
#include "ModeBank.h"
#include "Patch.h"
#include "Xorshift.h"

#include <cstdint>

// One struck piece of metal: a bank of up to 28 modes driven by a hammer,
// which may glide to a new note, be dipped in water (hardened: its modes die
// fast and steam hisses) and falls idle once it has rung out.

namespace sm
{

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

// The last output of a voice that a strike cut off (zero if it was idle or
// glides on).
struct Cut
{
    float left = 0.0f, right = 0.0f;
};

class Voice
{
public:
    // A smith glides from note to note (its voice re-struck, not replaced)
    // once its glide time, 0.4 glid^2 seconds, is long enough to be heard.
    static float glideSeconds (float glid) { return 0.4f * (glid * glid); }
    static bool glides (float glid) { return glideSeconds (glid) > 0.001f; }

    void prepare (float rate);

    // Idle, as before its first strike (the sample rate is kept).
    void reset();

    // Starts the voice for a ring strike or a keyboard note; the modes'
    // gains and rotations come from the path's kernels. A voice that was
    // still ringing and is not gliding on is cut: what it last gave.
    Cut start (const VoiceStart& s, const SeqPatch& patch, const Kernels& kernels);

    // Hardening gesture: dip the metal on the next rendered sample.
    void harden();

    // Renders samples [from, n) of a run into mix, through one path's lanes.
    // Stops early when the voice falls idle.
    template <class L>
    void process (VoiceMix& mix, int n, VoiceScratch& scratch, int from = 0);

    // Renders a run of the active voices among count, in voice order, taking
    // L::voicesAtOnce of those that ring on their own the whole run together.
    template <class L>
    static void processAll (Voice* voices, int count, VoiceMix& mix, int n, VoiceScratch& scratch);

    // The level as the wide paths keep it, after a change of path.
    void levelToLanes();

    bool active() const { return on; }
    int owner() const { return smith; }
    int material() const { return metal; }
    std::int64_t stamp() const { return strikeStamp; }
    float note() const { return struck; }
    float velocity() const { return strength; }
    std::uint32_t seed() const { return strikeSeed; }
    float level() const { return loudness.level; }
    int silentRun() const { return loudness.silentRun; }
    float sampleRate() const { return rate; }
    const ModeBank& modes() const { return bank; }
    const Hammer& hammer() const { return blow; }
    std::uint32_t generator() const { return rng.state; }
    float freq() const { return frequency; }
    float targetFreq() const { return target; }
    float glideRate() const { return glide; }
    int glideTick() const { return tick; }
    int holdLeft() const { return holding; }
    int dipIn() const { return dipCount; }
    float damp() const { return damping; }
    float hardening() const { return hardness; }
    float hiss() const { return steam; }
    float hissLow() const { return steamLow; }
    float outGain() const { return gain; }
    float pan() const { return position; }

private:
    void buildModes (float freq, const Kernels& kernels);
    Cut lastOutput() const;
    int prepareStretch (int first, int available, bool drawsInModeLoop, VoiceScratch& scratch, ModeRun& run);
    template <class L>
    void renderStretch (const ModeRun& run, int hammerAt, VoiceMix& mix, VoiceScratch& scratch);
    float drawNoise();
    void glideStep();
    void dipStep();
    void hissStep (float& left, float& right);
    void stopIfSilent();

    int smith = -1;
    std::int64_t strikeStamp = 0;
    float rate = 48000.0f;
    int metal = 0;   // material
    float struck = 60.0f;
    float strength = 1.0f;
    float tone = 0.5f;
    float bright = 0.5f;
    float rost = 0.0f;
    float hardness = 0.0f;
    float position = 0.0f;   // pan
    float smithGain = 1.0f;
    float glideTime = 0.0f;
    float hold = 0.2f;
    int chord[maxChord] {};
    int chordSize = 0;
    std::uint32_t strikeSeed = 1;
    Xorshift rng;
    bool on = false;

    ModeBank bank;
    Hammer blow;
    ModeLevel loudness;
    float gain = 1.0f;   // the voice's output gain
    float frequency = 100.0f;
    float target = 100.0f;
    float glide = 0.0f;   // per-sample glide coefficient, 0 = not gliding
    int tick = 0;         // kept in 0..31: only its multiples of 32 matter
    int holding = 0;      // samples before the voice may fall idle
    int dipCount = -1;
    float damping = 1.0f;
    float steam = 0.0f;
    float steamLow = 0.0f;
};

template <class L>
void Voice::renderStretch (const ModeRun& run, int hammerAt, VoiceMix& mix, VoiceScratch& scratch)
{
    if (run.x != nullptr)
        blow.template excite<L> ({ run.n, hammerAt, run.drawFrom, scratch.noise, scratch.x, scratch.shape, scratch.noiseGain });
    bank.template render<L> (run, mix, loudness,
                             [this] (auto&& f)
                             {
                                 blow.template withNoise<true> (rng,
                                                                [&] (auto noise)
                                                                {
                                                                    f (noise);
                                                                    noise.store (blow, rng);
                                                                });
                             });
    stopIfSilent();
}

template <class L>
void Voice::process (VoiceMix& mix, int n, VoiceScratch& scratch, int from)
{
    for (int i = from; i < n && on;)
    {
        const int hammerAt = blow.position();
        ModeRun run;
        i += prepareStretch (i, n - i, L::drawsInModeLoop, scratch, run);
        renderStretch<L> (run, hammerAt, mix, scratch);
    }
}

// A voice that rings on its own for the whole run (no hammer, no hiss, its
// modes fixed) waits for the next active voice: if that one does too, both
// render together; if not, the waiting one renders first, so the voices are
// still added in their order. A silent stretch reads nothing from scratch,
// so another voice may prepare its own while one waits.
template <class L>
void Voice::processAll (Voice* voices, int count, VoiceMix& mix, int n, VoiceScratch& scratch)
{
    if constexpr (L::voicesAtOnce == 1)
    {
        for (int v = 0; v < count; ++v)
            if (voices[v].active())
                voices[v].template process<L> (mix, n, scratch);
    }
    else
    {
        Voice* waiting = nullptr;
        ModeRun waitingRun;
        for (int v = 0; v < count; ++v)
        {
            Voice& voice = voices[v];
            if (! voice.active())
                continue;
            const int hammerAt = voice.blow.position();
            ModeRun run;
            const int len = voice.prepareStretch (0, n, L::drawsInModeLoop, scratch, run);
            const bool alone = len == n && run.x == nullptr && run.hissL == nullptr;
            if (alone && waiting != nullptr)
            {
                ModeBank::renderPair<L> (waiting->bank, waitingRun, waiting->loudness, voice.bank, run, voice.loudness, mix);
                waiting->stopIfSilent();
                voice.stopIfSilent();
                waiting = nullptr;
                continue;
            }
            if (waiting != nullptr)
            {
                waiting->template renderStretch<L> (waitingRun, waiting->blow.position(), mix, scratch);
                waiting = nullptr;
            }
            if (alone)
            {
                waiting = &voice;
                waitingRun = run;
                continue;
            }
            voice.template renderStretch<L> (run, hammerAt, mix, scratch);
            voice.template process<L> (mix, n, scratch, len);
        }
        if (waiting != nullptr)
            waiting->template renderStretch<L> (waitingRun, waiting->blow.position(), mix, scratch);
    }
}

} // namespace sm
