// Writes the seed corpora of the two fuzz targets:
//   corpus/state: saved states of a fresh instance, after presets and after edits
//   corpus/engine: a few performances in the engine target's byte format
// Usage: fuzz_write_seeds <tests/fuzz folder>

#include "FerrikProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
// The parent folder is made first, so the corpus folders need not exist beforehand; a seed already
// there under the same name is replaced.
void write (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data, size);
}

// The seed holds exactly the bytes getStateInformation gives for the processor as it stands at the
// call.
void writeState (const juce::File& dir, const char* name, FerrikProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    write (dir.getChildFile (name), blob.getData(), blob.getSize());
}

// Marks a block without a jump. It lies far below every jump used here, the lowest of which is
// -84.
constexpr int noJump = -100000;

// One block of the engine target's format.
struct Performance
{
    // The rate byte, then each block's bytes in the order block was called.
    std::vector<std::uint8_t> bytes;

    explicit Performance (int rateIndex) { bytes.push_back ((std::uint8_t) rateIndex); }

    void block (int length, int tempoByte, bool playing, int jumpTo,
                std::initializer_list<std::pair<int, int>> edits,
                std::initializer_list<std::array<int, 4>> notes)
    {
        // Edits fill the low three bits and notes sit above them; 2 edits and 2 notes give 2 | 16
        // = 18.
        bytes.push_back ((std::uint8_t) (edits.size() | (notes.size() << 3)));
        // The length is stored minus one, so 512 is written as 511, which gives the bytes 0xff
        // then 0x01.
        push16 (length - 1);
        bytes.push_back ((std::uint8_t) tempoByte);
        // Bit 0 is set when playing and bit 1 when a jump follows; only with bit 1 set do the
        // jump's three bytes come next.
        bytes.push_back ((std::uint8_t) ((playing ? 1 : 0) | (jumpTo != noJump ? 2 : 0)));
        if (jumpTo != noJump)
        {
            // The offset keeps negative jumps inside 16 bits: -38 gives -1216 + 32768 = 31552.
            push16 (jumpTo * 32 + 32768);
            bytes.push_back (0);
        }
        for (auto [index, value] : edits)
        {
            bytes.push_back ((std::uint8_t) index);
            bytes.push_back ((std::uint8_t) value);
        }
        for (const auto& n : notes)
        {
            // Each note is five bytes: its first field plus one as 16 bits, then one byte each for
            // the other three fields, so {0, 25, 100, 1} gives 1, 0, 25, 100, 1.
            push16 (n[0] + 1);
            bytes.push_back ((std::uint8_t) n[1]);
            bytes.push_back ((std::uint8_t) n[2]);
            bytes.push_back ((std::uint8_t) n[3]);
        }
    }

    void push16 (int v)
    {
        // Low byte first; the masks keep only the low 16 bits.
        bytes.push_back ((std::uint8_t) (v & 0xff));
        bytes.push_back ((std::uint8_t) ((v >> 8) & 0xff));
    }
};
} // namespace

int main (int argc, char** argv)
{
    // Anything but exactly one argument returns 2 and writes nothing.
    if (argc != 2)
        return 2;
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File root (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto stateDir = root.getChildFile ("corpus/state");
    const auto engineDir = root.getChildFile ("corpus/engine");

    {
        // One instance is saved after each step, so each seed is the state left by every call made
        // on it so far.
        FerrikProcessor p;
        writeState (stateDir, "fresh", p);
        p.applyPreset (7);
        writeState (stateDir, "preset-7", p);
        p.applyPreset (20);
        writeState (stateDir, "preset-20", p);
        p.applyPreset (35);
        writeState (stateDir, "preset-35", p);
        p.applyPreset (12);
        p.setParam ("r2_klang", 0.33f);
        p.setParam ("r1_steg", 5.0f);
        p.setParam ("keys", 1.0f);
        p.setParam ("volym", -60.0f);
        p.setParam ("seed", 77.0f);
        writeState (stateDir, "preset-12-edited", p);
    }

    // Index of a parameter in host order, for the edits below.
    const auto& ids = sm::paramIds();
    // The parameter's position in paramIds; an unknown ID gives ids.size().
    auto at = [&ids] (const char* id) { return (int) (std::find (ids.begin(), ids.end(), juce::String (id)) - ids.begin()); };

    Performance steady (2);
    // Only the first block carries a jump, to 0, and none of the 12 blocks carries edits or notes.
    for (int b = 0; b < 12; ++b)
        steady.block (512, 128, true, b == 0 ? 0 : noJump, {}, {});
    write (engineDir.getChildFile ("steady"), steady.bytes.data(), steady.bytes.size());

    Performance gestures (1);
    gestures.block (1024, 80, true, 0, { { at ("r1_studs"), 255 }, { at ("r2_kedja"), 200 } }, { { 0, 25, 100, 1 }, { 10, 27, 100, 1 } });
    gestures.block (700, 200, true, noJump, { { at ("keys"), 0 } }, { { 0, 48, 90, 1 }, { 1, 52, 90, 1 }, { 2, 55, 90, 1 }, { 600, 24, 90, 1 } });
    gestures.block (333, 255, false, 17, {}, { { 5, 25, 0, 0 }, { 6, 26, 100, 1 } });
    gestures.block (2048, 10, true, 3, { { at ("ettan"), 40 } }, { { 2000, 27, 0, 0 }, { 2001, 26, 0, 0 } });
    write (engineDir.getChildFile ("gestures-and-keys"), gestures.bytes.data(), gestures.bytes.size());

    Performance keyboard (5);
    keyboard.block (256, 128, true, 0, { { at ("keys"), 128 }, { at ("spel"), 255 } }, { { 0, 60, 127, 1 }, { 3, 72, 20, 1 }, { 9, 200, 90, 1 } });
    // Lengths run 1, 38 and so on up to 260, and the edit values wrap in the byte cast, so for b =
    // 7 the value 280 is written as 24.
    for (int b = 0; b < 8; ++b)
        keyboard.block (1 + 37 * b, 128, true, noJump, { { at ("r3_mat"), 40 * b }, { at ("gnistor"), 255 } }, { { 0, 36 + b, 127, 1 } });
    write (engineDir.getChildFile ("keyboard-play"), keyboard.bytes.data(), keyboard.bytes.size());

    Performance locates (0);
    // Lengths run from 64 to 640, and the tempo 270 for b = 9 is written as 14. Blocks 2, 5 and 8
    // are stopped, and only even blocks jump, to 100, 54, 8, -38 and -84.
    for (int b = 0; b < 10; ++b)
        locates.block (64 * (b + 1), 30 * b, b % 3 != 2, b % 2 == 0 ? 100 - 23 * b : noJump, { { at ("r4_takt"), 80 * (b % 4) } }, {});
    write (engineDir.getChildFile ("locates"), locates.bytes.data(), locates.bytes.size());
    return 0;
}
