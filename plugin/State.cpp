#include "FerrikProcessor.h"
#include "Presets.h"

// The saved state: magic "VC2!", the XML length, the single-line XML of every
// parameter plus the last applied preset, and a trailing zero byte.

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;

// The decimal number of a whole attribute value, or nothing.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto t = text.trim();
    if (t.isEmpty())
        return {};
    const auto* start = t.toRawUTF8();
    char* end = nullptr;
    const double v = std::strtod (start, &end);
    if (end == start || *end != '\0' || ! std::isfinite (v))
        return {};
    return v;
}
} // namespace

void FerrikProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState(); // flushes the parameters and copies under the tree's own lock
    state.setProperty ("preset", currentPreset.load(), nullptr);
    const auto xml = state.createXml();
    if (xml == nullptr)
        return;
    copyXmlToBinary (*xml, destData);
}

void FerrikProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return;
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
        return;
    const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0 || length > (juce::int64) sizeInBytes - 8)
        return;

    // JUCE's strings and XML parser trust the encoding: a broken UTF-8 sequence
    // would make the parser read past the end of the text. Such a blob is refused.
    if (! juce::CharPointer_UTF8::isValidString (bytes + 8, (int) length))
        return;
    const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, (int) length));
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    // Restore what the blob names and can be read; parameters it leaves out keep
    // their values, values outside a range are clamped by the parameter, ids we
    // don't know are ignored.
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        auto* param = apvts.getParameter (child->getStringAttribute ("id"));
        const auto value = parseNumber (child->getStringAttribute ("value"));
        if (param == nullptr || ! value)
            continue;
        param->setValueNotifyingHost (param->convertTo0to1 ((float) *value));
    }

    // The preset index only means something if it names a factory preset.
    const auto preset = parseNumber (xml->getStringAttribute ("preset"));
    const bool known = preset && *preset == std::floor (*preset)
                       && *preset >= 0.0 && *preset < (double) sm::presets().size();
    currentPreset.store (known ? (int) *preset : -1);
}
