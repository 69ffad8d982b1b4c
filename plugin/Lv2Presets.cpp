/*
 * Renders each factory preset as an LV2 preset. A fresh processor applies the preset while a
 * listener records which parameters it opens gestures on. The saved state is then stripped down to
 * those parameters and base64-encoded, and a URI, label and comment are made from the preset's
 * name and the values it set. presetsTurtle then writes the list as Turtle, quoting every string.
 */
#include "Lv2Presets.h"

#include "FerrikProcessor.h"
#include "Layout.h"
#include "Presets.h"

#include <set>

namespace sm
{
namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// The preset's name in lower-case ASCII letters, digits and dashes, for its URI.
juce::String plainName (const juce::String& name)
{
    // Each character of from is replaced by the character at the same index in to.
    const juce::String from = utf8 ("åäöéüÅÄÖÉÜ"), to = "aaoeuaaoeu";
    juce::String out;
    for (auto c : name.toLowerCase())
    {
        if (const int at = from.indexOfChar (c); at >= 0)
            c = to[at];
        // Non-ASCII letters are dropped, and any run of other characters becomes one dash, never a
        // leading one: "Järn & Rost" gives "jarn-rost".
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            out << juce::String::charToString (c);
        else if (out.isNotEmpty() && ! out.endsWithChar ('-'))
            out << "-";
    }
    return out.trimCharactersAtEnd ("-");
}

// "a", "a and b", "a, b and c".
juce::String listed (const juce::StringArray& items)
{
    // No items give an empty string and one item gives itself; "1", "3", "4" give "1, 3 and 4".
    if (items.size() <= 1)
        return items.joinIntoString ("");
    return items.joinIntoString (", ", 0, items.size() - 1) + " and " + items[items.size() - 1];
}

// Which parameters a preset writes: those applyPreset opens a gesture on.
struct GestureLog : juce::AudioProcessorListener
{
    // Only gesture begins are logged; because this is a set, a parameter touched twice counts
    // once.
    std::set<int> touched;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { touched.insert (index); }
};

juce::String describe (FerrikProcessor& proc, int index, int count, const juce::String& category)
{
    const auto text = [&proc] (const juce::String& id) { return proc.apvts.getParameter (id)->getCurrentValueAsText(); };
    juce::StringArray smiths, metals;
    // A smith counts as playing from 0.5 up, and its metal is added in the same order, so the two
    // lists pair up.
    for (int s = 0; s < 4; ++s)
        if (pv (proc.apvts, rid (s, "on")) >= 0.5f)
        {
            smiths.add (juce::String (s + 1));
            metals.add (text (rid (s, "mat")));
        }
    juce::String out;
    out << "Factory preset " << index + 1 << " of " << count << " (" << category << "). ";
    if (smiths.isEmpty())
        out << "Every smith rests";
    else
        out << (smiths.size() == 1 ? "Smith " : "Smiths ") << listed (smiths) << (smiths.size() == 1 ? " strikes " : " strike ")
            << listed (metals);
    out << "; scale " << text ("skala") << " from " << text ("grund") << ", pattern seed " << text ("seed") << ".";
    return out;
}

juce::String quoted (const juce::String& s)
{
    // Backslashes are escaped first, so the backslashes added for quotes and newlines are not
    // doubled.
    return "\"" + s.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
}
} // namespace

std::vector<Lv2Preset> lv2Presets (const juce::String& pluginUri)
{
    std::vector<Lv2Preset> out;
    const auto& library = presets();
    for (int i = 0; i < (int) library.size(); ++i)
    {
        // Each preset gets a new processor, so every state starts from the defaults and carries
        // nothing over from the preset before.
        FerrikProcessor proc;
        GestureLog log;
        // The listener is attached only around applyPreset, so only the preset's own gestures are
        // logged.
        proc.addListener (&log);
        proc.applyPreset (i);
        proc.removeListener (&log);

        juce::MemoryBlock full;
        proc.getStateInformation (full);
        auto xml = juce::AudioProcessor::getXmlFromBinary (full.getData(), (int) full.getSize());
        jassert (xml != nullptr);
        std::set<juce::String> written;
        // Host indices become IDs; a parameter without an ID is skipped.
        for (int index : log.touched)
            if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (proc.getParameters()[index]))
                written.insert (p->paramID);
        for (auto* child = xml->getFirstChildElement(); child != nullptr;)
        {
            // The next sibling is taken first, because removeChildElement with true deletes child.
            auto* next = child->getNextElement();
            if (child->hasTagName ("PARAM") && written.count (child->getStringAttribute ("id")) == 0)
                xml->removeChildElement (child, true);
            child = next;
        }
        juce::MemoryBlock state;
        // The pruned XML is packed back into JUCE's binary state format.
        juce::AudioProcessor::copyXmlToBinary (*xml, state);

        const auto category = utf8 (library[(size_t) i].cat), name = utf8 (library[(size_t) i].name);
        out.push_back ({ pluginUri + "/preset/" + plainName (name), category + " / " + name,
                         describe (proc, i, (int) library.size(), category), state.toBase64Encoding() });
    }
    return out;
}

// Writes the prefixes once, then one block per preset; the state string's key is the plug-in URI
// followed by ":StateString".
juce::String presetsTurtle (const juce::String& pluginUri, const std::vector<Lv2Preset>& presets)
{
    juce::String ttl;
    ttl << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";
    for (const auto& p : presets)
        ttl << "\n<" << p.uri << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
            << "\trdfs:label " << quoted (p.label) << " ;\n"
            << "\trdfs:comment " << quoted (p.comment) << " ;\n"
            << "\tstate:state [\n"
            << "\t\t<" << pluginUri << ":StateString> " << quoted (p.stateText) << "\n"
            << "\t] .\n";
    return ttl;
}

} // namespace sm
