// The built LV2 bundle as a host runs it: loaded with lilv, instantiated
// with the features JUCE's wrapper asks for, and run in blocks of 16, 32,
// 64 and 512 frames at 48 kHz. Two scenes, as in engine_bench: preset 0 (a
// fresh instance, which plays it on its own clock) and the heaviest load
// (its parameters sent as patch:Set messages, a five-key chord, then the
// keyboard re-striking eight voices every 16384 frames), in ns per frame, so
// that the cost of every block shows as the difference between lengths.
//
//   bundle_bench [BUNDLE_DIR]    (default: the build tree's Ferrik.lv2)

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr const char* pluginUri = "https://ostvind.se/plugins/ferrik";
constexpr int blockLengths[] = { 16, 32, 64, 512 };
constexpr int repetitions = 7;
constexpr int atomCapacity = 1 << 16;

using Clock = std::chrono::steady_clock;

struct Urids
{
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;

    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        names.push_back (uri);
        return ids[uri] = (LV2_URID) names.size();
    }
    static LV2_URID mapCallback (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Urids*> (h)->map (uri); }
    static const char* unmapCallback (LV2_URID_Unmap_Handle h, LV2_URID id)
    {
        auto* self = static_cast<Urids*> (h);
        return id >= 1 && id <= self->names.size() ? self->names[id - 1].c_str() : nullptr;
    }
};

// The heaviest load's parameters in plain values (engine_bench's heaviest()):
// every smith strikes ACKORD on every 1/32 step with long rings, bounces and
// chains, every effect at full.
std::vector<std::pair<std::string, float>> heaviestParams (int keys)
{
    std::vector<std::pair<std::string, float>> p;
    for (int s = 0; s < 4; ++s)
    {
        const std::string r = "r" + std::to_string (s + 1) + "_";
        const std::pair<const char*, float> ring[] = {
            { "on", 1 }, { "steg", 16 }, { "slag", 16 }, { "vrid", 0 }, { "takt", 3 }, { "mat", 5 },
            { "ham", (float) (s % 4) }, { "toner", 4 }, { "omf", 5 }, { "okt", s == 0 ? 1.0f : 0.0f },
            { "klang", 1 }, { "ljus", 1 }, { "studs", 1 }, { "kedja", 1 }, { "lag", 0 }, { "glid", 0 },
            { "pan", 0 }, { "niva", 0.75f } };
        for (const auto& [id, v] : ring)
            p.push_back ({ r + id, v });
    }
    const std::pair<const char*, float> global[] = {
        { "skala", 0 }, { "grund", 5 }, { "ackord", 0 }, { "ettan", 3 }, { "keys", (float) keys }, { "spel", 1 },
        { "seed", 2026 }, { "dejavu", 0.8f }, { "kaos", 0 }, { "harda", 0 }, { "sympati", 1 }, { "gnistor", 1 },
        { "hardning", 0 }, { "rost", 0.3f }, { "sub", 1 }, { "hammare", 0.5f }, { "glod", 1 }, { "eko", 1 },
        { "ekotid", 1 }, { "rum", 1 }, { "volym", 0 } };
    for (const auto& [id, v] : global)
        p.push_back ({ id, v });
    return p;
}

struct Note
{
    int frame, key;
    bool on;
};

