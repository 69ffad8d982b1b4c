#pragma once

// A small LV2 host on lilv for the plug-in's tests: it loads one bundle, maps
// URIs, instantiates with the features an ordinary host offers, owns every port
// buffer and forges the input atom sequence (MIDI, time:Position, patch:Set)
// block by block.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lv2host
{

struct NodeFree
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};

// A lilv node owned by the caller.
using Node = std::unique_ptr<LilvNode, NodeFree>;

struct StateFree
{
    void operator() (LilvState* state) const { lilv_state_free (state); }
};

// A saved plug-in state owned by the caller.
using State = std::unique_ptr<LilvState, StateFree>;

// urid:map and urid:unmap. Ids start at 1 and stay valid, with their strings,
// for the map's lifetime; safe to call from any thread.
class UridMap
{
public:
    UridMap();
    UridMap (const UridMap&) = delete;
    UridMap& operator= (const UridMap&) = delete;

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID id) const;

    LV2_URID_Map* mapFeature() { return &mapData; }
    LV2_URID_Unmap* unmapFeature() { return &unmapData; }

private:
    mutable std::mutex mutex;
    std::unordered_map<std::string, LV2_URID> ids;
    std::deque<std::string> uris; // uris[id - 1]; a deque keeps the strings in place
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
};

// A lilv world that knows one bundle (plus the LV2 core bundle, lv2core, so that
// plug-in classes resolve as in a real host). Nothing else is scanned, so an
// installed copy of the same plug-in cannot stand in for the bundle under test.
// Like a real host it has one URID map, shared by every instance, so that a
// state saved from one instance means the same in another.
class World
{
public:
    explicit World (const std::string& bundleDir); // throws std::runtime_error if it is no directory
    ~World();
    World (const World&) = delete;
    World& operator= (const World&) = delete;

    LilvWorld* get() const { return world; }
    bool coreBundleLoaded() const { return coreLoaded; }

    const LilvPlugin* plugin (const std::string& uri) const; // nullptr when the bundle has no such plug-in

    Node uri (const std::string& uri) const;
    Node get (const LilvNode* subject, const char* predicateUri) const; // first object, or null
    std::vector<Node> findAll (const LilvNode* subject, const char* predicateUri) const;
    bool ask (const LilvNode* subject, const char* predicateUri, const char* objectUri) const;

    UridMap& urids() const { return map; }

    // A state as Turtle, the way a host writes it into a project, and back.
    // stateFromString returns null for text lilv cannot read as a state.
    std::string stateToString (const LilvState* state) const;
    State stateFromString (const std::string& turtle) const;

private:
    LilvWorld* world = nullptr;
    bool coreLoaded = false;
    mutable UridMap map;
};

// A time:Position object; absent fields are not written.
struct TimePosition
{
    std::optional<int64_t> frame;
    std::optional<float> speed;
    std::optional<int64_t> bar;
    std::optional<float> barBeat;
    std::optional<double> beat;
    std::optional<int32_t> beatUnit;
    std::optional<float> beatsPerBar;
    std::optional<float> beatsPerMinute;
};

// One event of the plug-in's atom output. For a patch:Set, property names the
// parameter and value is its plain value.
struct OutputEvent
{
    int64_t frame = 0;
    std::string type; // the event's atom type, or for an object its object type
    std::string property;
    float value = 0.0f;
};

// One running plug-in instance with every port connected to a buffer owned
// here. Atom ports get buffers of the size the plug-in announces
// (rsz:minimumSize) or the size asked for, whichever is larger. Events for the
// next run() are queued with midi(), position() and patchSet() in
// non-decreasing frame order; run() hands them over and starts
// an empty sequence for the following block. Misuse (events out of order or
// beyond the block, a block longer than the maximum, a full sequence buffer)
// throws std::logic_error.
class Instance
{
public:
    // Throws std::runtime_error when the plug-in needs a feature this host
    // lacks, fails to instantiate, or has a port this host cannot connect.
    Instance (const World& world, const LilvPlugin* plugin, double sampleRate, uint32_t maxBlockLength,
              size_t atomInputBytes = 65536, size_t atomOutputBytes = 65536);
    ~Instance(); // deactivates if active, then frees
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    // The feature URIs offered at instantiation.
    static const std::vector<std::string>& supportedFeatures();

