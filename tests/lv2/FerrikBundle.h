#pragma once

// The bundle under test and the world that holds it, shared by every test of
// this binary. The bundle is the one this build makes, unless the environment
// names another (FERRIK_LV2_BUNDLE, e.g. an installed copy).

#include "LilvHost.h"

#include <cstdlib>
#include <string>

namespace ferrik
{

inline const std::string pluginUri = "https://ostvind.se/plugins/ferrik";

// JUCE names each parameter <plug-in URI>:<parameter ID>.
inline std::string parameterUri (const std::string& id)
{
    return pluginUri + ":" + id;
}

// The key under which the plug-in keeps its state blob (as text) in a host's state.
inline const std::string stateKeyUri = pluginUri + ":StateString";

inline std::string bundleDir()
{
    if (const char* env = std::getenv ("FERRIK_LV2_BUNDLE"); env != nullptr && *env != 0)
        return env;
#ifdef FERRIK_LV2_BUNDLE_DIR
    return FERRIK_LV2_BUNDLE_DIR;
#else
    return {};
#endif
}

// Throws, failing the calling test, when the bundle directory is missing.
inline lv2host::World& world()
{
    static lv2host::World w (bundleDir());
    return w;
}

inline const LilvPlugin* plugin()
{
    return world().plugin (pluginUri);
}

} // namespace ferrik
