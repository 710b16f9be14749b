// Vusk's LV2 editor in a host that drives it through the UI's idle calls, as jalv.gtk3 and Ardour do: while
// the editor is open the host's thread runs JUCE's messages in place of JUCE's own message thread, which
// comes back, asleep, when the editor closes. Needs an X server: ctest runs this under its own Xvfb.

#include "Lv2Host.h"
#include "ThreadWakeups.h"

#include <gtest/gtest.h>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
const char* const vuskUri = "https://tavisk.audio/lv2/vusk";
constexpr const char* messageThreadName = "JUCE Plugin Msg";
constexpr unsigned long magenta = 0xff00ff;

std::vector<std::string> xErrors;
int recordXError (Display* display, XErrorEvent* e)
{
    char text[128] = {};
    XGetErrorText (display, e->error_code, text, sizeof (text));
    xErrors.push_back (text);
    return 0;
}

std::string pathOf (const LilvNode* fileUri)
{
    char* path = lilv_file_uri_parse (lilv_node_as_uri (fileUri), nullptr);
    std::string result = path != nullptr ? path : "";
    lilv_free (path);
    return result;
}

// Share of the window's pixels, every fourth in each direction, that are not the host's background.
double paintedShare (Display* display, Window window, int width, int height)
{
    XImage* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0.0;
    size_t painted = 0, all = 0;
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4, ++all)
            painted += (XGetPixel (image, x, y) & 0xffffff) != magenta;
    XDestroyImage (image);
    return (double) painted / (double) std::max<size_t> (1, all);
}
} // namespace

TEST (VuskLv2Ui, HostIdleCallsDriveTheEditorAndTheMessageThreadSleepsAfterIt)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "no X display at \"" << XDisplayName (nullptr) << "\"";
    XSetErrorHandler (recordXError);
    const int screen = DefaultScreen (display);
    const Window parent = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 1400, 1000, 0,
                                               BlackPixel (display, screen), magenta);
    XMapWindow (display, parent);
    XSync (display, False);

    lv2host::World world (VUSK_LV2_BUNDLE_DIR);
    lv2host::UridMap urids;
    lv2host::HostFeatures hostFeatures (urids, 48000.0, 512);
    const LilvPlugin* plugin = world.plugin (vuskUri);
    ASSERT_NE (plugin, nullptr) << "Vusk.lv2 not found; set LV2_PATH to the folder that holds it";
    auto instance = std::make_unique<lv2host::Instance> (world, plugin, urids, 48000.0, 512, hostFeatures.all());
    ASSERT_TRUE (instance->ok());
    const int ownThread = threadwatch::onlyThreadNamed (messageThreadName);
    ASSERT_GT (ownThread, 0) << "no single thread called \"" << messageThreadName << "\"";

    // The UI from the library lilv has loaded, as a host would find it.
    void* library = dlopen (pathOf (lilv_plugin_get_library_uri (plugin)).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto uiDescriptor = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
    ASSERT_NE (uiDescriptor, nullptr);
    const LV2UI_Descriptor* ui = uiDescriptor (0);
    ASSERT_NE (ui, nullptr);
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance->get()) };
    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
    const LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeatureData };
    const LV2_Feature* const features[] { &instanceAccess, &parentFeature, &mapFeature, nullptr };
    LV2UI_Widget widget = nullptr;
    const std::string bundle = pathOf (lilv_plugin_get_bundle_uri (plugin));
    LV2UI_Handle handle = ui->instantiate (
        ui, vuskUri, bundle.c_str(), [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr,
        &widget, features);
    ASSERT_NE (handle, nullptr);
    ASSERT_NE (widget, nullptr);
    EXPECT_LT (threadwatch::wakeUps (ownThread), 0) << "JUCE's own thread still runs beside the host's idle calls";

    // The host's idle calls alone run the editor's messages: it is painted.
    XWindowAttributes editor {};
    double painted = 0.0;
    for (int tick = 0; tick < 300 && painted <= 0.9; ++tick)
    {
        EXPECT_EQ (idle->idle (handle), 0);
        std::this_thread::sleep_for (16ms);
        if (tick % 20 == 19 && XGetWindowAttributes (display, (Window) reinterpret_cast<uintptr_t> (widget), &editor))
            painted = paintedShare (display, parent, editor.width, editor.height);
    }
    EXPECT_GT (editor.width, 100);
    EXPECT_GT (painted, 0.9) << "the host's idle calls did not get the editor painted";
    ui->cleanup (handle);

    // JUCE's own thread is back, and asleep.
    const int backAgain = threadwatch::onlyThreadNamed (messageThreadName);
    ASSERT_GT (backAgain, 0) << "JUCE's message thread did not come back after the editor";
    std::this_thread::sleep_for (500ms);
    EXPECT_LE (threadwatch::wakeUpsPerSecondWhile (backAgain, 2s, [] {}), 10.0);

    threadwatch::endWithin ([&] { instance.reset(); }, 5s, "freeing the instance");
    EXPECT_LT (threadwatch::wakeUps (backAgain), 0);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
    for (const auto& e : xErrors)
        ADD_FAILURE() << "X error: " << e;
}
