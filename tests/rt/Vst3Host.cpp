/*
 * Hosts one VST3 module for tests: the constructor loads the shared library, makes the audio
 * component, its processor and optional controller from the factory, sets up one stereo output and
 * an event input, and starts processing. noteOn, noteOff and automate fill EventList and
 * ParamChanges, whose storage is fixed at construction: when full they refuse the input rather
 * than grow. run hands those lists and the preallocated output buffers to the processor, calls the
 * caller's hooks right around process, then empties the lists for the next block. The destructor
 * undoes construction in reverse order.
 */
#include "Vst3Host.h"

#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace vst3host
{

tresult EventList::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0 || index >= (int32) events.size())
        return kInvalidArgument;
    e = events[(size_t) index];
    return kResultOk;
}

tresult EventList::addEvent (Vst::Event& e)
{
    // Refusing at capacity keeps push_back from reallocating, so adding an event never allocates;
    // past the reserve, 16384 in Instance, events are dropped with kOutOfMemory.
    if (events.size() == events.capacity())
        return kOutOfMemory;
    events.push_back (e);
    return kResultOk;
}

tresult ParamQueue::getPoint (int32 index, int32& offset, Vst::ParamValue& value)
{
    if (index < 0 || index >= (int32) points.size())
        return kInvalidArgument;
    offset = points[(size_t) index].first;
    value = points[(size_t) index].second;
    return kResultOk;
}

tresult ParamQueue::addPoint (int32 offset, Vst::ParamValue value, int32& index)
{
    // As with events, a queue's 64 reserved points are all it takes; the rest are refused so no
    // point allocates.
    if (points.size() == points.capacity())
        return kOutOfMemory;
    index = (int32) points.size();
    points.emplace_back (offset, value);
    return kResultOk;
}

Vst::IParamValueQueue* ParamChanges::getParameterData (int32 index)
{
    // Only the first `used` queues belong to this block; the rest are spare slots kept from
    // earlier blocks.
    return index >= 0 && (size_t) index < used ? &queues[(size_t) index] : nullptr;
}

Vst::IParamValueQueue* ParamChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // A parameter automated twice in one block gets its existing queue back, so its points stay in
    // one queue.
    for (size_t i = 0; i < used; ++i)
        if (queues[i].id == id)
        {
            index = (int32) i;
            return &queues[i];
        }
    // Every queue was constructed up front (256 in Instance), so a new id past them yields null
    // and automate drops the point.
    if (used == queues.size())
        return nullptr;
    index = (int32) used;
    queues[used].id = id;
    return &queues[used++];
}

void ParamChanges::clear()
{
    // Clearing keeps each vector's capacity; a reused slot gets its id rewritten by
    // addParameterData.
    for (size_t i = 0; i < used; ++i)
        queues[i].points.clear();
    used = 0;
}

namespace
{

// Encodes each 16-bit unit on its own, stopping at a zero or 128 units; for example 0xE9 gives
// 0xC3 (0xc0 | 3) and 0xA9 (0x80 | 0x29).
std::string utf8 (const Vst::String128 text)
{
    std::string s;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
    {
        const auto c = (uint32_t) (uint16_t) text[i];
        if (c < 0x80)
            s += (char) c;
        else if (c < 0x800)
            s += { (char) (0xc0 | (c >> 6)), (char) (0x80 | (c & 0x3f)) };
        else
            s += { (char) (0xe0 | (c >> 12)), (char) (0x80 | ((c >> 6) & 0x3f)), (char) (0x80 | (c & 0x3f)) };
    }
    return s;
}

template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;
    // Null for a null object or a refusal; the reference queryInterface adds is the caller's to
    // release, as connect and the destructor do.
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

} // namespace

