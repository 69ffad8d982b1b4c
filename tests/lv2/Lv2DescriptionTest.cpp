// What a host learns from the bundle's Turtle alone, read through lilv.

#include "FerrikBundle.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{

// Predicates queried by full URI: a parameter's or scale point's label, a scale point's value, and
// the rdf:type that every writable parameter must carry.
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* rdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";
constexpr const char* rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
constexpr const char* lv2Parameter = "http://lv2plug.in/ns/lv2core#Parameter";

using Texts = std::vector<std::string>;

// One parameter as the Turtle must describe it; an empty texts means the parameter must have no
// scale points at all, since the check compares the number of points with texts.size().
struct Param
{
    std::string name;
    double min, max, def; // plain values as the host sees them: choices and flags by index
    Texts texts = {};     // the scale points' labels of choices and flags, in value order
};

const Texts onOff { "Off", "On" };
const Texts rates { "1/8", "1/16", "1/16T", "1/32" };
const Texts materials { "STÅL", "GJUTJÄRN", "PLÅT", "RÖR", "KEDJA", "ACKORD" };
const Texts hammers { "HÅRD", "MJUK", "GNISTA", "BÄLG" };
const Texts teams { "ENSAM", "LAG A", "LAG B" };

// The 93 parameters by ID. Per-smith rows give one default per smith.
std::map<std::string, Param> expectedParameters()
{
    // A template expanded once per smith: suffix builds the ID r<n>_<suffix>, word the label "Smed
    // <n> <word>", and def[s] is the default of smith s + 1.
    struct SmithRow
    {
        const char* suffix;
        const char* word;
        double min, max, def[4];
        Texts texts = {};
    };
    // 18 rows times 4 smiths give 72 parameters; with the 21 globals below that makes the 93
    // asserted in the parameter test.
    static const SmithRow smithRows[] = {
        { "on", "Pa", 0, 1, { 1, 1, 1, 0 }, onOff },
        { "steg", "Steg", 1, 16, { 16, 7, 16, 5 } },
        { "slag", "Slag", 0, 16, { 5, 3, 3, 2 } },
        { "vrid", "Vrid", 0, 15, { 0, 0, 0, 0 } },
        { "takt", "Takt", 0, 3, { 1, 1, 1, 1 }, rates },
        { "mat", "Material", 0, 5, { 3, 0, 5, 2 }, materials },
        { "ham", "Hammare", 0, 3, { 1, 0, 2, 0 }, hammers },
        { "toner", "Toner", 1, 16, { 3, 5, 6, 7 } },
        { "omf", "Omfang", 1, 14, { 3, 6, 6, 6 } },
        { "okt", "Oktav", -2, 2, { 0, 0, 0, 1 } },
        { "klang", "Klang", 0, 1, { 0.35, 0.55, 0.55, 0.55 } },
        { "ljus", "Ljus", 0, 1, { 0.3, 0.6, 0.6, 0.6 } },
        { "studs", "Studs", 0, 1, { 0, 0, 0, 0 } },
        { "kedja", "Kedja", 0, 1, { 0, 0, 0, 0 } },
        { "lag", "Lag", 0, 2, { 0, 0, 0, 0 }, teams },
        { "glid", "Glid", 0, 1, { 0, 0, 0, 0 } },
        { "pan", "Pan", -1, 1, { 0, -0.3, 0.15, 0.35 } },
        { "niva", "Niva", 0, 1, { 0.75, 0.75, 0.75, 0.75 } },
    };
    // Parameters that exist once; where texts is given, the i-th text labels the plain value min +
    // i, so grund (0..11, default 5) defaults to the sixth name, "F".
    static const std::pair<const char*, Param> globals[] = {
        { "skala", { "Skala", 0, 8, 0, { "Moll", "Frygisk", "Dorisk", "Moll penta", "Harmonisk moll", "Kvinter",
                                         "Oktaver", "Dur", "Kromatisk" } } },
        { "grund", { "Grundton", 0, 11, 5, { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" } } },
        { "ackord", { "Ackord", 0, 7, 0, { "Moll7", "Moll9", "Dubstab", "Kvart", "Sus", "Kvint", "Dur7", "Moll11" } } },
        { "ettan", { "Ettan", 0, 4, 3, { "ETTAN AV", "varje takt", "var 2:a takt", "var 4:e takt", "var 8:e takt" } } },
        { "keys", { "Klaviatur", 0, 2, 0, { "TRANSPONERA", "SPELA", "AV" } } },
        { "spel", { "Spela med", 0, 3, 1, { "Smed 1", "Smed 2", "Smed 3", "Smed 4" } } },
        { "seed", { "Slinga", 0, 9999, 2026 } },
        { "dejavu", { "Deja vu", 0, 1, 0.8 } },
        { "kaos", { "Kaos", 0, 1, 0.2 } },
        { "harda", { "Harda", 0, 1, 0, onOff } },
        { "sympati", { "Sympati", 0, 1, 0.25 } },
        { "gnistor", { "Gnistor", 0, 1, 0.2 } },
        { "hardning", { "Hardning", 0, 1, 0 } },
        { "rost", { "Rost", 0, 1, 0 } },
        { "sub", { "Sub", 0, 1, 0 } },
        { "hammare", { "Hammare", 0, 1, 0.5 } },
        { "glod", { "Glod", 0, 1, 0.5 } },
        { "eko", { "Eko", 0, 1, 0.2 } },
        { "ekotid", { "Ekotid", 0, 4, 1, { "1/8", "1/8 punkt", "1/4", "1/4 punkt", "3/16" } } },
        { "rum", { "Rum", 0, 1, 0.2 } },
        { "volym", { "Volym", -30, 6, -3 } },
    };

    // Keyed by ID so each Turtle parameter is found directly; a repeated ID would overwrite the
    // earlier entry and show only as a count below 93.
    std::map<std::string, Param> params;
    // For s = 1 and the row "steg" this yields ID r2_steg, label "Smed 2 Steg", range 1..16 and
    // default 7.
    for (int s = 0; s < 4; ++s)
        for (const auto& row : smithRows)
            params["r" + std::to_string (s + 1) + "_" + row.suffix] = { "Smed " + std::to_string (s + 1) + " " + row.word,
                                                                         row.min, row.max, row.def[s], row.texts };
    // Globals go in after the smith rows.
    for (const auto& [id, p] : globals)
        params[id] = p;
    return params;
}

// Turtle numbers come from floats; a float's rounding is all the slack allowed.
bool sameNumber (double actual, double expected)
{
    // Relative to the expected value but never tighter than 1e-6 absolute: seed's default 2026
    // accepts a difference up to about 0.002, a default of 0.35 only up to 1e-6.
    return std::abs (actual - expected) <= 1e-6 * std::max (1.0, std::abs (expected));
}

// SetUp's ASSERT aborts a test whose bundle lacks the plug-in before its body runs, so test bodies
// use plugin without checking it.
class Lv2Description : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = ferrik::plugin();
        ASSERT_NE (plugin, nullptr) << ferrik::pluginUri << " not found in " << ferrik::bundleDir();
    }

    lv2host::World& world = ferrik::world();
    const LilvPlugin* plugin = nullptr;
};

TEST_F (Lv2Description, InstrumentIdentityFeaturesStateAndUi)
{
    // lilv's own check that the loaded description is complete enough to use.
    EXPECT_TRUE (lilv_plugin_verify (plugin));

    ASSERT_TRUE (world.coreBundleLoaded()) << "the LV2 core bundle (lv2core) is needed to resolve plug-in classes";
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (lilv_plugin_get_class (plugin))), LV2_CORE__InstrumentPlugin);

    // lilv_plugin_get_name returns a node the caller owns, held here in lv2host::Node; the ASSERT
    // guards the string read below against a missing name.
    const lv2host::Node name (lilv_plugin_get_name (plugin));
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (lilv_node_as_string (name.get()), "FERRIK");
    const lv2host::Node maintainer (lilv_plugin_get_author_name (plugin));
    ASSERT_NE (maintainer, nullptr);
    EXPECT_STREQ (lilv_node_as_string (maintainer.get()), "Ostvind");
    // Both version numbers are read from the plug-in's own subject; the ASSERT keeps
    // lilv_node_as_int away from a missing node.
    const auto minor = world.get (lilv_plugin_get_uri (plugin), LV2_CORE__minorVersion);
    const auto micro = world.get (lilv_plugin_get_uri (plugin), LV2_CORE__microVersion);
    ASSERT_TRUE (minor && micro);
    EXPECT_EQ (lilv_node_as_int (minor.get()), 1);
    EXPECT_EQ (lilv_node_as_int (micro.get()), 0);

    // An ordinary host offers these; asking for more would make hosts refuse the plug-in.
    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    const auto& offered = lv2host::Instance::supportedFeatures();
    // Each required feature URI must appear among the host's offered ones; a plug-in that requires
    // none passes trivially.
    LILV_FOREACH (nodes, i, required)
    {
        const std::string f = lilv_node_as_uri (lilv_nodes_get (required, i));
        EXPECT_NE (std::find (offered.begin(), offered.end(), f), offered.end()) << "requires " << f;
    }
    // The failures in the loop are non-fatal, so this free is always reached.
    lilv_nodes_free (required);

    const auto stateInterface = world.uri (LV2_STATE__interface);
    EXPECT_TRUE (lilv_plugin_has_extension_data (plugin, stateInterface.get()));

    const auto x11 = world.uri (LV2_UI__X11UI);
    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    int x11Uis = 0;
    // Counts UIs of the X11 type only; UIs of other toolkits neither help nor hurt, but two X11
    // UIs fail.
    LILV_FOREACH (uis, i, uis)
        x11Uis += lilv_ui_is_a (lilv_uis_get (uis, i), x11.get()) ? 1 : 0;
    lilv_uis_free (uis);
    EXPECT_EQ (x11Uis, 1);
}

