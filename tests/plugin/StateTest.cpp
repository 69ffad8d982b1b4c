/*
 * Checks the saved state blob: an 8-byte header holding a magic number and the text length, both
 * little-endian, then UTF-8 XML text and a zero byte. xmlOf reads the text back past the header
 * and without the final zero, and blobOf wraps any text in a correct header so loading can be fed
 * content the processor never writes. allValues lists every parameter in paramIds order, so two
 * processors compare position by position. The tests cover the layout, an exact round trip,
 * damaged blobs that must change nothing and readable ones that restore what they can.
 */
#include "FerrikProcessor.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock save (FerrikProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

juce::String xmlOf (const juce::MemoryBlock& blob)
{
    // Size minus 9: the 8 header bytes and the trailing zero.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

// A blob around any text, with a correct header.
juce::MemoryBlock blobOf (const juce::String& xml)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    // writeInt writes little-endian, so the bytes come out in the order BlobLayout expects.
    out.writeInt (0x21324356);
    out.writeInt ((int) xml.getNumBytesAsUTF8());
    out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    out.writeByte (0);
    // Flushed before returning so every written byte is in blob.
    out.flush();
    return blob;
}

std::vector<float> allValues (FerrikProcessor& p)
{
    std::vector<float> v;
    for (const auto& id : sm::paramIds())
        v.push_back (pv (p.apvts, id));
    return v;
}

// The declaration ends in a space rather than a newline, since saved text holds no line breaks.
const char* header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
} // namespace

TEST (State, BlobLayout)
{
    FerrikProcessor p;
    const auto blob = save (p);
    const auto* b = static_cast<const unsigned char*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (b[0], 0x56);
    EXPECT_EQ (b[1], 0x43);
    EXPECT_EQ (b[2], 0x32);
    EXPECT_EQ (b[3], 0x21);
    // The length covers only the text: the total size less the 8-byte header and the zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (b + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (b[blob.getSize() - 1], 0);

    const auto xml = xmlOf (blob);
    EXPECT_TRUE (xml.startsWith (header)) << xml.substring (0, 60);
    EXPECT_FALSE (xml.containsAnyOf ("\r\n"));
    EXPECT_TRUE (xml.contains ("<FERRIK preset=\"0\">"));
    EXPECT_TRUE (xml.endsWith ("</FERRIK>"));
    EXPECT_TRUE (xml.contains ("<PARAM id=\"r1_steg\" value=\"16"));

    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    // 93 children, one PARAM per parameter, and a single attribute on the root, the preset.
    EXPECT_EQ (parsed->getNumChildElements(), 93);
    EXPECT_EQ (parsed->getNumAttributes(), 1);
    for (auto* child : parsed->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getNumAttributes(), 2);
    }
}

// The preset index and the values edited after it both come back, and saving the restored
// processor gives the same bytes.
TEST (State, PresetAndEditsTravelAndTheRoundTripIsExact)
{
    FerrikProcessor a;
    a.applyPreset (12);
    a.setParam ("r2_klang", 0.33f);
    a.setParam ("volym", -7.5f);
    const auto blob = save (a);
    EXPECT_TRUE (xmlOf (blob).contains ("preset=\"12\""));

    FerrikProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (b.currentPreset.load(), 12);
    EXPECT_EQ (allValues (b), allValues (a));
    EXPECT_NEAR (pv (b.apvts, "r2_klang"), 0.33f, 1e-6f);
    EXPECT_EQ (save (b), blob);
}

