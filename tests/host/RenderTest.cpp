// Each form plays the same music as the processor for the same song: factory
// presets chosen as the form offers them, 8 bars at 128 BPM from beat 0, a
// full transport every block, 48 kHz in blocks of 512. Without MIDI the forms
// equal ferrik-render's file; with the song's gestures and keyboard notes they
// equal the processor's own render of the same MIDI (host_reference). Float
// samples throughout, so nothing is rounded on the way.

#include "HostFixture.h"

#include <gtest/gtest.h>

using host::Form;

namespace
{

struct RenderCase
{
    int preset;
    const char* name;
};

void PrintTo (const RenderCase& c, std::ostream* os) { *os << c.name; }

class Renders : public testing::TestWithParam<RenderCase>
{
};

std::vector<float> renderForm (Form form, int preset, const host::Song& song)
{
    auto p = host::load (form, song.sampleRate, song.blockSize);
    host::choosePreset (*p, form, preset);
    return host::render (*p, song);
}

} // namespace

TEST_P (Renders, EachFormEqualsTheRendererAndTheProcessorWithMidi)
{
    const int preset = GetParam().preset;
    host::Song song;
    const auto plain = host::ferrikRender (preset, song);
    ASSERT_EQ (plain.size(), (size_t) host::songLength (song) * 2);

    host::Song withMidi = song;
    withMidi.midi = true;
    const auto reference = host::referenceRender (preset, withMidi);

    for (auto form : { Form::vst3, Form::lv2 })
    {
        const auto a = host::compare (renderForm (form, preset, song), plain);
        EXPECT_TRUE (a.identical()) << host::formName (form) << " without MIDI against ferrik-render: " << host::describe (a);
        EXPECT_GT (a.peak, 0.01f) << host::formName (form) << " played nothing";

        const auto b = host::compare (renderForm (form, preset, withMidi), reference);
        EXPECT_TRUE (b.identical()) << host::formName (form) << " with MIDI against the processor: " << host::describe (b);
        std::printf ("[host] preset %d, %s: without MIDI %s against ferrik-render; with MIDI %s against the processor\n",
                     preset, host::formName (form), host::describe (a).c_str(), host::describe (b).c_str());
    }

    // The gestures and keys changed the music: the MIDI reached the forge.
    const auto midiEffect = host::compare (reference, plain);
    EXPECT_GT (midiEffect.differing, midiEffect.frames / 10) << host::describe (midiEffect);
    std::printf ("[host] preset %d: the song's MIDI changes %s\n", preset, host::describe (midiEffect).c_str());
}

INSTANTIATE_TEST_SUITE_P (Presets, Renders,
                          testing::Values (RenderCase { 0, "Kolbadden" }, RenderCase { 12, "Gjutklockan" },
                                           RenderCase { 30, "SmedjanBrinner" }),
                          [] (const testing::TestParamInfo<RenderCase>& p) { return std::string (p.param.name); });

// LV2 carries the tempo as a 32-bit float (time:beatsPerMinute), VST3 as a
// double, so at a tempo a float cannot hold the LV2 form plays that float's
// tempo. The processor takes its beat from the host's position (a double in
// both forms) and the tempo only for the samples within a block: the VST3
// form must equal the processor at the double tempo, and so does the LV2 form
// as long as the float's error moves no strike or delay by a sample.
TEST (TempoPrecision, AtATempoAFloatCannotHoldBothFormsPlayTheSame)
{
    host::Song song;
    song.bpm = 117.3;
    song.bars = 4;
    song.midi = true;
    const auto reference = host::referenceRender (0, song);
    const auto vst3 = host::compare (renderForm (Form::vst3, 0, song), reference);
    EXPECT_TRUE (vst3.identical()) << host::describe (vst3);
    const auto lv2 = host::compare (renderForm (Form::lv2, 0, song), reference);
    EXPECT_TRUE (lv2.identical()) << "the LV2 form's float tempo (" << (float) song.bpm << ") changed the music: "
                                  << host::describe (lv2);
    std::printf ("[host] at %.1f BPM (%.9g as a float) over %d bars: VST3 %s; LV2 %s\n", song.bpm, (double) (float) song.bpm,
                 song.bars, host::describe (vst3).c_str(), host::describe (lv2).c_str());
}
