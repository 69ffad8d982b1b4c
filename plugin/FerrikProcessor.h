#pragma once

#include "DieUndo.h"
#include "Engine.h"
#include "Layout.h"
#include "Patch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

// Sees every engine call the processor makes; tests hook it to observe what
// the engine receives. Called on the audio thread.
struct EngineCallTap
{
    virtual ~EngineCallTap() = default;
    virtual void engineCalled (const sm::SeqPatch& patch, double bpm, double beat, bool playing,
                               int numSamples, const sm::MidiEv* events, int numEvents) = 0;
};

// The current plain value of a parameter: one atomic load.
float pv (const juce::AudioProcessorValueTreeState& state, const juce::String& id);

class FerrikProcessor : public juce::AudioProcessor
{
    // Declared first, so that it is the last member to go (see the destructor).
    std::optional<juce::MessageManagerLock> teardown;

public:
    FerrikProcessor();
    ~FerrikProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    sm::SeqPatch readPatch() const;
    void applyPreset (int index);
    void setParam (const juce::String& id, float value);
    juce::File writeMidiFile (int bars) const;

    // The dice. Each changes parameters only through setParam, so hosts
    // record the change and every view follows; none touches currentPreset.
    // New rhythm, sound and note-loop settings for smith 0..3 alone; its on
    // switch, pan and level stay.
    void randomiseRing (int smith);
    void randomiseRing (int smith, juce::Random&);
    // A whole new forge that sounds at once; the keyboard and volume stay.
    void randomiseForge();
    void randomiseForge (juce::Random&);
    // New note loops (a new seed); every rhythm and sound stays.
    void newNoteLoops();
    void newNoteLoops (juce::Random&);

    juce::AudioProcessorValueTreeState apvts;
    sm::Engine engine;
    std::atomic<int> currentPreset { -1 };
    // The editor's undo of its last die roll (message thread).
    DieUndo dieUndo;
    // The tempo the last block played at (128 until a block ran), for the MIDI export.
    std::atomic<double> tempo { 128.0 };

    EngineCallTap* tap = nullptr;

private:
    // One block's outputs and transport, shared by the parts a MIDI flood splits it into.
    struct Block
    {
        float* left;
        float* right;        // equal to left for one channel or shared channels
        double ppq, bpm;
        bool playing;
        double sampleRate;
        sm::SeqPatch patch;  // the block's snapshot when stereo; mono chunks take their own
        bool stereo;
    };

    bool presetsAsPrograms() const;

    // Host positions beyond this many beats are treated as missing.
    static constexpr double maxBeat = 1.0e12;

    // readPatch() for the audio thread, kept while no value changes.
    const sm::SeqPatch& blockPatch();

    // Renders samples [from, to) of the block with the first numEvents records.
    void renderPart (const Block& block, int from, int to, int numEvents);
    void renderEngine (const sm::SeqPatch& patch, double bpm, double ppq, bool playing,
                       float* left, float* right, int n, const sm::MidiEv* events, int numEvents);

    double freePpq = 0.0;
    std::vector<sm::MidiEv> midiEvents;

    // What the host reported last: a block without a position carries on from it.
    bool hostReported = false;
    double hostBpm = 128.0;
    bool hostPlaying = true;

    std::array<std::atomic<float>*, sm::numParams> raw {};
    sm::ParamValues blockValues {};
    sm::SeqPatch blockSnapshot;
    bool blockPatchValid = false;
    std::array<float, 2048> scratch {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FerrikProcessor)
};