TEST (State, DamagedBlobsChangeNothing)
{
    FerrikProcessor source;
    source.applyPreset (20);
    const auto good = save (source);
    // Each case edits its own copy of a valid blob, so exactly one thing is wrong with it.
    auto withBytes = [&good] (auto&& edit) {
        juce::MemoryBlock b (good);
        edit (b);
        return b;
    };
    // Writes the length field little-endian, lowest byte first.
    auto setLength = [] (juce::MemoryBlock& b, juce::uint32 length) {
        auto* p = static_cast<unsigned char*> (b.getData());
        for (int i = 0; i < 4; ++i)
            p[4 + i] = (unsigned char) (length >> (8 * i));
    };
    const auto goodXml = xmlOf (good);
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases = {
        { "wrong magic", withBytes ([] (auto& b) { static_cast<char*> (b.getData())[0] = 'X'; }) },
        { "overlong length", withBytes ([&] (auto& b) { setLength (b, (juce::uint32) b.getSize()); }) },
        { "huge length", withBytes ([&] (auto& b) { setLength (b, 0xffffffffu); }) },
        { "zero length", withBytes ([&] (auto& b) { setLength (b, 0); }) },
        { "short length", withBytes ([&] (auto& b) { setLength (b, (juce::uint32) b.getSize() / 2); }) },
        { "truncated", withBytes ([] (auto& b) { b.setSize (b.getSize() / 3); }) },
        { "header only", withBytes ([] (auto& b) { b.setSize (8); }) },
        { "garbage", blobOf ("\x01\x02 not xml at all <<<") },
        { "wrong root", blobOf (goodXml.replace ("FERRIK", "VERKSTAN")) },
        { "empty", juce::MemoryBlock() },
        // Text that is not UTF-8: a stray byte inside, a sequence cut off at the end
        // (the parser would read past the text; the sanitizer build sees that).
        { "stray byte", withBytes ([] (auto& b) { static_cast<unsigned char*> (b.getData())[b.getSize() / 2] = 0xff; }) },
        { "cut-off sequence", withBytes ([] (auto& b) { static_cast<unsigned char*> (b.getData())[b.getSize() - 2] = 0xf0; }) },
    };
    // Each processor starts in a non-default state, so any partial load would show in its values
    // or its preset.
    for (const auto& [name, blob] : cases)
    {
        FerrikProcessor p;
        p.applyPreset (4);
        p.setParam ("kaos", 0.77f);
        const auto before = allValues (p);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (allValues (p), before) << name;
        EXPECT_EQ (p.currentPreset.load(), 4) << name;
    }
    FerrikProcessor p;
    // A null pointer is refused even with a nonzero size, leaving the preset at 0.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (p.currentPreset.load(), 0);
}

TEST (State, PartlyDamagedContentRestoresWhatItCan)
{
    const juce::String body =
        juce::String (header) + "<FERRIK preset=\"%P\">"
        "<PARAM id=\"r1_steg\" value=\"9\"/>"
        "<PARAM id=\"r2_klang\" value=\"7.5\"/>"       // above range: clamped
        "<PARAM id=\"volym\" value=\"-500\"/>"         // below range: clamped
        "<PARAM id=\"kaos\" value=\"loud\"/>"          // not a number: kept
        "<PARAM id=\"seed\" value=\"\"/>"              // empty: kept
        "<PARAM id=\"gone\" value=\"3\"/>"             // unknown: ignored
        "<PARAM value=\"3\"/>"                         // no id: ignored
        "<OTHER id=\"rum\" value=\"1\"/>"              // other elements: ignored
        "</FERRIK>";
    struct Case { const char* preset; int want; };
    // Only a whole number naming one of the factory presets is kept; 36, text, a fraction and an
    // empty attribute read as -1, and -1 is taken as given.
    const Case cases[] = { { "7", 7 }, { "-1", -1 }, { "36", -1 }, { "x", -1 }, { "2.5", -1 }, { "", -1 } };
    for (const auto& c : cases)
    {
        FerrikProcessor p;
        // kaos and rum are set beforehand, and seed is read, to show that an unreadable value, an
        // empty one and an element that is not PARAM leave a parameter alone.
        p.setParam ("kaos", 0.6f);
        p.setParam ("rum", 0.1f);
        const auto seed = pv (p.apvts, "seed");
        const auto blob = blobOf (body.replace ("%P", c.preset));
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.currentPreset.load(), c.want) << c.preset;
        // Out-of-range numbers are clamped: 7.5 to klang's 1 and -500 dB to volym's -30.
        EXPECT_EQ (pv (p.apvts, "r1_steg"), 9.0f);
        EXPECT_EQ (pv (p.apvts, "r2_klang"), 1.0f);
        EXPECT_EQ (pv (p.apvts, "volym"), -30.0f);
        EXPECT_FLOAT_EQ (pv (p.apvts, "kaos"), 0.6f);
        EXPECT_EQ (pv (p.apvts, "seed"), seed);
        EXPECT_FLOAT_EQ (pv (p.apvts, "rum"), 0.1f);
    }

    // Without a preset attribute the index no longer names a factory preset.
    FerrikProcessor p;
    // With the preset attribute missing, the listed values still load.
    const auto blob = blobOf (juce::String (header) + "<FERRIK><PARAM id=\"r1_steg\" value=\"3\"/></FERRIK>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.currentPreset.load(), -1);
    EXPECT_EQ (pv (p.apvts, "r1_steg"), 3.0f);
}
