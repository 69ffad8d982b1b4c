// The host's URID map and its lilv world.

#include "LilvHost.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace lv2host
{

//==============================================================================
UridMap::UridMap()
{
    // Provides the URID map and unmap features given to plug-ins, and a world that loads the LV2
    // core bundle and one plug-in bundle, with helpers to look up plug-ins and query RDF
    // statements. The feature structs point back at the UridMap through their handle, so the C
    // callbacks forward to its methods.
    mapData.handle = this;
    mapData.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); };
    unmapData.handle = this;
    unmapData.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->unmap (id); };
}

LV2_URID UridMap::map (const char* uri)
{
    // map and unmap both take the lock, so concurrent calls see one consistent table.
    const std::lock_guard<std::mutex> lock (mutex);
    // IDs are assigned in order of first sight, starting at 1, so 0 never names a URI: mapping A,
    // then B, then A again yields 1, 2, 1.
    const auto [it, added] = ids.emplace (uri, (LV2_URID) uris.size() + 1);
    if (added)
        uris.emplace_back (uri);
    return it->second;
}

const char* UridMap::unmap (LV2_URID id) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    // IDs outside 1 to the count, including 0, unmap to null.
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

//==============================================================================
namespace
{
// Where the LV2 core bundles live: LV2_PATH first, then the usual system directories.
std::vector<std::filesystem::path> lv2Dirs()
{
    std::vector<std::filesystem::path> dirs;
    if (const char* env = std::getenv ("LV2_PATH"))
    {
        std::string s (env);
        for (size_t start = 0; start <= s.size();)
        {
            // Splits on ':', with npos clamped to the string's end; empty pieces are skipped, so
            // "a::b:" yields a and b.
            const auto end = std::min (s.find (':', start), s.size());
            if (end > start)
                dirs.emplace_back (s.substr (start, end - start));
            start = end + 1;
        }
    }
    // The fixed system directories are always appended after the LV2_PATH entries.
    for (const char* d : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib/x86_64-linux-gnu/lv2" })
        dirs.emplace_back (d);
    return dirs;
}

Node bundleUri (LilvWorld* world, const std::filesystem::path& dir)
{
    auto path = dir.string();
    // A trailing slash is added because lilv bundle URIs name directories and must end in one.
    if (path.empty() || path.back() != '/')
        path += '/';
    return Node (lilv_new_file_uri (world, nullptr, path.c_str()));
}
} // namespace

World::World (const std::string& bundleDir)
{
    std::error_code ec;
    const auto dir = std::filesystem::canonical (bundleDir, ec);
    // canonical fails for paths that do not exist, so both a missing path and a non-directory are
    // rejected.
    if (ec || ! std::filesystem::is_directory (dir))
        throw std::runtime_error ("no LV2 bundle directory at " + bundleDir);

    world = lilv_world_new();

    for (const auto& d : lv2Dirs())
    {
        // Only the first directory with a core.lv2 manifest is loaded. If none has one, coreLoaded
        // stays false and only the plug-in bundle is loaded.
        if (std::filesystem::is_regular_file (d / "core.lv2" / "manifest.ttl", ec))
        {
            lilv_world_load_bundle (world, bundleUri (world, d / "core.lv2").get());
            lilv_world_load_specifications (world);
            lilv_world_load_plugin_classes (world);
            coreLoaded = true;
            break;
        }
    }

    lilv_world_load_bundle (world, bundleUri (world, dir).get());
}

World::~World()
{
    lilv_world_free (world);
}

const LilvPlugin* World::plugin (const std::string& pluginUri) const
{
    const auto node = uri (pluginUri);
    // Null when no loaded plug-in has that URI.
    return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node.get());
}

Node World::uri (const std::string& s) const
{
    return Node (lilv_new_uri (world, s.c_str()));
}

Node World::get (const LilvNode* subject, const char* predicateUri) const
{
    const auto predicate = uri (predicateUri);
    // Only the first matching object is returned, which may be null.
    return Node (lilv_world_get (world, subject, predicate.get(), nullptr));
}

std::vector<Node> World::findAll (const LilvNode* subject, const char* predicateUri) const
{
    const auto predicate = uri (predicateUri);
    std::vector<Node> result;
    LilvNodes* nodes = lilv_world_find_nodes (world, subject, predicate.get(), nullptr);
    LILV_FOREACH (nodes, i, nodes)
        result.emplace_back (lilv_node_duplicate (lilv_nodes_get (nodes, i)));
    lilv_nodes_free (nodes);
    return result;
}

bool World::ask (const LilvNode* subject, const char* predicateUri, const char* objectUri) const
{
    const auto predicate = uri (predicateUri);
    const auto object = uri (objectUri);
    // True only when that exact statement is in the world.
    return lilv_world_ask (world, subject, predicate.get(), object.get());
}

} // namespace lv2host
