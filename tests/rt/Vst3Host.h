#pragma once

// A minimal VST3 host on the SDK's interfaces alone, enough to drive a built
// module's audio processor as a host does: the module loaded by its entry
// points, the component and its edit controller made from the factory and
// connected, the buses set up, and blocks processed with MIDI notes, parameter
// automation and a full transport. Everything a block needs is held in storage
// sized at construction, so the host itself does nothing the probe would count
// while the plug-in processes.

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <functional>
#include <string>
#include <vector>

namespace vst3host
{

using namespace Steinberg;

// The block's events, read by the plug-in through IEventList.
class EventList : public Vst::IEventList
{
public:
    explicit EventList (size_t capacity) { events.reserve (capacity); }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override;
    tresult PLUGIN_API addEvent (Vst::Event& e) override;

    void clear() { events.clear(); }

private:
    std::vector<Vst::Event> events;
};

// One parameter's automation points within the block.
class ParamQueue : public Vst::IParamValueQueue
{
public:
    ParamQueue() { points.reserve (64); }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override;

    Vst::ParamID id = 0;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

class ParamChanges : public Vst::IParameterChanges
{
public:
    explicit ParamChanges (size_t capacity) : queues (capacity) {}

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return (int32) used; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override;

    void clear();

private:
    std::vector<ParamQueue> queues;
    size_t used = 0;
};

struct Parameter
{
    Vst::ParamID id;
    std::string title;
    int32 stepCount;
    int32 flags;
};

class Instance
{
public:
    // Loads <bundle>/Contents/x86_64-linux/<name>.so; throws when anything fails.
    Instance (const std::string& bundle, double sampleRate, int32 maxBlock);
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    const std::vector<Parameter>& parameters() const { return params; }

    // Queued for the next run.
    void noteOn (int32 offset, int16 channel, int16 pitch, float velocity);
    void noteOff (int32 offset, int16 channel, int16 pitch);
    void automate (Vst::ParamID id, int32 offset, double normalised);
    // The transport every run reports until changed.
    Vst::ProcessContext& context() { return processContext; }

    // Processes one block; `before` and `after` are called right around the
    // plug-in's process call. Clears the queued events.
    tresult run (int32 frames, const std::function<void()>& before = {}, const std::function<void()>& after = {});

    const float* output (int channel) const { return outputs[(size_t) channel].data(); }

private:
    void connect (bool shouldConnect);

    void* library = nullptr;
    bool (*moduleExit)() = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    std::vector<Parameter> params;

    EventList events { 16384 };
    ParamChanges changes { 256 };
    Vst::ProcessContext processContext {};
    std::vector<std::vector<float>> outputs;
    std::vector<float*> channelPointers;
    Vst::AudioBusBuffers outputBus {};
    int32 maxFrames;
};

} // namespace vst3host
