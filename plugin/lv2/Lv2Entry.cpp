// The library's LV2 entry point: JUCE's plug-in descriptor (compiled under the
// name juce_lv2_descriptor) with a guarded state restore.
//
// JUCE keeps the state as text: the blob's byte count, a dot, then the bytes
// six bits to a character. On restore it allocates whatever byte count the
// text starts with, before looking at the rest: a negative count throws
// std::bad_alloc out of the host's restore call (a C host dies of it), a huge
// one reserves gigabytes. Hosts hand back whatever their project files hold,
// so the text is checked to be one JUCE could have written before JUCE sees
// it; anything else counts as a missing state and changes nothing. No
// exception leaves the state calls either way.

#undef lv2_descriptor

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);

namespace
{

const LV2_Descriptor& juceDescriptor()
{
    return *juce_lv2_descriptor (0);
}

const LV2_State_Interface& juceState()
{
    return *static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
}

// The URIDs the check needs, mapped per instance at instantiation (restore
// gets no map of its own).
struct StateUrids
{
    LV2_URID stateText = 0, atomString = 0;
};

std::mutex& registryLock()
{
    static std::mutex m;
    return m;
}

std::map<LV2_Handle, StateUrids>& registry()
{
    static std::map<LV2_Handle, StateUrids> r;
    return r;
}

// Digits, a dot, then exactly the characters the byte count needs.
bool wellFormedStateText (const char* text, size_t size)
{
    while (size > 0 && text[size - 1] == '\0') // the stored size counts the terminator
        --size;
    size_t i = 0;
    uint64_t count = 0;
    for (; i < size && i < 10 && text[i] >= '0' && text[i] <= '9'; ++i)
        count = count * 10 + (uint64_t) (text[i] - '0');
    if (i == 0 || i >= size || text[i] != '.' || count > INT32_MAX)
        return false;
    return size - i - 1 == (count * 8 + 5) / 6;
}

struct Retrieval
{
    LV2_State_Retrieve_Function retrieve;
    LV2_State_Handle handle;
    StateUrids urids;
};

const void* checkedRetrieve (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& r = *static_cast<const Retrieval*> (h);
    const void* value = r.retrieve (r.handle, key, size, type, flags);
    if (value != nullptr && key == r.urids.stateText && *type == r.urids.atomString
        && ! wellFormedStateText (static_cast<const char*> (value), *size))
        return nullptr;
    return value;
}

LV2_State_Status save (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t flags,
                       const LV2_Feature* const* features)
{
    try
    {
        return juceState().save (instance, store, handle, flags, features);
    }
    catch (...)
    {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status restore (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                          uint32_t flags, const LV2_Feature* const* features)
{
    Retrieval r { retrieve, handle, {} };
    {
        const std::lock_guard<std::mutex> lock (registryLock());
        const auto it = registry().find (instance);
        if (it == registry().end())
            return LV2_STATE_ERR_UNKNOWN;
        r.urids = it->second;
    }
    try
    {
        return juceState().restore (instance, checkedRetrieve, &r, flags, features);
    }
    catch (...)
    {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

const LV2_State_Interface guardedState { save, restore };

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle, const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*> ((*f)->data);
    if (map == nullptr)
        return nullptr;

    const auto& juce = juceDescriptor();
    LV2_Handle instance = juce.instantiate (&juce, rate, bundle, features);
    if (instance != nullptr)
    {
        const auto key = std::string (juce.URI) + ":StateString";
        const StateUrids urids { map->map (map->handle, key.c_str()), map->map (map->handle, LV2_ATOM__String) };
        const std::lock_guard<std::mutex> lock (registryLock());
        registry()[instance] = urids;
    }
    return instance;
}

void cleanup (LV2_Handle instance)
{
    {
        const std::lock_guard<std::mutex> lock (registryLock());
        registry().erase (instance);
    }
    juceDescriptor().cleanup (instance);
}

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &guardedState;
    return juceDescriptor().extension_data (uri);
}

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || juce_lv2_descriptor (0) == nullptr)
        return nullptr;
    static const LV2_Descriptor guarded = [] {
        LV2_Descriptor d = juceDescriptor();
        d.instantiate = instantiate;
        d.cleanup = cleanup;
        d.extension_data = extensionData;
        return d;
    }();
    return &guarded;
}
