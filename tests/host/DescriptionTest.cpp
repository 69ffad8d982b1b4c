// What a host sees of each form before it plays a note: the plug-in's name,
// maker and kind, its buses, its 93 parameters (held to the processor's own
// table: IDs, names, ranges, defaults, steps and value texts), the VST3's
// program list of factory presets and its moduleinfo.json.

#include "HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

using host::Form;

namespace
{

constexpr int numParams = 93;

// JUCE's LV2 host reads the bundle's labels as Latin-1; its UTF-8 bytes come
// back as one character each.
juce::String repairedLabel (const juce::String& s)
{
    juce::MemoryOutputStream bytes;
    for (auto c : s)
        bytes.writeByte ((char) (c & 0xff));
    return juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getDataSize());
}

using Hosted = juce::AudioPluginInstance::HostedParameter;

Hosted& hosted (juce::AudioProcessorParameter* p)
{
    auto* h = dynamic_cast<Hosted*> (p);
    if (h == nullptr)
        throw std::runtime_error ("not a hosted parameter");
    return *h;
}

bool continuousInHost (const juce::AudioProcessorParameter& p)
{
    return p.getNumSteps() == juce::AudioProcessor::getDefaultNumParameterSteps();
}

void expectCommonDescription (const juce::PluginDescription& d, Form form)
{
    EXPECT_EQ (d.name, "FERRIK") << host::formName (form);
    EXPECT_EQ (d.manufacturerName, "Ostvind") << host::formName (form);
    EXPECT_TRUE (d.isInstrument) << host::formName (form);
    EXPECT_EQ (d.numInputChannels, 0) << host::formName (form);
    EXPECT_EQ (d.numOutputChannels, 2) << host::formName (form);
}

void expectBuses (juce::AudioPluginInstance& p, Form form)
{
    EXPECT_EQ (p.getBusCount (true), 0) << host::formName (form);
    ASSERT_EQ (p.getBusCount (false), 1) << host::formName (form);
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo()) << host::formName (form);
    EXPECT_TRUE (p.acceptsMidi()) << host::formName (form);
    EXPECT_FALSE (p.producesMidi()) << host::formName (form);
}

} // namespace

TEST (Vst3Description, AnInstrumentWithStereoOutAndTheProcessorsParametersInOrder)
{
    const auto d = host::describe (Form::vst3);
    expectCommonDescription (d, Form::vst3);
    EXPECT_EQ (d.category, "Instrument|Drum");
    EXPECT_EQ (d.version, "2.1.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");

    auto p = host::load (Form::vst3);
    expectBuses (*p, Form::vst3);

    const auto reference = *host::referenceTable()["parameters"].getArray();
    const auto& params = p->getParameters();
    ASSERT_EQ (reference.size(), numParams);
    ASSERT_EQ (params.size(), numParams + 2) << "the 93, then the wrapper's Bypass and Program";
    for (int i = 0; i < numParams; ++i)
    {
        const auto& r = reference.getReference (i);
        auto& h = hosted (params[i]);
        const auto id = r["id"].toString();
        SCOPED_TRACE (id.toStdString());
        // JUCE's VST3 wrapper gives each parameter the hash of its ID (top bit
        // clear), so hosts' automation is keyed by our IDs.
        EXPECT_EQ (h.getParameterID(), juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu));
        EXPECT_EQ (h.getName (1024), r["name"].toString());
        EXPECT_NEAR (h.getDefaultValue(), (float) r["defaultNormalised"], 1e-6f);
        EXPECT_TRUE (h.isAutomatable());
        if ((bool) r["discrete"]) // choices and flags (VST3 has no flag of its own: two steps)
            EXPECT_EQ (h.getNumSteps(), (int) r["steps"]);
        else
            EXPECT_TRUE (continuousInHost (h)) << "JUCE's VST3 wrapper publishes steps for discrete parameters only";
        const auto& points = *r["points"].getArray();
        const auto& texts = *r["texts"].getArray();
        for (int k = 0; k < points.size(); ++k)
            EXPECT_EQ (h.getText ((float) points[k], 1024), texts[k].toString()) << "at " << (float) points[k];
    }
    EXPECT_EQ (params[numParams]->getName (100), "Bypass");
    EXPECT_EQ (params[numParams + 1]->getName (100), "Program");
}

// The factory library as the VST3 program list: choosing program i applies
// preset i as the editor's chooser does, the state says so and the host's
// program display follows.
TEST (Vst3Description, TheFactoryPresetsAreItsPrograms)
{
    auto p = host::load (Form::vst3);
    const auto presets = *host::referenceTable()["presets"].getArray();
    ASSERT_EQ (presets.size(), 36);
    ASSERT_EQ (p->getNumPrograms(), 36);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (p->getProgramName (i), presets[i]["category"].toString() + " / " + presets[i]["name"].toString()) << i;

    EXPECT_EQ (p->getCurrentProgram(), 0);
    for (int i : { 12, 35, 0, 30 })
    {
        p->setCurrentProgram (i);
        EXPECT_EQ (p->getCurrentProgram(), i);
        EXPECT_EQ (host::stateText (host::stateBlob (*p, Form::vst3)), host::stateText (host::referenceState (i)))
            << "program " << i << " leaves the state preset " << i << " leaves";
    }
}