class Instance
{
public:
    Instance (LilvWorld* world, const LilvPlugin* plugin, int length) : n (length)
    {
        map = { &urids, &Urids::mapCallback };
        unmap = { &urids, &Urids::unmapCallback };
        maxBlock = n;
        sequenceSize = atomCapacity;
        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                       urids.map (LV2_ATOM__Int), &maxBlock };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
                       urids.map (LV2_ATOM__Int), &minBlock };
        options[2] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t),
                       urids.map (LV2_ATOM__Int), &sequenceSize };
        options[3] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        mapFeature = { LV2_URID__map, &map };
        unmapFeature = { LV2_URID__unmap, &unmap };
        optionsFeature = { LV2_OPTIONS__options, options };
        bounded = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &bounded, nullptr };

        lv2_atom_forge_init (&forge, &map);
        instance = lilv_plugin_instantiate (plugin, rate, features);
        if (instance == nullptr)
            return;

        LilvNode* audio = lilv_new_uri (world, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri (world, LV2_CORE__ControlPort);
        LilvNode* atom = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri (world, LV2_CORE__InputPort);
        const uint32_t ports = lilv_plugin_get_num_ports (plugin);
        controls.resize (ports, 0.0f);
        for (uint32_t i = 0; i < ports; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            if (lilv_port_is_a (plugin, port, audio))
            {
                outputs.emplace_back ((size_t) n);
                lilv_instance_connect_port (instance, i, outputs.back().data());
            }
            else if (lilv_port_is_a (plugin, port, control))
            {
                LilvNode* def = nullptr;
                lilv_port_get_range (plugin, port, &def, nullptr, nullptr);
                controls[i] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
                lilv_node_free (def);
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else if (lilv_port_is_a (plugin, port, atom))
            {
                const bool in = lilv_port_is_a (plugin, port, input);
                auto& buffer = in ? atomIn : atomOut;
                buffer.assign (atomCapacity / 8, 0);
                lilv_instance_connect_port (instance, i, buffer.data());
            }
        }
        for (auto* node : { audio, control, atom, input })
            lilv_node_free (node);
        lilv_instance_activate (instance);
    }

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    bool valid() const { return instance != nullptr && ! atomIn.empty() && ! outputs.empty(); }

    // Writes the block's input sequence: parameter changes, then notes.
    void prepareInput (const std::vector<std::pair<std::string, float>>& params, const std::vector<Note>& notes)
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atomIn.data()), atomCapacity);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [id, value] : params)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map ((std::string (pluginUri) + ":" + id).c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        for (const auto& note : notes)
        {
            const uint8_t msg[3] = { (uint8_t) (note.on ? 0x90 : 0x80), (uint8_t) note.key, 127 };
            lv2_atom_forge_frame_time (&forge, note.frame);
            lv2_atom_forge_atom (&forge, 3, urids.map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forge, msg, 3);
        }
        lv2_atom_forge_pop (&forge, &sequence);
        inputEmpty = params.empty() && notes.empty();
    }

    // An empty input sequence, as a host hands over between events.
    void clearInput()
    {
        if (inputEmpty)
            return;
        prepareInput ({}, {});
    }

    void run()
    {
        // The host hands the output sequence's capacity over before each block.
        auto* out = reinterpret_cast<LV2_Atom*> (atomOut.data());
        out->size = atomCapacity - sizeof (LV2_Atom);
        out->type = 0;
        lilv_instance_run (instance, (uint32_t) n);
        frames += n;
    }

    // The loudest sample of both outputs over the next `blocks` blocks.
    template <class Step>
    float peakOver (int blocks, Step&& step)
    {
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            step();
            for (const auto& out : outputs)
                for (float v : out)
                    peak = std::max (peak, std::abs (v));
        }
        return peak;
    }

    const int n;
    long frames = 0;

private:
    Urids urids;
    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};
    int32_t maxBlock = 0, minBlock = 1, sequenceSize = 0;
    LV2_Options_Option options[4] {};
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, bounded {};
    LV2_Atom_Forge forge {};
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> outputs;
    std::vector<float> controls;
    std::vector<uint64_t> atomIn, atomOut;
    bool inputEmpty = false;
};

double nanos (Clock::duration d) { return std::chrono::duration<double, std::nano> (d).count(); }

// Slice by slice (about 2048 frames), the best over the repetitions, which
// render the same frames; the figure is their sum (as in engine_bench: on a
// shared machine a fraction of a millisecond is often left alone, seconds
// seldom are).
struct SliceTimes
{
    std::vector<double> best;
    double frames = 0.0;

    double ns() const
    {
        double sum = 0.0;
        for (double b : best)
            sum += b;
        return best.empty() ? 1e30 : sum / frames;
    }

    template <class Step>
    void measure (long blocks, int n, Step&& step)
    {
        const long slice = std::max (1, 2048 / n);
        const size_t slices = (size_t) ((blocks + slice - 1) / slice);
        if (best.size() != slices)
            best.assign (slices, 1e30);
        frames = (double) blocks * n;
        for (size_t i = 0; i < slices; ++i)
        {
            const long count = std::min (slice, blocks - (long) i * slice);
            const auto start = Clock::now();
            for (long k = 0; k < count; ++k)
                step();
            best[i] = std::min (best[i], nanos (Clock::now() - start));
        }
    }
};

