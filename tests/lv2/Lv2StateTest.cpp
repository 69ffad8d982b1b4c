// The plug-in's state through lilv, the way hosts keep it in projects: saved
// after the host has moved every parameter, written out as Turtle, read back
// and restored into a fresh instance (before or after activation, as Ardour
// and jalv differ), and damaged on the way; and the presets of a host's
// preset menu, the factory's and a user's own.

#include "BundleParameters.h"
#include "StateText.h"

#include <gtest/gtest.h>

#include <lv2/presets/presets.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace
{

constexpr double rate = 48000.0;
constexpr uint32_t block = 256;

// What a state blob says: the preset index and every parameter's value.
struct Saved
{
    std::string blob;
    int preset = -2;
    std::map<std::string, double> values;
};

Saved parse (const std::string& blob)
{
    Saved s;
    s.blob = blob;
    static const std::regex presetAttr (R"re(<FERRIK preset="(-?\d+)")re");
    static const std::regex param (R"re(<PARAM id="([^"]+)" value="([^"]+)"/>)re");
    std::smatch m;
    if (std::regex_search (blob, m, presetAttr))
        s.preset = std::stoi (m[1]);
    for (std::sregex_iterator it (blob.begin(), blob.end(), param), end; it != end; ++it)
        s.values[(*it)[1]] = std::stod ((*it)[2]);
    return s;
}

// The instance's state as the plug-in itself reports it.
Saved stateOf (lv2host::Instance& inst)
{
    const auto text = inst.stateProperty (ferrik::stateKeyUri);
    if (! text)
        throw std::runtime_error ("the plug-in stored no state");
    const auto blob = ferrik::decodeStateText (*text);
    if (! blob)
        throw std::runtime_error ("the stored state text is malformed: " + text->substr (0, 40));
    return parse (*blob);
}

// The Turtle of a saved state with its state text replaced by `literal`
// (written as is, so it may be any Turtle object: a string, a number).
std::string withStateLiteral (const std::string& turtle, const std::string& literal)
{
    const std::string key = "<" + ferrik::stateKeyUri + "> ";
    const auto start = turtle.find (key);
    if (start == std::string::npos)
        throw std::runtime_error ("no state property in\n" + turtle);
    const auto open = start + key.size();
    const auto close = turtle.find ('"', open + 1);
    return turtle.substr (0, open) + literal + turtle.substr (close + 1);
}

std::string quoted (const std::string& s)
{
    return "\"" + s + "\"";
}

std::string withPreset (std::string blob, int preset)
{
    const std::string from = "preset=\"0\"";
    const auto at = blob.find (from);
    if (at == std::string::npos)
        throw std::runtime_error ("no preset=\"0\" in the blob");
    const std::string to = "preset=\"" + std::to_string (preset) + "\"";
    blob.replace (at, from.size(), to);
    const auto length = (uint32_t) (blob.size() - 9);
    for (int i = 0; i < 4; ++i)
        blob[4 + (size_t) i] = (char) ((length >> (8 * i)) & 0xff);
    return blob;
}

// A value other than `current` that the parameter accepts; `k` spreads the
// choices over the parameters.
float anotherValue (const ferrik::BundleParameter& p, double current, size_t k)
{
    if (p.toggled)
        return current >= 0.5 ? 0.0f : 1.0f;
    if (! p.choices.empty())
    {
        for (size_t i = 1; i <= p.choices.size(); ++i)
        {
            const float c = p.choices[(k + i) % p.choices.size()];
            if (c != (float) current)
                return c;
        }
    }
    for (size_t i = 0;; ++i)
    {
        const float f = 0.1f + 0.8f * (float) ((k * 7 + i * 3) % 17) / 16.0f;
        const float v = p.minimum + (p.maximum - p.minimum) * f;
        if (std::abs (v - (float) current) > 0.02f * (p.maximum - p.minimum)
            && std::round (v) != std::round ((float) current))
            return v;
    }
}

// The presets a host's menu lists for the plug-in: URI and label.
std::map<std::string, std::string> presetMenu (const lv2host::World& w, const LilvPlugin* plugin)
{
    std::map<std::string, std::string> menu;
    const auto type = w.uri (LV2_PRESETS__Preset);
    LilvNodes* presets = lilv_plugin_get_related (plugin, type.get());
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (w.get(), preset);
        const auto label = w.get (preset, "http://www.w3.org/2000/01/rdf-schema#label");
        menu[lilv_node_as_uri (preset)] = label != nullptr ? lilv_node_as_string (label.get()) : "";
    }
    lilv_nodes_free (presets);
    return menu;
}