Instance::Instance (const std::string& bundle, double sampleRate, int32 maxBlock) : maxFrames (maxBlock)
{
    // For "/x/Synth.vst3" the library is "/x/Synth.vst3/Contents/x86_64-linux/Synth.so".
    const auto path = std::filesystem::weakly_canonical (bundle);
    const auto so = path / "Contents" / "x86_64-linux" / (path.stem().string() + ".so");
    library = dlopen (so.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw std::runtime_error (std::string ("cannot load ") + so.string() + ": " + dlerror());
    auto entry = (bool (*) (void*)) dlsym (library, "ModuleEntry");
    moduleExit = (bool (*)()) dlsym (library, "ModuleExit");
    auto getFactory = (IPluginFactory* (*)()) dlsym (library, "GetPluginFactory");
    // ModuleEntry gets the library handle; its returning false is treated like a missing entry
    // point.
    if (entry == nullptr || moduleExit == nullptr || getFactory == nullptr || ! entry (library))
        throw std::runtime_error (so.string() + ": no usable VST3 entry points");
    factory = getFactory();
    if (factory == nullptr)
        throw std::runtime_error ("no factory");

    TUID componentId {}, controllerId {};
    bool found = false;
    // With several audio-effect classes the last one listed is used.
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        factory->getClassInfo (i, &info);
        if (std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (componentId, info.cid, sizeof (TUID));
            found = true;
        }
    }
    if (! found || factory->createInstance (componentId, Vst::IComponent::iid, (void**) &component) != kResultOk)
        throw std::runtime_error ("no audio component");
    component->initialize (nullptr);
    processor = query<Vst::IAudioProcessor> (component);
    if (processor == nullptr)
        throw std::runtime_error ("the component has no audio processor");

    // The controller is optional: without it the parameter list stays empty and nothing is
    // connected.
    if (component->getControllerClassId (controllerId) == kResultOk
        && factory->createInstance (controllerId, Vst::IEditController::iid, (void**) &controller) == kResultOk)
    {
        controller->initialize (nullptr);
        connect (true);
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            params.push_back ({ info.id, utf8 (info.title), info.stepCount, info.flags });
        }
    }

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    // No input buses and one stereo output; activating the event input bus is what lets the queued
    // notes reach the plug-in.
    processor->setBusArrangements (nullptr, 0, &stereo, 1);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
    if (processor->setupProcessing (setup) != kResultOk)
        throw std::runtime_error ("setupProcessing refused");
    component->setActive (true);
    processor->setProcessing (true);

    // Sized once to maxBlock; run rejects longer blocks so process never writes past them.
    outputs.assign (2, std::vector<float> ((size_t) maxBlock));
    for (auto& o : outputs)
        channelPointers.push_back (o.data());
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = channelPointers.data();
    processContext.sampleRate = sampleRate;
}

Instance::~Instance()
{
    // Processing stops and the component deactivates before anything is terminated; the processor
    // released here is the reference query took.
    if (processor != nullptr)
    {
        processor->setProcessing (false);
        component->setActive (false);
        processor->release();
    }
    if (controller != nullptr)
    {
        connect (false);
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
    if (factory != nullptr)
        factory->release();
    // ModuleExit balances the ModuleEntry call, and must run before dlclose unmaps its code.
    if (moduleExit != nullptr)
        moduleExit();
    if (library != nullptr)
        dlclose (library);
}

// Component and controller talk through each other's connection point, as in
// every host that keeps them apart.
void Instance::connect (bool shouldConnect)
{
    auto* componentPoint = query<Vst::IConnectionPoint> (component);
    auto* controllerPoint = query<Vst::IConnectionPoint> (controller);
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        if (shouldConnect)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
        else
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
    }
    // Both query references are released whether or not the pair could be connected.
    for (auto* point : { componentPoint, controllerPoint })
        if (point != nullptr)
            point->release();
}

void Instance::noteOn (int32 offset, int16 channel, int16 pitch, float velocity)
{
    Vst::Event e {};
    e.sampleOffset = offset;
    e.type = Vst::Event::kNoteOnEvent;
    // Tuning 0, length 0 and note id -1, so the note carries no id.
    e.noteOn = { channel, pitch, 0.0f, velocity, 0, -1 };
    events.addEvent (e);
}

void Instance::noteOff (int32 offset, int16 channel, int16 pitch)
{
    Vst::Event e {};
    e.sampleOffset = offset;
    e.type = Vst::Event::kNoteOffEvent;
    e.noteOff = { channel, pitch, 0.5f, -1, 0.0f };
    events.addEvent (e);
}

void Instance::automate (Vst::ParamID id, int32 offset, double normalised)
{
    int32 index = 0;
    // The same index variable first receives the queue's slot and is then overwritten with the
    // point's index; a point is lost when either list is full.
    if (auto* queue = changes.addParameterData (id, index))
        queue->addPoint (offset, normalised, index);
}

tresult Instance::run (int32 frames, const std::function<void()>& before, const std::function<void()>& after)
{
    if (frames > maxFrames)
        throw std::runtime_error ("block longer than set up");
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    data.numOutputs = 1;
    data.outputs = &outputBus;
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    data.processContext = &processContext;

    // Only process sits between the hooks, so a probe armed by them sees the plug-in's calls
    // alone; the clears after them keep their capacity.
    if (before)
        before();
    const auto result = processor->process (data);
    if (after)
        after();
    events.clear();
    changes.clear();
    return result;
}

} // namespace vst3host