// The bundle's moduleinfo.json says what the module says when loaded.
TEST (Vst3Description, ModuleInfoMatchesTheLoadedModule)
{
    const auto file = host::vst3Bundle().getChildFile ("Contents/Resources/moduleinfo.json");
    ASSERT_TRUE (file.existsAsFile());
    // JSON5 as the SDK writes it: a comma after every member. Without those
    // trailing commas it is plain JSON.
    const auto text = std::regex_replace (file.loadFileAsString().toStdString(), std::regex (R"(,(\s*[}\]]))"), "$1");
    juce::var info;
    ASSERT_TRUE (juce::JSON::parse (juce::String (text), info).wasOk()) << text;
    const auto d = host::describe (Form::vst3);

    EXPECT_EQ (info["Name"].toString(), "Ferrik");
    EXPECT_EQ (info["Version"].toString(), d.version);
    EXPECT_EQ (info["Factory Info"]["Vendor"].toString(), d.manufacturerName);
    EXPECT_TRUE ((bool) info["Factory Info"]["Flags"]["Unicode"]);
    std::multiset<std::string> categories;
    for (const auto& c : *info["Classes"].getArray())
    {
        categories.insert (c["Category"].toString().toStdString());
        EXPECT_EQ (c["Name"].toString(), d.name);
        EXPECT_EQ (c["Vendor"].toString(), d.manufacturerName);
        EXPECT_EQ (c["Version"].toString(), d.version);
        EXPECT_EQ (c["CID"].toString().length(), 32);
        juce::StringArray sub;
        for (const auto& s : *c["Sub Categories"].getArray())
            sub.add (s.toString());
        EXPECT_EQ (sub.joinIntoString ("|"), d.category);
    }
    EXPECT_EQ (categories, (std::multiset<std::string> { "Audio Module Class", "Component Controller Class" }));
}

// LV2 keeps parameters as properties, which have no order: JUCE's host lists
// them by URI. Each is held to the processor's table by its ID.
TEST (Lv2Description, AnInstrumentWithStereoOutAndTheProcessorsParameters)
{
    const auto d = host::describe (Form::lv2);
    expectCommonDescription (d, Form::lv2);
    EXPECT_EQ (d.fileOrIdentifier, host::lv2Uri);
    EXPECT_EQ (d.pluginFormatName, "LV2");

    auto p = host::load (Form::lv2);
    expectBuses (*p, Form::lv2);

    const auto reference = *host::referenceTable()["parameters"].getArray();
    std::map<juce::String, Hosted*> byId;
    for (auto* param : p->getParameters())
    {
        auto& h = hosted (param);
        const auto id = h.getParameterID().fromLastOccurrenceOf (host::lv2Uri + ":", false, false);
        if (h.getParameterID().startsWith ("des:"))
            byId[id] = &h;
        else
            EXPECT_EQ (h.getName (100), "Bypass") << "besides the 93, only JUCE's enabled port";
    }
    ASSERT_EQ ((int) byId.size(), numParams);
    ASSERT_EQ (p->getParameters().size(), numParams + 1);

    for (const auto& r : reference)
    {
        const auto id = r["id"].toString();
        SCOPED_TRACE (id.toStdString());
        ASSERT_EQ (byId.count (id), 1u);
        auto& h = *byId[id];
        EXPECT_EQ (h.getName (1024), r["name"].toString());
        EXPECT_NEAR (h.getDefaultValue(), (float) r["defaultNormalised"], 1e-6f);
        const auto& points = *r["points"].getArray();
        const auto& texts = *r["texts"].getArray();
        if ((bool) r["boolean"])
        {
            EXPECT_EQ (h.getNumSteps(), 2);
        }
        else if ((bool) r["discrete"])
        {
            // Choices: the bundle's scale points carry the processor's texts.
            EXPECT_EQ (h.getNumSteps(), (int) r["steps"]);
            for (int k = 0; k < points.size(); ++k)
                EXPECT_EQ (repairedLabel (h.getText ((float) points[k], 1024)), texts[k].toString()) << "at " << (float) points[k];
        }
        else
        {
            // Numbers: JUCE's LV2 host writes the plain value, so the ends of
            // the range read back as the processor's range.
            EXPECT_TRUE (continuousInHost (h));
            EXPECT_NEAR (h.getText (0.0f, 64).getDoubleValue(), (double) r["min"], 1e-6);
            EXPECT_NEAR (h.getText (1.0f, 64).getDoubleValue(), (double) r["max"], 1e-6);
        }
    }
}