lv2host::State presetState (const lv2host::World& w, const std::string& uri)
{
    const auto node = w.uri (uri);
    lilv_world_load_resource (w.get(), node.get());
    return lv2host::State (lilv_state_new_from_world (w.get(), w.urids().mapFeature(), node.get()));
}

class Lv2State : public ::testing::TestWithParam<bool>
{
};

TEST_P (Lv2State, EveryValueAndThePresetIndexSurviveAProjectSaveAndReload)
{
    const bool restoreBeforeActivation = GetParam();
    const auto& w = ferrik::world();
    const auto params = ferrik::bundleParameters();
    ASSERT_EQ (params.size(), 93u);

    lv2host::Instance a (w, ferrik::plugin(), rate, block);
    a.activate();
    a.run (block);

    // Give the first instance a preset index other than a fresh one's 0: the
    // state of a project in which preset 17 was chosen in the editor.
    const Saved fresh = stateOf (a);
    ASSERT_EQ (fresh.preset, 0);
    {
        const auto turtle = w.stateToString (a.saveState().get());
        const auto chosen = w.stateFromString (withStateLiteral (turtle, quoted (ferrik::encodeStateText (withPreset (fresh.blob, 17)))));
        ASSERT_NE (chosen, nullptr);
        a.restoreState (chosen.get());
    }
    ASSERT_EQ (stateOf (a).preset, 17);

    // The host moves every parameter (flags, integers, choices, floats) to a
    // value it did not have, then runs a block so that the values land.
    std::map<std::string, float> sent;
    for (size_t k = 0; k < params.size(); ++k)
    {
        const auto& p = params[k];
        ASSERT_EQ (fresh.values.count (p.id), 1u) << p.id;
        sent[p.id] = anotherValue (p, fresh.values.at (p.id), k);
        a.patchSet ((uint32_t) k, p.uri, sent[p.id]);
    }
    a.run (block);

    const Saved before = stateOf (a);
    EXPECT_EQ (before.preset, 17);
    for (const auto& p : params)
    {
        // Floats keep what they are sent; integers take a nearest whole number.
        const double got = before.values.at (p.id), want = sent.at (p.id);
        EXPECT_TRUE (std::abs (got - want) <= 1e-6 * (p.maximum - p.minimum)
                     || (got == std::round (got) && std::abs (got - want) <= 0.5))
            << p.id << ": sent " << want << ", the plug-in holds " << got;
    }

    // Saved as a host saves a project, and read back as it loads one.
    const auto turtle = w.stateToString (a.saveState().get());
    const auto reloaded = w.stateFromString (turtle);
    ASSERT_NE (reloaded, nullptr);

    lv2host::Instance b (w, ferrik::plugin(), rate, block);
    if (restoreBeforeActivation)
        b.restoreState (reloaded.get());
    b.activate();
    if (! restoreBeforeActivation)
        b.restoreState (reloaded.get());
    b.run (block);

    // The restored instance tells the host every value through its output...
    std::map<std::string, float> echoed;
    for (const auto& ev : b.outputEvents())
        if (ev.type == LV2_PATCH__Set)
            echoed[ev.property] = ev.value;
    ASSERT_EQ (echoed.size(), params.size());
    for (const auto& p : params)
    {
        ASSERT_EQ (echoed.count (p.uri), 1u) << p.id;
        EXPECT_NEAR (echoed.at (p.uri), before.values.at (p.id), 1e-6 * (p.maximum - p.minimum)) << p.id;
    }

    // ...and saves exactly what was saved, preset index included.
    const Saved after = stateOf (b);
    EXPECT_EQ (after.preset, 17);
    EXPECT_EQ (after.blob, before.blob);
    EXPECT_TRUE (lilv_state_equals (reloaded.get(), b.saveState().get()));
}

