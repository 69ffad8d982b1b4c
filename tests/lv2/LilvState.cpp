// Saving and restoring an instance's state through lilv, as hosts do for
// projects and presets, and the Turtle a host stores it as.

#include "LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace lv2host
{

// lilv asks for the value of every input port; only control ports have one.
const void* Instance::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    // Connects an instance's control inputs and state interface to lilv. Saving snapshots the
    // control input values and the plug-in's properties into a State, and restoring writes them
    // back through the port callback. The world turns a State into Turtle text and back.
    // stateProperty bypasses lilv and calls the plug-in's own save to fetch one raw property. The
    // port callbacks receive the Instance as their opaque user pointer.
    auto& inst = *static_cast<Instance*> (self);
    for (auto& port : inst.ports)
        if (port.kind == Kind::controlIn && port.symbol == symbol)
        {
            *size = sizeof (float);
            *type = inst.urid.map (LV2_ATOM__Float);
            return &port.value;
        }
    *size = 0;
    *type = 0;
    // Non-control ports report size and type 0, meaning no value.
    return nullptr;
}

void Instance::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& inst = *static_cast<Instance*> (self);
    float v = 0.0f;
    // Stored float, double and int values are accepted and converted to float, so an int 3 becomes
    // 3.0f; any other type or a mismatched size leaves the ports unchanged.
    if (type == inst.urid.map (LV2_ATOM__Float) && size == sizeof (float))
        std::memcpy (&v, value, sizeof v);
    else if (type == inst.urid.map (LV2_ATOM__Double) && size == sizeof (double))
    {
        double d = 0.0;
        std::memcpy (&d, value, sizeof d);
        v = (float) d;
    }
    else if (type == inst.urid.map (LV2_ATOM__Int) && size == sizeof (int32_t))
    {
        int32_t i = 0;
        std::memcpy (&i, value, sizeof i);
        v = (float) i;
    }
    else
        return;

    // Every control input with that symbol gets the value.
    for (auto& port : inst.ports)
        if (port.kind == Kind::controlIn && port.symbol == symbol)
            port.value = v;
}

State Instance::saveState()
{
    // No directories are given, and only portable plain-old-data properties are requested; passing
    // this lets portValue reach the ports.
    State state (lilv_state_new_from_instance (lilvPlugin, instance, urid.mapFeature(), nullptr, nullptr, nullptr,
                                               nullptr, &Instance::portValue, this,
                                               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featurePtrs.data()));
    if (state == nullptr)
        throw std::runtime_error ("lilv could not save the state");
    return state;
}

void Instance::restoreState (const LilvState* state)
{
    // The flags are 0, and control values come back through setPortValue.
    lilv_state_restore (state, instance, &Instance::setPortValue, this, 0, featurePtrs.data());
}

std::optional<std::string> Instance::stateProperty (const std::string& keyUri)
{
    const auto* iface = static_cast<const LV2_State_Interface*> (extensionData (LV2_STATE__interface));
    if (iface == nullptr || iface->save == nullptr)
        return std::nullopt;

    struct Wanted
    {
        LV2_URID key;
        std::optional<std::string> value;
    } wanted { urid.map (keyUri.c_str()), std::nullopt };

    // The lambda captures nothing, so it converts to the plain function pointer that save expects.
    // Only the wanted key is kept, as raw bytes whatever its type, and a later store of the same
    // key replaces an earlier one.
    const auto store = [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) {
        auto& w = *static_cast<Wanted*> (h);
        if (key == w.key)
            w.value = std::string (static_cast<const char*> (value), size);
        return LV2_STATE_SUCCESS;
    };
    iface->save (lilv_instance_get_handle (instance), store, &wanted, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                 featurePtrs.data());
    // Empty when the plug-in stores nothing under that key.
    return wanted.value;
}

//==============================================================================
std::string World::stateToString (const LilvState* state) const
{
    // Any URI will do as the state's name; hosts use the preset's or project's.
    char* text = lilv_state_to_string (world, map.mapFeature(), map.unmapFeature(), state,
                                       "urn:ferrik-test:state", nullptr);
    if (text == nullptr)
        throw std::runtime_error ("lilv could not write the state");
    // lilv allocates the text, so it is copied and then released with lilv_free.
    std::string s (text);
    lilv_free (text);
    return s;
}

State World::stateFromString (const std::string& turtle) const
{
    // The result is not checked here; it wraps whatever lilv returns, even for text it cannot
    // parse.
    return State (lilv_state_new_from_string (world, map.mapFeature(), turtle.c_str()));
}

} // namespace lv2host
