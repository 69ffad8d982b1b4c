// The built bundle's editor in the hands of an LV2 host, as JUCE's LV2 UI
// wrapper serves it: the plug-in and its UI instantiated through lilv and the
// UI descriptor on a real X display, the host's ui:scaleFactor handed over at
// instantiation and changed later through the options interface. The editor
// must ask the host for a window of its size (1180 x 800 at the size the user
// chose, here 125 %) times that scale.

#include "../lv2/LilvHost.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace
{
std::string bundleDir()
{
    const char* env = std::getenv ("FERRIK_LV2_BUNDLE");
    return env != nullptr ? env : FERRIK_LV2_BUNDLE_DIR;
}

struct Requests
{
    std::vector<std::pair<int, int>> sizes;
    static int resize (LV2UI_Feature_Handle h, int w, int hgt)
    {
        static_cast<Requests*> (h)->sizes.emplace_back (w, hgt);
        return 0;
    }
};
} // namespace

TEST (Lv2Editor, HonoursTheHostsScaleFactor)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "needs an X display";
    // The atoms a desktop's window manager brings, which JUCE sets only
    // where they exist: without them it names atom 0, and Xlib ends the
    // process.
    for (const char* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                              "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE",
                              "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
                              "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA" })
        XInternAtom (display, atom, False);
    const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 3000, 2000, 0, 0, 0);
    XMapWindow (display, parent);
    XFlush (display);

    // A home of its own, where the user chose 125 %.
    const std::string home = "/tmp/ferrik-lv2-ui-" + std::to_string (getpid());
    setenv ("HOME", home.c_str(), 1);
    std::system (("mkdir -p " + home + "/.config/Ostvind").c_str());
    {
        FILE* settings = std::fopen ((home + "/.config/Ostvind/VERKSTAN.settings").c_str(), "w");
        ASSERT_NE (settings, nullptr);
        std::fputs ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                    "  <VALUE name=\"storlek\" val=\"125\"/>\n</PROPERTIES>\n",
                    settings);
        std::fclose (settings);
    }

    lv2host::World world (bundleDir());
    const auto* plugin = world.plugin ("https://ostvind.se/plugins/ferrik");
    ASSERT_NE (plugin, nullptr);
    auto& urids = world.urids();

    const int32_t block = 512;
    const LV2_Options_Option pluginOptions[] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
          urids.map (LV2_ATOM__Int), &block },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
          urids.map (LV2_ATOM__Int), &block },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, urids.mapFeature() };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, (void*) pluginOptions };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* pluginFeatures[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    LilvInstance* instance = lilv_plugin_instantiate (plugin, 48000.0, pluginFeatures);
    ASSERT_NE (instance, nullptr);

    LilvUIs* uis = lilv_plugin_get_uis (plugin);
    const LilvUI* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
    ASSERT_NE (ui, nullptr);
    char* binary = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
    char* bundle = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
    void* library = dlopen (binary, RTLD_NOW);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto uiEntry = (LV2UI_DescriptorFunction) dlsym (library, "lv2ui_descriptor");
    ASSERT_NE (uiEntry, nullptr);
    const LV2UI_Descriptor* descriptor = uiEntry (0);
    ASSERT_NE (descriptor, nullptr);

    float scale = 2.0f;
    const LV2_Options_Option uiOptions[] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_UI__scaleFactor), sizeof (float), urids.map (LV2_ATOM__Float),
          &scale },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    Requests requests;
    LV2UI_Resize resize { &requests, &Requests::resize };
    const LV2_Feature uiFeatures[] {
        { LV2_URID__map, urids.mapFeature() },
        { LV2_UI__parent, (void*) (uintptr_t) parent },
        { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) },
        { LV2_UI__resize, &resize },
        { LV2_OPTIONS__options, (void*) uiOptions },
        { LV2_UI__idleInterface, nullptr },
    };
    const LV2_Feature* uiFeatureList[] { &uiFeatures[0], &uiFeatures[1], &uiFeatures[2],
                                         &uiFeatures[3], &uiFeatures[4], &uiFeatures[5], nullptr };
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = descriptor->instantiate (descriptor, lilv_node_as_uri (lilv_plugin_get_uri (plugin)), bundle,
                                                   [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {},
                                                   nullptr, &widget, uiFeatureList);
    ASSERT_NE (handle, nullptr);
    const auto* idle = (const LV2UI_Idle_Interface*) descriptor->extension_data (LV2_UI__idleInterface);
    const auto* options = (const LV2_Options_Interface*) descriptor->extension_data (LV2_OPTIONS__interface);
    ASSERT_NE (idle, nullptr);
    ASSERT_NE (options, nullptr);
    for (int i = 0; i < 20; ++i)
        idle->idle (handle);

    // Twice 125 % of 1180 x 800.
    ASSERT_FALSE (requests.sizes.empty());
    EXPECT_EQ (requests.sizes.back(), std::make_pair (2950, 2000));

    // The host changes its scale: the editor follows.
    scale = 1.0f;
    options->set (handle, uiOptions);
    for (int i = 0; i < 20; ++i)
        idle->idle (handle);
    EXPECT_EQ (requests.sizes.back(), std::make_pair (1475, 1000));

    descriptor->cleanup (handle);
    lilv_instance_free (instance);
    lilv_free (binary);
    lilv_free (bundle);
    lilv_uis_free (uis);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
    std::system (("rm -rf " + home).c_str());
}