INSTANTIATE_TEST_SUITE_P (Restore, Lv2State, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "BeforeActivation" : "WhileActive"; });

// Projects get damaged: by hand edits, by other tools, by truncated files. A
// damaged state must neither crash the host nor change the instance.
TEST (Lv2State, DamagedStatesFromTheHostChangeNothing)
{
    const auto& w = ferrik::world();
    lv2host::Instance inst (w, ferrik::plugin(), rate, block);
    inst.activate();
    inst.patchSet (0, ferrik::parameterUri ("r1_steg"), 9.0f);
    inst.patchSet (0, ferrik::parameterUri ("glod"), 0.8f);
    inst.run (block);

    const auto turtle = w.stateToString (inst.saveState().get());
    const std::string good = stateOf (inst).blob;
    std::string wrongMagic = good, overlong = good;
    wrongMagic[0] = 'X';
    overlong[4] = (char) 0xff;

    const std::pair<const char*, std::string> cases[] {
        { "negative byte count", quoted ("-1.AAAA") },
        { "byte count beyond 32 bits", quoted ("99999999999.AAAA") },
        { "byte count far beyond the text", quoted ("2000000000.AAAA") },
        { "no byte count", quoted ("AAAABBBB") },
        { "empty text", quoted ("") },
        { "text cut short", quoted (ferrik::encodeStateText (good).substr (0, 200)) },
        { "blob cut short", quoted (ferrik::encodeStateText (good.substr (0, good.size() / 2))) },
        { "blob with a wrong magic", quoted (ferrik::encodeStateText (wrongMagic)) },
        { "blob with an overlong length", quoted (ferrik::encodeStateText (overlong)) },
        { "blob of garbage", quoted (ferrik::encodeStateText (std::string (5000, '\x7f'))) },
        { "a number instead of text", "42" },
    };

    for (const auto& [what, literal] : cases)
    {
        SCOPED_TRACE (what);
        const auto damaged = w.stateFromString (withStateLiteral (turtle, literal));
        ASSERT_NE (damaged, nullptr);
        inst.restoreState (damaged.get());
        for (int b = 0; b < 4; ++b)
        {
            inst.run (block);
            for (uint32_t ch = 0; ch < 2; ++ch)
                for (uint32_t i = 0; i < block; ++i)
                    ASSERT_TRUE (std::isfinite (inst.audioOutput (ch)[i]));
        }
        EXPECT_EQ (stateOf (inst).blob, good);
    }
}

// The host's preset menu lists the 36 factory presets, each by category and
// name with a description, and nothing else.
TEST (Lv2Presets, TheMenuListsTheFactoryPresetsByCategoryAndName)
{
    const auto& w = ferrik::world();
    const auto menu = presetMenu (w, ferrik::plugin());
    EXPECT_EQ (menu.size(), 36u);
    std::set<std::string> labels;
    for (const auto& [uri, label] : menu)
    {
        SCOPED_TRACE (uri);
        EXPECT_EQ (uri.rfind (ferrik::pluginUri + "/preset/", 0), 0u);
        EXPECT_NE (label.find (" / "), std::string::npos) << label;
        EXPECT_TRUE (labels.insert (label).second) << label;
        EXPECT_NE (w.get (w.uri (uri).get(), "http://www.w3.org/2000/01/rdf-schema#comment"), nullptr);
    }
    EXPECT_EQ (menu.at (ferrik::pluginUri + "/preset/kolbadden"), "DUBSTABS / Kolb\xc3\xa4" "dden");
    EXPECT_EQ (menu.at (ferrik::pluginUri + "/preset/lag-a-mot-lag-b"), "KLOCKOR / Lag A mot lag B");
}

