// One plug-in instance of the host: features, ports, the input sequence, run.

#include "LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <stdexcept>

namespace lv2host
{

// Wraps one instantiated LV2 plug-in for tests. The constructor checks the required features,
// classifies every port and sizes its buffer, builds the URID, options and feature lists,
// instantiates the plug-in and connects each port, then opens the first input sequence. Between
// runs, callers queue timed events (MIDI, time:Position, patch:Set) into the main atom input
// through one forge, with frames that never decrease. run closes that sequence, primes each atom
// output as an empty chunk, runs the plug-in and reopens the input for the next block. Afterwards,
// callers read control values, the raw output sequence and parsed output events.
const std::vector<std::string>& Instance::supportedFeatures()
{
    // The constructor rejects any plug-in whose required features are not all in this list;
    // boundedBlockLength is passed with no data.
    static const std::vector<std::string> uris { LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                                 LV2_BUF_SIZE__boundedBlockLength };
    return uris;
}

Instance::Instance (const World& world, const LilvPlugin* plugin, double sampleRate, uint32_t maxBlockLength,
                    size_t atomInputBytes, size_t atomOutputBytes)
    : lilvPlugin (plugin), urid (world.urids()), rate (sampleRate), maxBlock (maxBlockLength), longestBlock (maxBlockLength)
{
    if (plugin == nullptr)
        throw std::runtime_error ("no plug-in to instantiate");

    {
        LilvNodes* required = lilv_plugin_get_required_features (plugin);
        std::string missing;
        // Every missing feature is collected before throwing, so one error names them all, each
        // preceded by a space.
        LILV_FOREACH (nodes, i, required)
        {
            const std::string f = lilv_node_as_uri (lilv_nodes_get (required, i));
            const auto& ours = supportedFeatures();
            if (std::find (ours.begin(), ours.end(), f) == ours.end())
                missing += " " + f;
        }
        lilv_nodes_free (required);
        if (! missing.empty())
            throw std::runtime_error ("the plug-in requires features this host lacks:" + missing);
    }

    // The URIDs the event writers need are mapped once here, so writing events needs no lookups
    // for these keys and types.
    u.atomChunk = urid.map (LV2_ATOM__Chunk);
    u.atomSequence = urid.map (LV2_ATOM__Sequence);
    u.midiEvent = urid.map (LV2_MIDI__MidiEvent);
    u.timePosition = urid.map (LV2_TIME__Position);
    u.timeFrame = urid.map (LV2_TIME__frame);
    u.timeSpeed = urid.map (LV2_TIME__speed);
    u.timeBar = urid.map (LV2_TIME__bar);
    u.timeBarBeat = urid.map (LV2_TIME__barBeat);
    u.timeBeat = urid.map (LV2_TIME__beat);
    u.timeBeatUnit = urid.map (LV2_TIME__beatUnit);
    u.timeBeatsPerBar = urid.map (LV2_TIME__beatsPerBar);
    u.timeBeatsPerMinute = urid.map (LV2_TIME__beatsPerMinute);
    u.patchSet = urid.map (LV2_PATCH__Set);
    u.patchProperty = urid.map (LV2_PATCH__property);
    u.patchValue = urid.map (LV2_PATCH__value);
    // The forge maps through the same URID map the plug-in gets, so the types it writes match the
    // IDs the plug-in sees.
    lv2_atom_forge_init (&forge, urid.mapFeature());

    // Ports: classify, then size the buffers before anything is connected.
    const auto node = [&] (const char* s) { return world.uri (s); };
    const auto inputPort = node (LV2_CORE__InputPort), outputPort = node (LV2_CORE__OutputPort),
               audioPort = node (LV2_CORE__AudioPort), controlPort = node (LV2_CORE__ControlPort),
               atomPort = node (LV2_ATOM__AtomPort), optional = node (LV2_CORE__connectionOptional),
               controlDesignation = node (LV2_CORE__control), minimumSize = node (LV2_RESIZE_PORT__minimumSize);

    // ports and buffers are indexed by port index; only audio ports get storage in buffers.
    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    ports.resize (numPorts);
    buffers.resize (numPorts);
    size_t largestAtomBuffer = 0;

    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        auto& ours = ports[p];
        ours.symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
        const bool in = lilv_port_is_a (plugin, port, inputPort.get());
        const bool out = lilv_port_is_a (plugin, port, outputPort.get());

        // A port must be an input or an output as well as audio, control or atom; otherwise it
        // falls through to the optional check.
        if (lilv_port_is_a (plugin, port, audioPort.get()) && (in || out))
        {
            ours.kind = in ? Kind::audioIn : Kind::audioOut;
            // Audio buffers start as maxBlock zeros; allowBlocksUpTo can only grow them.
            buffers[p].assign (maxBlock, 0.0f);
            (in ? audioIns : audioOuts).push_back (p);
        }
        else if (lilv_port_is_a (plugin, port, controlPort.get()) && (in || out))
        {
            ours.kind = in ? Kind::controlIn : Kind::controlOut;
            LilvNode* def = nullptr;
            // Only the default is fetched; a port without one starts at 0.
            lilv_port_get_range (plugin, port, &def, nullptr, nullptr);
            ours.value = def != nullptr ? lilv_node_as_float (def) : 0.0f;
            lilv_node_free (def);
        }
        else if (lilv_port_is_a (plugin, port, atomPort.get()) && (in || out))
        {
            ours.kind = in ? Kind::atomIn : Kind::atomOut;
            size_t bytes = in ? atomInputBytes : atomOutputBytes;
            // The buffer is the larger of the caller's size and every resize-port:minimumSize the
            // port announces; announcedAtomSize keeps the largest announced size over all atom
            // ports.
            if (LilvNodes* sizes = lilv_port_get_value (plugin, port, minimumSize.get()))
            {
                LILV_FOREACH (nodes, i, sizes)
                {
                    const auto announced = (size_t) lilv_node_as_int (lilv_nodes_get (sizes, i));
                    announcedAtomSize = std::max (announcedAtomSize, announced);
                    bytes = std::max (bytes, announced);
                }
                lilv_nodes_free (sizes);
            }
            // Storage is counted in eight-byte units and the byte count is rounded up: 1000 bytes
            // gives 125 units, and 1001 gives 126, which is 1008 bytes.
            ours.atoms.assign ((bytes + 7) / 8, 0);
            // The largest atom buffer in either direction becomes the sequenceSize option.
            largestAtomBuffer = std::max (largestAtomBuffer, bytes);

            // In each direction the first atom port becomes the main one, unless a later port
            // carries the lv2:control designation and takes over; with atom inputs 2 and 5 and
            // only 5 designated, atomIn ends as 5.
            int& main = in ? atomIn : atomOut;
            LilvNodes* designations = lilv_port_get_value (plugin, port, node (LV2_CORE__designation).get());
            const bool isControl = designations != nullptr && lilv_nodes_contains (designations, controlDesignation.get());
            lilv_nodes_free (designations);
            if (main < 0 || isControl)
                main = (int) p;
        }
        else if (lilv_port_has_property (plugin, port, optional.get()))
        {
            // Optional ports of any other kind stay unconnected with null data; a required port of
            // an unknown kind stops construction with its symbol.
            ours.kind = Kind::unconnected;
        }
        else
        {
            throw std::runtime_error ("cannot connect port " + ours.symbol);
        }
    }

