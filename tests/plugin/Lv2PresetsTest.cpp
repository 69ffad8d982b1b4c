// The factory presets as the LV2 bundle offers them to hosts' preset menus.

#include "FerrikProcessor.h"
#include "Layout.h"
#include "Lv2Presets.h"
#include "Presets.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
const juce::String uri = "https://example.org/plug";

// Somebody's session: the keyboard set up, the volume down, the hardening
// held, another preset chosen and a few values moved since.
void playedWith (FerrikProcessor& p)
{
    p.applyPreset (30);
    p.setParam ("keys", 1);
    p.setParam ("spel", 2);
    p.setParam ("volym", -9.0f);
    p.setParam ("harda", 1);
    p.setParam ("r2_niva", 0.1f);
    p.setParam ("eko", 0.9f);
}
} // namespace

TEST (Lv2Presets, EveryFactoryPresetWithItsNameCategoryAndOwnUri)
{
    const auto presets = sm::lv2Presets (uri);
    ASSERT_EQ (presets.size(), sm::presets().size());
    std::set<juce::String> uris;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& p = presets[i];
        SCOPED_TRACE (p.label);
        const auto category = juce::String (juce::CharPointer_UTF8 (sm::presets()[i].cat));
        EXPECT_EQ (p.label, category + " / " + juce::String (juce::CharPointer_UTF8 (sm::presets()[i].name)));
        EXPECT_TRUE (p.uri.startsWith (uri + "/preset/"));
        EXPECT_TRUE (p.uri.fromLastOccurrenceOf ("/", false, false).containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-"));
        EXPECT_TRUE (uris.insert (p.uri).second) << "two presets share " << p.uri;
        EXPECT_TRUE (p.comment.startsWith ("Factory preset " + juce::String (i + 1) + " of 36 (" + category + ")."));
    }
    EXPECT_EQ (presets[0].uri, uri + "/preset/kolbadden");
    EXPECT_EQ (presets[13].uri, uri + "/preset/ton-euklid-5-mot-7");
}

// A host hands a preset's state back through the state interface: that must
// do what the editor's chooser does, and no more (the keyboard and the volume
// stay, the hardening is released, the preset becomes the current one).
TEST (Lv2Presets, AHostsChoiceDoesWhatTheEditorsChooserDoes)
{
    const auto presets = sm::lv2Presets (uri);
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        SCOPED_TRACE (presets[(size_t) i].label);
        FerrikProcessor byHost, byEditor;
        playedWith (byHost);
        playedWith (byEditor);

        juce::MemoryBlock state;
        ASSERT_TRUE (state.fromBase64Encoding (presets[(size_t) i].stateText));
        byHost.setStateInformation (state.getData(), (int) state.getSize());
        byEditor.applyPreset (i);

        EXPECT_EQ (byHost.currentPreset.load(), i);
        for (const auto& id : sm::paramIds())
            EXPECT_EQ (pv (byHost.apvts, id), pv (byEditor.apvts, id)) << id;
    }
}
