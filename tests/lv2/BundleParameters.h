#pragma once

// The parameters as the bundle describes them to hosts (patch:writable
// lv2:Parameter entries with their ranges and scale points: a choice has one
// per entry, a flag its Off and On).

#include "FerrikBundle.h"

#include <lv2/core/lv2.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ferrik
{

struct BundleParameter
{
    std::string id;  // the parameter ID, without the plug-in URI
    std::string uri; // the patch:Set property
    float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
    bool toggled = false;       // a flag: scale points 0 and 1 only
    std::vector<float> choices; // scale point values of any other choice, ascending
};

inline std::vector<BundleParameter> bundleParameters()
{
    auto& w = world();
    const auto number = [&] (const LilvNode* subject, const char* predicate, float fallback) {
        const auto n = w.get (subject, predicate);
        return n != nullptr && lilv_node_is_float (n.get()) ? lilv_node_as_float (n.get())
             : n != nullptr && lilv_node_is_int (n.get())   ? (float) lilv_node_as_int (n.get())
                                                             : fallback;
    };

    // Asking the plug-in (not the world) makes lilv load its description first.
    std::vector<BundleParameter> params;
    const auto writable = w.uri (LV2_PATCH__writable);
    LilvNodes* nodes = lilv_plugin_get_value (plugin(), writable.get());
    LILV_FOREACH (nodes, i, nodes)
    {
        const LilvNode* node = lilv_nodes_get (nodes, i);
        BundleParameter p;
        p.uri = lilv_node_as_uri (node);
        p.id = p.uri.substr (pluginUri.size() + 1);
        p.minimum = number (node, LV2_CORE__minimum, 0.0f);
        p.maximum = number (node, LV2_CORE__maximum, 1.0f);
        p.defaultValue = number (node, LV2_CORE__default, p.minimum);
        for (const auto& point : w.findAll (node, LV2_CORE__scalePoint))
            p.choices.push_back (number (point.get(), "http://www.w3.org/1999/02/22-rdf-syntax-ns#value", 0.0f));
        std::sort (p.choices.begin(), p.choices.end());
        p.toggled = p.choices == std::vector<float> { 0.0f, 1.0f };
        if (p.toggled)
            p.choices.clear();
        params.push_back (p);
    }
    lilv_nodes_free (nodes);
    std::sort (params.begin(), params.end(), [] (const auto& x, const auto& y) { return x.id < y.id; });
    return params;
}

} // namespace ferrik
