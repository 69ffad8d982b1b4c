// The state a host keeps in its project is the plug-in's own blob in every
// form: the LV2 state holds exactly the processor's bytes, the VST3 component
// stream holds them followed by JUCE's VST3 wrapper's own section (its bypass
// switch). A project moved between the forms keeps its sound: a state saved
// by one form restores in the other, VST3 -> LV2 -> VST3, to the same bytes
// and the same audio.

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using host::Form;

namespace
{

// JUCE's VST3 wrapper ends its component state with this tag.
const juce::String juceSection = "JUCEPrivateData";

bool endsWith (const juce::MemoryBlock& data, const juce::String& tag)
{
    const auto n = (size_t) tag.getNumBytesAsUTF8();
    return data.getSize() >= n && std::memcmp ((const char*) data.getData() + data.getSize() - n, tag.toRawUTF8(), n) == 0;
}

// The processor's blob inside a form's state: the magic, the length and the
// text the length covers, and the zero byte.
juce::MemoryBlock ownBlob (const juce::MemoryBlock& state)
{
    if (state.getSize() < 9)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt ((const char*) state.getData() + 4);
    return { state.getData(), juce::jmin ((size_t) length + 9, state.getSize()) };
}

// A state with settings no preset has: program 30, then parameters moved as a
// host's automation moves them.
std::unique_ptr<juce::AudioPluginInstance> edited (Form form)
{
    auto p = host::load (form);
    host::choosePreset (*p, form, 30);
    int moved = 0;
    for (auto* param : p->getParameters())
    {
        const auto name = param->getName (100);
        if (name == "Kaos" || name == "Smed 2 Material" || name == "Eko" || name == "Smed 4 Steg" || name == "Volym")
        {
            param->setValueNotifyingHost (param->getValue() < 0.5f ? 0.8f : 0.2f);
            ++moved;
        }
    }
    EXPECT_EQ (moved, 5);
    // The LV2 form hears of the host's edits with the next block (as patch:Set).
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p->prepareToPlay (48000.0, 64);
    p->processBlock (buffer, midi);
    p->releaseResources();
    return p;
}

} // namespace

TEST (State, EveryFormKeepsTheProcessorsBytes)
{
    const auto reference = host::referenceState (12);
    ASSERT_GT (reference.getSize(), 100u);

    auto lv2 = host::load (Form::lv2);
    host::restoreBlob (*lv2, Form::lv2, reference);
    EXPECT_EQ (host::stateBlob (*lv2, Form::lv2), reference);

    auto vst3 = host::load (Form::vst3);
    vst3->setCurrentProgram (12);
    const auto stream = host::stateBlob (*vst3, Form::vst3);
    EXPECT_EQ (ownBlob (stream), reference);
    EXPECT_TRUE (endsWith (stream, juceSection)) << "JUCE's VST3 section follows the blob";
    std::printf ("[host] preset 12's blob: %zu bytes in LV2, the same %zu bytes then %zu of JUCE's VST3 section in VST3\n",
                 host::stateBlob (*lv2, Form::lv2).getSize(), ownBlob (stream).getSize(), stream.getSize() - reference.getSize());
}

TEST (State, RoundTripsWithinEachFormToTheSameBytesAndSound)
{
    host::Song song;
    song.bars = 2;
    song.midi = true;
    for (auto form : { Form::vst3, Form::lv2 })
    {
        SCOPED_TRACE (host::formName (form));
        auto original = edited (form);
        const auto saved = host::stateBlob (*original, form);
        auto restored = host::load (form);
        host::restoreBlob (*restored, form, saved);
        EXPECT_EQ (host::stateBlob (*restored, form), saved);
        const auto c = host::compare (host::render (*restored, song), host::render (*edited (form), song));
        EXPECT_TRUE (c.identical()) << host::describe (c);
        EXPECT_GT (c.peak, 0.01f);
    }
}

TEST (State, MovesFromVst3ToLv2AndBackUnchanged)
{
    host::Song song;
    song.bars = 2;
    song.midi = true;

    auto vst3 = edited (Form::vst3);
    const auto first = host::stateBlob (*vst3, Form::vst3);
    ASSERT_TRUE (host::stateText (first).contains ("preset=\"30\""));

    // The whole VST3 stream, JUCE's section and all, as a user's tool might
    // copy it: the LV2 form reads the blob and ignores what follows.
    auto lv2 = host::load (Form::lv2);
    host::restoreBlob (*lv2, Form::lv2, first);
    const auto middle = host::stateBlob (*lv2, Form::lv2);
    EXPECT_EQ (middle, ownBlob (first));

    auto back = host::load (Form::vst3);
    host::restoreBlob (*back, Form::vst3, middle);
    EXPECT_EQ (host::stateBlob (*back, Form::vst3), first);

    const auto sound = host::render (*vst3, song);
    const auto a = host::compare (host::render (*lv2, song), sound);
    const auto b = host::compare (host::render (*back, song), sound);
    EXPECT_TRUE (a.identical()) << "LV2 from the VST3 state: " << host::describe (a);
    EXPECT_TRUE (b.identical()) << "VST3 from the LV2 state: " << host::describe (b);
    EXPECT_GT (a.peak, 0.01f);
}