TEST_F (Lv2Description, TwoAudioOutputsNoAudioInputAndAnAtomInputForMidiAndTime)
{
    const auto input = world.uri (LV2_CORE__InputPort), output = world.uri (LV2_CORE__OutputPort),
               audio = world.uri (LV2_CORE__AudioPort), atom = world.uri (LV2_ATOM__AtomPort),
               midiEvent = world.uri (LV2_MIDI__MidiEvent), position = world.uri (LV2_TIME__Position);

    // The class list is variadic and ends with nullptr; both an output and an input count are
    // checked so that no audio input slips in.
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audio.get(), output.get(), nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audio.get(), input.get(), nullptr), 0u);

    // A port counts only if it is an atom input that supports both MIDI events and time:Position,
    // so notes and transport must share one port rather than two.
    int midiAndTimeInputs = 0;
    for (uint32_t p = 0; p < lilv_plugin_get_num_ports (plugin); ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        if (lilv_port_is_a (plugin, port, atom.get()) && lilv_port_is_a (plugin, port, input.get())
            && lilv_port_supports_event (plugin, port, midiEvent.get())
            && lilv_port_supports_event (plugin, port, position.get()))
            ++midiAndTimeInputs;
    }
    EXPECT_EQ (midiAndTimeInputs, 1);
}