// `seconds` after two seconds of warming up.
bool presetZero (LilvWorld* world, const LilvPlugin* plugin, int n, double seconds, SliceTimes& times)
{
    Instance inst (world, plugin, n);
    if (! inst.valid())
        return false;
    inst.prepareInput ({}, {});
    while (inst.frames < 2 * (long) rate)
        inst.run();
    times.measure ((long) (seconds * rate) / n, n, [&] { inst.run(); });
    return inst.peakOver ((int) rate / n, [&] { inst.run(); }) > 1e-3f;   // it played
}

bool heaviest (LilvWorld* world, const LilvPlugin* plugin, int n, double seconds, SliceTimes& times)
{
    Instance inst (world, plugin, n);
    if (! inst.valid())
        return false;
    const std::vector<Note> chord = { { 0, 48, true }, { 0, 51, true }, { 0, 55, true }, { 0, 58, true }, { 0, 62, true } };
    std::vector<Note> keyboard;
    for (int i = 0; i < 8; ++i)
        keyboard.push_back ({ i * 8, 43 + 2 * i, true });
    const auto chordParams = heaviestParams (0), playParams = heaviestParams (1);
    // The keyboard's notes fall in the block that starts on a multiple of
    // 16384 frames and in the few after it when blocks are short.
    const auto step = [&]
    {
        const long at = inst.frames % 16384;
        std::vector<Note> notes;
        for (const auto& k : keyboard)
            if (k.frame >= at && k.frame < at + inst.n)
                notes.push_back ({ (int) (k.frame - at), k.key, true });
        if (notes.empty())
            inst.clearInput();
        else
            inst.prepareInput ({}, notes);
        inst.run();
    };
    inst.prepareInput (chordParams, chord);
    inst.run();
    inst.prepareInput (playParams, {});
    inst.run();
    while (inst.frames < 2 * (long) rate)
        step();
    times.measure ((long) (seconds * rate) / n, n, step);
    return inst.peakOver ((int) rate / n, step) > 1e-3f;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string bundle = std::string (argc >= 2 ? argv[1] : FERRIK_LV2_BUNDLE_DIR) + "/";
    LilvWorld* world = lilv_world_new();
    LilvNode* bundleUri = lilv_new_file_uri (world, nullptr, bundle.c_str());
    lilv_world_load_bundle (world, bundleUri);
    LilvNode* uri = lilv_new_uri (world, pluginUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "no %s in %s\n", pluginUri, bundle.c_str());
        return 1;
    }

    constexpr int sizes = (int) std::size (blockLengths);
    SliceTimes presetTimes[sizes], heavyTimes[sizes];
    for (int rep = 0; rep < repetitions; ++rep)
        for (int k = 0; k < sizes; ++k)
            if (! presetZero (world, plugin, blockLengths[k], 3.0, presetTimes[k])
                || ! heaviest (world, plugin, blockLengths[k], 2.0, heavyTimes[k]))
            {
                std::fprintf (stderr, "the bundle did not instantiate, or played silence\n");
                return 1;
            }
    double preset[sizes], heavy[sizes];
    for (int k = 0; k < sizes; ++k)
    {
        preset[k] = presetTimes[k].ns();
        heavy[k] = heavyTimes[k].ns();
    }

    char date[32];
    const std::time_t now = std::time (nullptr);
    std::strftime (date, sizeof date, "%Y-%m-%d", std::localtime (&now));
    std::printf ("Ferrik through the LV2 bundle, %s, 48 kHz, each slice the best of %d interleaved repetitions\n", date, repetitions);
    std::printf ("  %s\n", bundle.c_str());
    const int last = sizes - 1;
    std::printf ("  block   preset 0 ns/frame (x %d)   heaviest ns/frame (x %d)\n", blockLengths[last], blockLengths[last]);
    for (int k = 0; k < sizes; ++k)
        std::printf ("  %5d   %8.1f (%.2f x, %.0f x real time)   %8.1f (%.2f x)\n", blockLengths[k], preset[k],
                     preset[k] / preset[last], 1e9 / rate / preset[k], heavy[k], heavy[k] / heavy[last]);
    std::printf ("  fixed cost per block (from 16 and %d): preset 0 %.2f us, heaviest %.2f us\n", blockLengths[last],
                 (preset[0] - preset[last]) * blockLengths[0] / 1000.0 / (1.0 - (double) blockLengths[0] / blockLengths[last]),
                 (heavy[0] - heavy[last]) * blockLengths[0] / 1000.0 / (1.0 - (double) blockLengths[0] / blockLengths[last]));

    lilv_node_free (uri);
    lilv_node_free (bundleUri);
    lilv_world_free (world);
    return 0;
}
