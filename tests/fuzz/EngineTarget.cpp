#include "FuzzTargets.h"

#include "Engine.h"
#include "FerrikProcessor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// The bytes, in order: one for the sample rate, then blocks until the bytes run
// out (at most 32). A block is
//   op: low 3 bits = parameter edits, high 5 bits = MIDI events
//   2 bytes: block length 1..2048
//   1 byte: tempo 20..400 BPM
//   1 byte: bit 0 playing, bit 1 the host jumps (3 more bytes: the new beat,
//           -1024 .. 1024 beats), else the beat runs on from the last block
//   per edit: parameter index, normalised value (as host automation sets it)
//   per event: 2 bytes sample (-1 .. length), note 0..255 (beyond 127 the
//           engine ignores it), velocity, on/off
// Patches come from the processor's own parameters and snapshot, so they are
// exactly the patches the engine can be handed.

namespace
{
struct Bytes
{
    const std::uint8_t* p;
    std::size_t n;

    bool empty() const { return n == 0; }
    int u8()
    {
        if (n == 0)
            return 0;
        --n;
        return *p++;
    }
    int u16() { return u8() | (u8() << 8); }
};

struct EngineRig
{
    FerrikProcessor params; // the parameter tree and the snapshot only; never processes
    std::vector<float> left = std::vector<float> (2048), right = std::vector<float> (2048);
    std::vector<sm::MidiEv> events = std::vector<sm::MidiEv> (32);
};

EngineRig& rig()
{
    static auto* r = new EngineRig();
    return *r;
}
} // namespace

int fuzzEngine (const std::uint8_t* data, std::size_t size)
{
    static const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    auto& r = rig();
    auto& params = r.params.getParameters();
    for (auto* p : params)
        p->setValueNotifyingHost (p->getDefaultValue());

    Bytes in { data, size };
    const double sampleRate = rates[in.u8() % 6];
    auto engine = std::make_unique<sm::Engine>();
    engine->prepare (sampleRate, 2048);

    juce::ScopedNoDenormals noDenormals; // as the processor runs it
    double beat = 0.0;
    for (int block = 0; block < 32 && ! in.empty(); ++block)
    {
        const int op = in.u8();
        const int n = 1 + in.u16() % 2048;
        const double bpm = 20.0 + in.u8() * (380.0 / 255.0);
        const int transport = in.u8();
        const bool playing = (transport & 1) != 0;
        if ((transport & 2) != 0)
            beat = (in.u16() - 32768) / 32.0 + in.u8() / 256.0;

        for (int e = 0; e < (op & 7); ++e)
        {
            auto* p = params[in.u8() % params.size()];
            p->setValueNotifyingHost ((float) in.u8() / 255.0f);
        }

        const int count = op >> 3;
        for (int e = 0; e < count; ++e)
        {
            auto& ev = r.events[(size_t) e];
            ev.sample = in.u16() % (n + 2) - 1;
            ev.note = in.u8();
            ev.velocity = (float) in.u8() / 255.0f;
            ev.on = (in.u8() & 1) != 0;
        }
        std::stable_sort (r.events.begin(), r.events.begin() + count,
                          [] (const sm::MidiEv& a, const sm::MidiEv& b) { return a.sample < b.sample; });

        engine->process (r.params.readPatch(), bpm, beat, playing, r.left.data(), r.right.data(), n,
                         r.events.data(), count);
        for (int i = 0; i < n; ++i)
            if (! std::isfinite (r.left[(size_t) i]) || ! std::isfinite (r.right[(size_t) i])
                || std::abs (r.left[(size_t) i]) > 1.0f || std::abs (r.right[(size_t) i]) > 1.0f)
                fuzzFailure ("the engine rendered a sample that is not finite or beyond +-1");

        if (playing)
            beat += n * bpm / (60.0 * sampleRate);
    }
    return 0;
}