TEST_F (Lv2Description, The93ParametersWithTheirIdsNamesRangesDefaultsAndChoiceTexts)
{
    const auto expected = expectedParameters();
    // Guards the expectation table itself before it is compared with the Turtle.
    ASSERT_EQ (expected.size(), 93u);

    // Parameter URIs are the plug-in URI, a colon, then the ID, e.g. pluginUri + ":r2_steg".
    const std::string prefix = ferrik::pluginUri + ":";
    const auto writable = world.findAll (lilv_plugin_get_uri (plugin), LV2_PATCH__writable);
    EXPECT_EQ (writable.size(), 93u);

    std::set<std::string> seen;
    for (const auto& node : writable)
    {
        const std::string uri = lilv_node_as_uri (node.get());
        SCOPED_TRACE (uri);
        // rfind at position 0 is a prefix test; a foreign URI ends the test, since no ID can be
        // cut from it.
        ASSERT_EQ (uri.rfind (prefix, 0), 0u) << "parameter outside the plug-in's namespace";
        const std::string id = uri.substr (prefix.size());
        // Recorded before the lookup so the final loop catches only expected IDs that never
        // appeared.
        seen.insert (id);

        const auto it = expected.find (id);
        if (it == expected.end())
        {
            ADD_FAILURE() << "unexpected parameter " << id;
            continue;
        }
        const Param& want = it->second;
        EXPECT_TRUE (world.ask (node.get(), rdfType, lv2Parameter));

        const auto label = world.get (node.get(), rdfsLabel);
        const auto min = world.get (node.get(), LV2_CORE__minimum);
        const auto max = world.get (node.get(), LV2_CORE__maximum);
        const auto def = world.get (node.get(), LV2_CORE__default);
        // Fatal: a parameter lacking label, minimum, maximum or default ends the whole test.
        ASSERT_TRUE (label && min && max && def);
        EXPECT_EQ (lilv_node_as_string (label.get()), want.name);
        EXPECT_PRED2 (sameNumber, lilv_node_as_float (min.get()), want.min);
        EXPECT_PRED2 (sameNumber, lilv_node_as_float (max.get()), want.max);
        EXPECT_PRED2 (sameNumber, lilv_node_as_float (def.get()), want.def);

        // A host's generic editor offers choices and flags by their scale
        // points: plain values (what patch:Set carries), one per text.
        std::map<double, std::string> points;
        for (const auto& point : world.findAll (node.get(), LV2_CORE__scalePoint))
        {
            const auto value = world.get (point.get(), rdfValue);
            const auto text = world.get (point.get(), rdfsLabel);
            ASSERT_TRUE (value && text);
            points[lilv_node_as_float (value.get())] = lilv_node_as_string (text.get());
        }
        // For a plain numeric parameter this requires no scale points at all.
        ASSERT_EQ (points.size(), want.texts.size());
        size_t index = 0;
        for (const auto& [value, text] : points)
        {
            // Exact equality: for lag (0..2) the points must be 0 "ENSAM", 1 "LAG A", 2 "LAG B",
            // with no gaps.
            EXPECT_EQ (value, want.min + (double) index);
            EXPECT_EQ (text, want.texts[index]);
            ++index;
        }
    }

    // The reverse direction: every expected ID must have been listed as writable.
    for (const auto& [id, p] : expected)
        EXPECT_TRUE (seen.count (id)) << "missing parameter " << id;
}

} // namespace