    // Features and options.
    blockLengths[0] = 1;
    // The minimum block length is 1, and the maximum and nominal lengths are both maxBlock. The
    // options store the addresses of these members, not copies, so the plug-in reads the values
    // from the instance itself.
    blockLengths[1] = (int32_t) maxBlock;
    sequenceSize = (int32_t) largestAtomBuffer;
    sampleRateOption = (float) rate;
    const LV2_URID atomInt = urid.map (LV2_ATOM__Int), atomFloat = urid.map (LV2_ATOM__Float);
    // Every option is instance-scoped with subject 0; its key is the mapped URI and its value
    // points at storage the instance owns.
    const auto option = [&] (const char* key, const void* value, uint32_t size, LV2_URID type) {
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urid.map (key), size, type, value });
    };
    option (LV2_BUF_SIZE__minBlockLength, &blockLengths[0], sizeof (int32_t), atomInt);
    option (LV2_BUF_SIZE__maxBlockLength, &blockLengths[1], sizeof (int32_t), atomInt);
    option (LV2_BUF_SIZE__nominalBlockLength, &blockLengths[1], sizeof (int32_t), atomInt);
    option (LV2_BUF_SIZE__sequenceSize, &sequenceSize, sizeof (int32_t), atomInt);
    option (LV2_PARAMETERS__sampleRate, &sampleRateOption, sizeof (float), atomFloat);
    // The all-zero entry ends the options array, as the options interface requires.
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

    // featurePtrs is built from the finished features vector, and this null-terminated array is
    // passed again when state is saved and restored.
    features = { { LV2_URID__map, urid.mapFeature() },
                 { LV2_URID__unmap, urid.unmapFeature() },
                 { LV2_OPTIONS__options, options.data() },
                 { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
    for (const auto& f : features)
        featurePtrs.push_back (&f);
    featurePtrs.push_back (nullptr);

    instance = lilv_plugin_instantiate (plugin, rate, featurePtrs.data());
    if (instance == nullptr)
        throw std::runtime_error ("the plug-in failed to instantiate");

    // Ports are connected only after every buffer has its size; allowBlocksUpTo reconnects the
    // audio ports it resizes.
    for (uint32_t p = 0; p < numPorts; ++p)
    {
        auto& port = ports[p];
        void* data = nullptr;
        switch (port.kind)
        {
            case Kind::audioIn:
            case Kind::audioOut: data = buffers[p].data(); break;
            case Kind::controlIn:
            case Kind::controlOut: data = &port.value; break;
            case Kind::atomIn:
            case Kind::atomOut: data = port.atoms.data(); break;
            case Kind::unconnected: break;
        }
        lilv_instance_connect_port (instance, p, data);
    }

    // Opens the first block's input sequence so events can be queued right away.
    beginSequence();
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        // An active instance is deactivated before it is freed.
        if (active)
            lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void Instance::activate()
{
    // activate and deactivate are idempotent: the active flag keeps the plug-in from getting two
    // activations or two deactivations in a row.
    if (! active)
        lilv_instance_activate (instance);
    active = true;
}

void Instance::deactivate()
{
    if (active)
        lilv_instance_deactivate (instance);
    active = false;
}

//==============================================================================
void Instance::beginSequence()
{
    // Atom inputs other than the main one always carry an empty sequence.
    for (size_t p = 0; p < ports.size(); ++p)
    {
        // Non-main atom inputs are reset to an empty frame-timed sequence: the atom size covers
        // only the body header (unit and pad), so the plug-in sees no events.
        if (ports[p].kind != Kind::atomIn || (int) p == atomIn)
            continue;
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (ports[p].atoms.data());
        seq->atom.type = u.atomSequence;
        seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
    }

    // lastFrame and hasEvents restart for each block, so frame order is enforced only within one
    // block.
    lastFrame = 0;
    hasEvents = false;
    if (atomIn < 0)
        return;

    auto& atoms = ports[(size_t) atomIn].atoms;
    // The forge writes into the main input's whole buffer, whose capacity is given in bytes.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (atoms.data()), atoms.size() * 8);
    // The sequence header stays open in sequenceFrame, so each later event grows its size until
    // run pops it.
    check (lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0), "sequence header");
}

void Instance::check (LV2_Atom_Forge_Ref ref, const char* what)
{
    // Forge calls return 0 when the buffer has no room left; this turns that into an exception
    // that names what was being written.
    if (ref == 0)
        throw std::logic_error (std::string ("input sequence full at ") + what);
}

void Instance::beginEvent (uint32_t frame, const char* what)
{
    if (atomIn < 0)
        throw std::logic_error ("the plug-in has no atom input");
    // Frames must not decrease within a block, but equal frames are allowed: 10 then 10 is fine,
    // while 10 then 9 throws.
    if (hasEvents && frame < lastFrame)
        throw std::logic_error (std::string ("event out of order: ") + what);
    lastFrame = frame;
    hasEvents = true;
    // Writes the event's timestamp; the caller then writes exactly one atom as the event body.
    check (lv2_atom_forge_frame_time (&forge, frame), what);
}

void Instance::midi (uint32_t frame, std::initializer_list<uint8_t> bytes)
{
    beginEvent (frame, "MIDI");
    // The event body is an atom header of type midi:MidiEvent whose size is the byte count,
    // followed by the raw bytes.
    check (lv2_atom_forge_atom (&forge, (uint32_t) bytes.size(), u.midiEvent), "MIDI");
    check (lv2_atom_forge_write (&forge, bytes.begin(), (uint32_t) bytes.size()), "MIDI");
}

void Instance::noteOn (uint32_t frame, int channel, int note, int velocity)
{
    // Channel, note and velocity are masked into range rather than checked: channel 17 becomes 1
    // (status 0x91) and note 130 becomes 2.
    midi (frame, { (uint8_t) (0x90 | (channel & 15)), (uint8_t) (note & 127), (uint8_t) (velocity & 127) });
}

void Instance::noteOff (uint32_t frame, int channel, int note)
{
    // Note-off always sends velocity 0.
    midi (frame, { (uint8_t) (0x80 | (channel & 15)), (uint8_t) (note & 127), 0 });
}

void Instance::position (uint32_t frame, const TimePosition& pos)
{
    beginEvent (frame, "time:Position");
    LV2_Atom_Forge_Frame object;
    // The object's size grows with each key/value pair until the pop below closes it.
    check (lv2_atom_forge_object (&forge, &object, 0, u.timePosition), "time:Position");

    const auto key = [&] (LV2_URID k) { check (lv2_atom_forge_key (&forge, k), "time:Position"); };
    // Only the fields the TimePosition holds are written, each with the atom type its key expects:
    // frame and bar as long, beat as double, beatUnit as int, and the rest as float.
    if (pos.frame) { key (u.timeFrame); check (lv2_atom_forge_long (&forge, *pos.frame), "time:frame"); }
    if (pos.speed) { key (u.timeSpeed); check (lv2_atom_forge_float (&forge, *pos.speed), "time:speed"); }
    if (pos.bar) { key (u.timeBar); check (lv2_atom_forge_long (&forge, *pos.bar), "time:bar"); }
    if (pos.barBeat) { key (u.timeBarBeat); check (lv2_atom_forge_float (&forge, *pos.barBeat), "time:barBeat"); }
    if (pos.beat) { key (u.timeBeat); check (lv2_atom_forge_double (&forge, *pos.beat), "time:beat"); }
    if (pos.beatUnit) { key (u.timeBeatUnit); check (lv2_atom_forge_int (&forge, *pos.beatUnit), "time:beatUnit"); }
    if (pos.beatsPerBar) { key (u.timeBeatsPerBar); check (lv2_atom_forge_float (&forge, *pos.beatsPerBar), "time:beatsPerBar"); }
    if (pos.beatsPerMinute) { key (u.timeBeatsPerMinute); check (lv2_atom_forge_float (&forge, *pos.beatsPerMinute), "time:beatsPerMinute"); }

    lv2_atom_forge_pop (&forge, &object);
}

void Instance::patchSet (uint32_t frame, const std::string& propertyUri, float value)
{
    beginEvent (frame, "patch:Set");
    LV2_Atom_Forge_Frame object;
    check (lv2_atom_forge_object (&forge, &object, 0, u.patchSet), "patch:Set");
    check (lv2_atom_forge_key (&forge, u.patchProperty), "patch:Set");
    // The property URI is mapped on every call, so an unknown URI gets a new ID in the shared map.
    check (lv2_atom_forge_urid (&forge, urid.map (propertyUri.c_str())), "patch:Set");
    check (lv2_atom_forge_key (&forge, u.patchValue), "patch:Set");
    check (lv2_atom_forge_float (&forge, value), "patch:Set");
    lv2_atom_forge_pop (&forge, &object);
}

//==============================================================================
void Instance::run (uint32_t numSamples)
{
    // Runs without the enter and leave hooks.
    run (numSamples, nullptr, nullptr);
}

void Instance::allowBlocksUpTo (uint32_t frames)
{
    // Block capacity only grows: with maxBlock 512, a request for 256 keeps 512.
    longestBlock = std::max (longestBlock, frames);
    for (auto p : audioIns)
        buffers[p].resize (longestBlock, 0.0f);
    for (auto p : audioOuts)
        buffers[p].resize (longestBlock, 0.0f);
    // Resizing can move a buffer's storage, so every audio port is reconnected to its current
    // data.
    for (auto p : audioIns)
        lilv_instance_connect_port (instance, p, buffers[p].data());
    for (auto p : audioOuts)
        lilv_instance_connect_port (instance, p, buffers[p].data());
}

void Instance::run (uint32_t numSamples, void (*enter)(), void (*leave)())
{
    // Blocks up to longestBlock are accepted, and allowBlocksUpTo can raise that above the
    // maxBlock given at construction.
    if (numSamples > longestBlock)
        throw std::logic_error ("block longer than the announced maximum");
    // Every queued event must fall inside the block: with 64 samples, the last event frame can be
    // at most 63.
    if (hasEvents && lastFrame >= numSamples)
        throw std::logic_error ("event beyond the end of the block");

    // Popping closes the input sequence and fixes its size to the events written since
    // beginSequence.
    if (atomIn >= 0)
        lv2_atom_forge_pop (&forge, &sequenceFrame);

    for (auto& port : ports)
    {
        if (port.kind != Kind::atomOut)
            continue;
        // Each atom output is primed as a Chunk whose size is its capacity minus the atom header,
        // which tells the plug-in how many bytes it may write; an 8192-byte buffer gets size 8184.
        auto* atom = reinterpret_cast<LV2_Atom*> (port.atoms.data());
        atom->type = u.atomChunk;
        atom->size = (uint32_t) (port.atoms.size() * 8 - sizeof (LV2_Atom));
    }

    // lilv_instance_run is an inline call through the descriptor: the plug-in's
    // run and nothing else.
    if (enter != nullptr)
        enter();
    lilv_instance_run (instance, numSamples);
    if (leave != nullptr)
        leave();
    // The input is reopened right after the run, which discards this block's events and lets the
    // next block's events be queued at once.
    beginSequence();
}

float* Instance::control (const std::string& symbol)
{
    // The first control port with that symbol matches, whether input or output. A value written
    // through the pointer takes effect at the next run, and output values are current after a run.
    // Unknown symbols and non-control ports give null.
    for (auto& port : ports)
        if ((port.kind == Kind::controlIn || port.kind == Kind::controlOut) && port.symbol == symbol)
            return &port.value;
    return nullptr;
}

const LV2_Atom_Sequence* Instance::atomOutput() const
{
    // The buffer holds whatever the plug-in wrote in the last run; before any run it holds the
    // zeros from construction.
    return atomOut < 0 ? nullptr : reinterpret_cast<const LV2_Atom_Sequence*> (ports[(size_t) atomOut].atoms.data());
}

size_t Instance::atomBufferSize (bool input) const
{
    const int p = input ? atomIn : atomOut;
    // Gives the size in bytes of the main atom buffer for that direction, or 0 when there is none.
    return p < 0 ? 0 : ports[(size_t) p].atoms.size() * 8;
}

std::vector<OutputEvent> Instance::outputEvents() const
{
    std::vector<OutputEvent> events;
    if (atomOut < 0)
        return events;

    const auto& buffer = ports[(size_t) atomOut].atoms;
    const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*> (buffer.data());
    const size_t capacity = buffer.size() * 8;
    // The claimed size is checked against the buffer before any event is read, so an overstated
    // output throws instead of being read past the end.
    if (sizeof (LV2_Atom) + seq->atom.size > capacity)
        throw std::runtime_error ("the output sequence claims more than its buffer holds");
    if (seq->atom.type != u.atomSequence)
        throw std::runtime_error ("the output is no sequence");

    // Events start after the sequence body header (unit and pad) and run to the end that atom.size
    // claims.
    const auto* body = reinterpret_cast<const uint8_t*> (&seq->body);
    const auto* end = body + seq->atom.size;
    const uint32_t patchSet = u.patchSet, property = u.patchProperty, value = u.patchValue;
    const LV2_URID atomUrid = urid.map (LV2_ATOM__URID), atomFloat = urid.map (LV2_ATOM__Float),
                   atomObject = urid.map (LV2_ATOM__Object);

    for (const auto* p = body + sizeof (LV2_Atom_Sequence_Body); p < end;)
    {
        const auto* ev = reinterpret_cast<const LV2_Atom_Event*> (p);
        // Both the event header and its body must fit before the event is read.
        if (p + sizeof (LV2_Atom_Event) > end || p + sizeof (LV2_Atom_Event) + ev->body.size > end)
            throw std::runtime_error ("an output event overruns the sequence");

        OutputEvent out;
        out.frame = ev->time.frames;
        const char* type = urid.unmap (ev->body.type);
        // URIDs the map cannot resolve give an empty type.
        out.type = type != nullptr ? type : "";
        // Objects report their object type rather than atom:Object. patch:Set objects also yield
        // the property (a URID) and the value (a float), each only when it has that type.
        if (ev->body.type == atomObject)
        {
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*> (&ev->body);
            const char* otype = urid.unmap (obj->body.otype);
            out.type = otype != nullptr ? otype : "";
            if (obj->body.otype == patchSet)
            {
                LV2_ATOM_OBJECT_FOREACH (obj, prop)
                {
                    if (prop->key == property && prop->value.type == atomUrid)
                        if (const char* uri = urid.unmap (reinterpret_cast<const LV2_Atom_URID*> (&prop->value)->body))
                            out.property = uri;
                    if (prop->key == value && prop->value.type == atomFloat)
                        out.value = reinterpret_cast<const LV2_Atom_Float*> (&prop->value)->body;
                }
            }
        }
        events.push_back (out);
        // Events are padded to eight bytes: a three-byte MIDI event takes 16 + 3 = 19 bytes and is
        // padded to 24.
        p += lv2_atom_pad_size (sizeof (LV2_Atom_Event) + ev->body.size);
    }
    return events;
}

const void* Instance::extensionData (const char* uri) const
{
    // Passes the query straight to the plug-in and returns whatever it gives for that URI.
    return lilv_instance_get_extension_data (instance, uri);
}

} // namespace lv2host
