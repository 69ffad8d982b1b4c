/*
 * Restores the fuzz bytes into one long-lived FerrikProcessor and checks the result. The re-saved
 * blob must be well framed, must restore to the same bytes and must keep the preset index. The
 * processor must then render four blocks, with keyboard notes in the first, whose samples are all
 * finite and within ±1. A broken property goes to fuzzFailure, which prints and aborts.
 */
#include "FuzzTargets.h"

#include "FerrikProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

struct StateRig
{
    FerrikProcessor proc;
    juce::MemoryBlock fresh;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    StateRig()
    {
        proc.setRateAndBufferSizeDetails (rate, blockSize);
        // The state saved here, before any input, is restored ahead of each input, so every input
        // starts from the same state.
        proc.getStateInformation (fresh);
    }
};

// Made once and never destroyed: it must outlive every input and must not be
// torn down after JUCE's message manager at exit.
StateRig& rig()
{
    static auto* r = new StateRig();
    return *r;
}

juce::MemoryBlock save (FerrikProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}
} // namespace

void fuzzFailure (const char* what)
{
    std::fprintf (stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

int fuzzState (const std::uint8_t* data, std::size_t size)
{
    auto& r = rig();
    r.proc.setStateInformation (r.fresh.getData(), (int) r.fresh.getSize());
    // The size is clamped because setStateInformation takes an int.
    r.proc.setStateInformation (data, (int) std::min (size, (std::size_t) std::numeric_limits<int>::max()));

    // Whatever was accepted saves as a well-formed blob that restores exactly.
    const auto first = save (r.proc);
    const auto* b = static_cast<const unsigned char*> (first.getData());
    // The frame checked is a four-byte little-endian tag, then a four-byte body length equal to
    // the total minus 9 (the eight header bytes and one trailing byte), then a trailing byte of
    // zero.
    if (first.getSize() < 9 || juce::ByteOrder::littleEndianInt (b) != 0x21324356
        || juce::ByteOrder::littleEndianInt (b + 4) != first.getSize() - 9 || b[first.getSize() - 1] != 0)
        fuzzFailure ("the saved blob is malformed");
    const int preset = r.proc.currentPreset.load();
    r.proc.setStateInformation (first.getData(), (int) first.getSize());
    // MemoryBlock equality compares bytes, so the second save must match the first exactly.
    if (save (r.proc) != first)
        fuzzFailure ("a restored state does not save back identically");
    if (r.proc.currentPreset.load() != preset)
        fuzzFailure ("the preset index does not survive a round trip");

    // And the restored forge plays clean audio, a keyboard note and gestures included.
    r.proc.prepareToPlay (rate, blockSize);
    for (int block = 0; block < 4; ++block)
    {
        r.midi.clear();
        if (block == 0)
        {
            r.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 3);
            r.midi.addEvent (juce::MidiMessage::noteOn (1, 25, (juce::uint8) 90), 9);
            r.midi.addEvent (juce::MidiMessage::noteOn (1, 27, (juce::uint8) 90), 100);
        }
        r.proc.processBlock (r.buffer, r.midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = r.buffer.getSample (ch, i);
                if (! std::isfinite (v) || std::abs (v) > 1.0f)
                    fuzzFailure ("a restored state renders a sample that is not finite or beyond +-1");
            }
    }
    return 0;
}