    void activate();
    void deactivate();
    bool isActive() const { return active; }

    void midi (uint32_t frame, std::initializer_list<uint8_t> bytes);
    void noteOn (uint32_t frame, int channel, int note, int velocity);
    void noteOff (uint32_t frame, int channel, int note);
    void position (uint32_t frame, const TimePosition& pos);
    void patchSet (uint32_t frame, const std::string& propertyUri, float value);

    void run (uint32_t numSamples);
    // Lets run() take blocks up to `frames` long, beyond the maximum announced
    // to the plug-in, as the strictest validators do to a plug-in (its audio
    // buffers grow to match).
    void allowBlocksUpTo (uint32_t frames);
    // The same, with enter called right before the plug-in's run callback and
    // leave right after it: nothing of the host's runs between the two.
    void run (uint32_t numSamples, void (*enter)(), void (*leave)());

    uint32_t numAudioInputs() const { return (uint32_t) audioIns.size(); }
    uint32_t numAudioOutputs() const { return (uint32_t) audioOuts.size(); }
    float* audioInput (uint32_t i) { return buffers[audioIns.at (i)].data(); }
    const float* audioOutput (uint32_t i) const { return buffers[audioOuts.at (i)].data(); }

    float* control (const std::string& symbol); // nullptr when there is no such control port
    const LV2_Atom_Sequence* atomOutput() const; // the main atom output after run(), or nullptr
    // The main atom output's events after run(). Throws std::runtime_error when
    // the sequence is malformed (an event or the sequence overrunning its bounds).
    std::vector<OutputEvent> outputEvents() const;
    size_t minimumAtomSize() const { return announcedAtomSize; } // the largest rsz:minimumSize, 0 if none
    size_t atomBufferSize (bool input) const; // the main atom port's buffer, in bytes

    // State through lilv, as hosts save and load it: the plug-in's own
    // properties (its state interface) plus the input control port values.
    State saveState();
    void restoreState (const LilvState* state);
    // One property of the plug-in's state as the plug-in stores it, asked for
    // directly through its state interface: the raw bytes, or nothing.
    std::optional<std::string> stateProperty (const std::string& keyUri);

    const void* extensionData (const char* uri) const;
    UridMap& urids() { return urid; }
    double sampleRate() const { return rate; }
    uint32_t maxBlockLength() const { return maxBlock; }

private:
    enum class Kind { audioIn, audioOut, controlIn, controlOut, atomIn, atomOut, unconnected };

    struct Port
    {
        Kind kind;
        std::string symbol;
        float value = 0.0f;          // control ports
        std::vector<uint64_t> atoms; // atom ports; 64-bit words keep the sequence aligned
    };

    void beginSequence();
    void beginEvent (uint32_t frame, const char* what);
    void check (LV2_Atom_Forge_Ref ref, const char* what);

    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    const LilvPlugin* const lilvPlugin;
    UridMap& urid;
    const double rate;
    const uint32_t maxBlock;
    uint32_t longestBlock; // maxBlock unless allowBlocksUpTo says more
    int32_t blockLengths[2]; // min, max/nominal
    int32_t sequenceSize;
    size_t announcedAtomSize = 0;
    float sampleRateOption;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featurePtrs;

    std::vector<Port> ports;
    std::vector<std::vector<float>> buffers; // audio buffers, indexed by port index
    std::vector<uint32_t> audioIns, audioOuts;
    int atomIn = -1, atomOut = -1; // port indices of the main atom ports

    LV2_Atom_Forge forge;
    LV2_Atom_Forge_Frame sequenceFrame;
    uint32_t lastFrame = 0;
    bool hasEvents = false;

    struct Urids
    {
        LV2_URID atomChunk, atomSequence, midiEvent, timePosition, timeFrame, timeSpeed, timeBar, timeBarBeat, timeBeat,
            timeBeatUnit, timeBeatsPerBar, timeBeatsPerMinute, patchSet, patchProperty, patchValue;
    } u;

    LilvInstance* instance = nullptr;
    bool active = false;
};

} // namespace lv2host