// Choosing a factory preset in the host's menu applies it as the editor's
// chooser does: it becomes the current preset, the hardening is released,
// the keyboard setup and the volume stay.
TEST (Lv2Presets, ChoosingOneAppliesItAsTheEditorsChooserDoes)
{
    const auto& w = ferrik::world();
    lv2host::Instance inst (w, ferrik::plugin(), rate, block);
    inst.activate();
    inst.patchSet (0, ferrik::parameterUri ("keys"), 1.0f);
    inst.patchSet (0, ferrik::parameterUri ("volym"), -9.0f);
    inst.patchSet (0, ferrik::parameterUri ("harda"), 1.0f);
    inst.patchSet (0, ferrik::parameterUri ("r1_steg"), 3.0f);
    inst.run (block);

    const auto preset = presetState (w, ferrik::pluginUri + "/preset/lag-a-mot-lag-b");
    ASSERT_NE (preset, nullptr);
    inst.restoreState (preset.get());
    inst.run (block);
    const Saved now = stateOf (inst);
    EXPECT_EQ (now.preset, 15);
    EXPECT_EQ (now.values.at ("keys"), 1.0);
    EXPECT_EQ (now.values.at ("volym"), -9.0);
    EXPECT_EQ (now.values.at ("harda"), 0.0);
    EXPECT_EQ (now.values.at ("r1_steg"), 16.0);
    EXPECT_EQ (now.values.at ("seed"), 1616.0);
}

// A preset the user saved from the host sits in the menu beside the factory's
// and brings back everything it saved.
TEST (Lv2Presets, AUserPresetStillRestores)
{
    const auto dir = std::filesystem::temp_directory_path() / ("ferrik-user-preset-" + std::to_string (::getpid()));
    std::filesystem::remove_all (dir);
    lv2host::World w (ferrik::bundleDir());
    const LilvPlugin* plugin = w.plugin (ferrik::pluginUri);
    ASSERT_NE (plugin, nullptr);

    std::string saved;
    {
        lv2host::Instance inst (w, plugin, rate, block);
        inst.activate();
        inst.restoreState (presetState (w, ferrik::pluginUri + "/preset/gjutklockan").get());
        inst.patchSet (0, ferrik::parameterUri ("kaos"), 0.77f);
        inst.patchSet (0, ferrik::parameterUri ("volym"), -4.0f);
        inst.run (block);
        saved = stateOf (inst).blob;
        const auto state = inst.saveState();
        lilv_state_set_label (state.get(), "Mine");
        ASSERT_EQ (lilv_state_save (w.get(), w.urids().mapFeature(), w.urids().unmapFeature(), state.get(),
                                    "urn:ferrik-test:mine", (dir.string() + "/").c_str(), "mine.ttl"),
                   0);
    }
    const auto bundle = lv2host::Node (lilv_new_file_uri (w.get(), nullptr, (dir.string() + "/").c_str()));
    lilv_world_load_bundle (w.get(), bundle.get());

    const auto menu = presetMenu (w, plugin);
    EXPECT_EQ (menu.size(), 37u);
    ASSERT_EQ (menu.count ("urn:ferrik-test:mine"), 1u);
    EXPECT_EQ (menu.at ("urn:ferrik-test:mine"), "Mine");

    lv2host::Instance fresh (w, plugin, rate, block);
    fresh.activate();
    fresh.restoreState (presetState (w, "urn:ferrik-test:mine").get());
    fresh.run (block);
    const Saved restored = stateOf (fresh);
    EXPECT_EQ (restored.blob, saved);
    EXPECT_EQ (restored.preset, 12);
    EXPECT_NEAR (restored.values.at ("kaos"), 0.77, 1e-6);
    std::filesystem::remove_all (dir);
}

} // namespace
