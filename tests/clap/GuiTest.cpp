// The editor through the gui extension, embedded in an X11 window of the test host's. Needs an X server:
// ctest runs this under its own Xvfb.

#include "ClapTestHost.h"
#include "EditorOnArt.h"
#include "TestSignals.h"
#include "ThreadWakeups.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

using namespace clapt;

namespace
{
constexpr unsigned long magenta = 0xff00ff;

// Like a real host, the test keeps X errors from ending the process, and counts them.
std::vector<std::string> xErrors;
int recordXError (Display* display, XErrorEvent* e)
{
    char text[128] = {};
    XGetErrorText (display, e->error_code, text, sizeof (text));
    xErrors.push_back (std::string (text) + " in request " + std::to_string ((int) e->request_code) + " resource "
                       + std::to_string (e->resourceid));
    return 0;
}

// The host's own top-level window that the editor is embedded in.
class HostWindow
{
public:
    HostWindow()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        XSetErrorHandler (recordXError);
        const int screen = DefaultScreen (display);
        window = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, 1400, 1000, 0,
                                      BlackPixel (display, screen), magenta);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    bool ok() const { return display != nullptr; }
    clap_window_t clapWindow() const
    {
        clap_window_t w {};
        w.api = CLAP_WINDOW_API_X11;
        w.x11 = window;
        return w;
    }

    std::vector<Window> children() const
    {
        XSync (display, False);
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned int n = 0;
        std::vector<Window> result;
        if (XQueryTree (display, window, &root, &parent, &kids, &n) != 0)
            result.assign (kids, kids + n);
        if (kids != nullptr)
            XFree (kids);
        return result;
    }

    XWindowAttributes attributes (Window w) const
    {
        XWindowAttributes a {};
        XGetWindowAttributes (display, w, &a);
        return a;
    }

    // Share of the pixels in the rectangle that are not the host's background.
    double paintedShare (int width, int height) const
    {
        XImage* image = XGetImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0.0;
        size_t painted = 0;
        for (int y = 0; y < height; y += 4)
            for (int x = 0; x < width; x += 4)
                painted += (XGetPixel (image, x, y) & 0xffffff) != magenta;
        maybeWriteScreenshot (image, width, height);
        XDestroyImage (image);
        return (double) painted / (double) (((width + 3) / 4) * ((height + 3) / 4));
    }

    // With VUSK_CLAP_SCREENSHOT set, the embedded editor is written there as a PPM picture.
    static void maybeWriteScreenshot (XImage* image, int width, int height)
    {
        const char* path = std::getenv ("VUSK_CLAP_SCREENSHOT");
        if (path == nullptr)
            return;
        if (FILE* f = std::fopen (path, "wb"))
        {
            std::fprintf (f, "P6\n%d %d\n255\n", width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const unsigned long p = XGetPixel (image, x, y);
                    const unsigned char rgb[3] = { (unsigned char) (p >> 16), (unsigned char) (p >> 8),
                                                   (unsigned char) p };
                    std::fwrite (rgb, 1, 3, f);
                }
            std::fclose (f);
        }
    }

    void drag (int x, int y, int dy, Plugin& plugin, TestHost& host) const
    {
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XFlush (display);
        plugin.pumpMessages (60, host);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        plugin.pumpMessages (60, host);
        for (int step = 1; step <= 10; ++step)
        {
            XTestFakeMotionEvent (display, -1, x, y + dy * step / 10, CurrentTime);
            XFlush (display);
            plugin.pumpMessages (30, host);
        }
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        plugin.pumpMessages (100, host);
    }

    Display* display = nullptr;
    Window window = 0;
};

const clap_plugin_gui_t& guiOf (const Plugin& plugin)
{
    return *plugin.ext<clap_plugin_gui_t> (CLAP_EXT_GUI);
}

void openEditor (const Plugin& plugin, const HostWindow& window)
{
    const auto& gui = guiOf (plugin);
    ASSERT_TRUE (gui.create (plugin.get(), CLAP_WINDOW_API_X11, false));
    const auto w = window.clapWindow();
    ASSERT_TRUE (gui.set_parent (plugin.get(), &w));
    ASSERT_TRUE (gui.show (plugin.get()));
}

class ClapGui : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! window.ok())
            GTEST_FAIL() << "no X display at \"" << XDisplayName (nullptr) << "\"";
        xErrors.clear();
    }

    void TearDown() override
    {
        for (const auto& e : xErrors)
            ADD_FAILURE() << "X error: " << e;
    }

    HostWindow window;
    EntryScope scope;
    TestHost host;
};
} // namespace

TEST_F (ClapGui, EmbeddedX11IsTheOnlyApi)
{
    Plugin plugin (scope, host);
    const auto& gui = guiOf (plugin);
    EXPECT_TRUE (gui.is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui.is_api_supported (plugin.get(), CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (gui.create (plugin.get(), CLAP_WINDOW_API_WAYLAND, false));

    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui.get_preferred_api (plugin.get(), &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    // Calls before create or after destroy are refused, not crashes.
    uint32_t w = 0, h = 0;
    EXPECT_FALSE (gui.get_size (plugin.get(), &w, &h));
    EXPECT_FALSE (gui.show (plugin.get()));
    gui.destroy (plugin.get());
}

// A bare host (qtractor scans with one) must still learn that there is an editor; with no host timer to
// drive JUCE, the editor runs on JUCE's own message thread and the host's calls take its lock.
TEST_F (ClapGui, HostWithoutTimersGetsAnEditorOnJucesOwnThread)
{
    TestHost bare ({ false, false, true });
    Plugin plugin (scope, bare);
    const auto& gui = guiOf (plugin);
    EXPECT_TRUE (gui.is_api_supported (plugin.get(), CLAP_WINDOW_API_X11, false));
    openEditor (plugin, window);

    uint32_t w = 0, h = 0;
    ASSERT_TRUE (gui.get_size (plugin.get(), &w, &h));
    double painted = 0.0;
    for (int wait = 0; wait < 50 && painted <= 0.9; ++wait)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        painted = window.paintedShare ((int) w, (int) h);
    }
    EXPECT_GT (painted, 0.9) << "JUCE's own thread did not paint the editor";
    EXPECT_TRUE (bare.timers.empty());

    uint32_t aw = w * 3 / 4, ah = h * 3 / 4;
    ASSERT_TRUE (gui.adjust_size (plugin.get(), &aw, &ah));
    ASSERT_TRUE (gui.set_size (plugin.get(), aw, ah));
    ASSERT_TRUE (gui.hide (plugin.get()));
    gui.destroy (plugin.get());
    EXPECT_TRUE (window.children().empty());
}

// On JUCE's own thread each of the host's calls into the editor takes JUCE's message manager lock, which a
// message posted to the thread hands over: the thread must wake for it at once, not at its next look at the
// queue. Once the editor is closed the thread sleeps again.
TEST_F (ClapGui, OwnThreadAnswersPostedMessagesAtOnceAndSleepsOnceTheEditorCloses)
{
    TestHost bare ({ false, false, true });
    Plugin plugin (scope, bare);
    const auto& gui = guiOf (plugin);
    const int thread = threadwatch::onlyThreadNamed ("JUCE Plugin Msg");
    ASSERT_GT (thread, 0) << "JUCE's own message thread is not running";
    openEditor (plugin, window);
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE (gui.get_size (plugin.get(), &w, &h));
    EXPECT_GT (window.paintedShare ((int) w, (int) h), 0.9);

    // Hidden, so that no paint holds the thread (a paint under valgrind takes long); each call made once the
    // thread has had time to go back to sleep.
    ASSERT_TRUE (gui.hide (plugin.get()));
    std::chrono::duration<double> waited {};
    for (int call = 0; call < 10; ++call)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE (gui.get_size (plugin.get(), &w, &h));
        waited += std::chrono::steady_clock::now() - start;
    }
    EXPECT_LT (waited.count(), 1.0) << "seconds that 10 calls waited for the message thread to wake";

    gui.destroy (plugin.get());
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    EXPECT_LE (threadwatch::wakeUpsPerSecondWhile (thread, std::chrono::seconds (2), [] {}), 10.0)
        << "JUCE's message thread keeps waking with the editor closed";
}

// An instance on a bare host, made and dropped while another instance's editor is open (a host that
// checks a plug-in's type this way), must leave that host's loop alone: a thread of its own would take
// JUCE's message thread, and ending it would stop JUCE's messages for the whole process.
TEST_F (ClapGui, ABareHostInstanceLeavesAnotherHostsLoopRunning)
{
    Plugin driven (scope, host);
    const auto& gui = guiOf (driven);
    openEditor (driven, window);
    driven.pumpMessages (300, host);

    {
        TestHost bare ({ false, false, false });
        Plugin checked (scope, bare);
        EXPECT_TRUE (guiOf (checked).is_api_supported (checked.get(), CLAP_WINDOW_API_X11, false));
    }

    // A larger size is painted only while JUCE's timers still reach the host's thread.
    uint32_t w = 0, h = 0;
    ASSERT_TRUE (gui.get_size (driven.get(), &w, &h));
    uint32_t aw = w * 5 / 4, ah = h * 5 / 4;
    ASSERT_TRUE (gui.adjust_size (driven.get(), &aw, &ah));
    ASSERT_TRUE (gui.set_size (driven.get(), aw, ah));
    driven.pumpMessages (400, host);
    EXPECT_GT (window.paintedShare ((int) aw, (int) ah), 0.9);
    gui.destroy (driven.get());
}

// Without fd callbacks the 20 ms timer alone must keep the editor alive and painting.
TEST_F (ClapGui, TimerAloneDrivesTheEditor)
{
    TestHost timersOnly ({ true, false, true });
    Plugin plugin (scope, timersOnly);
    openEditor (plugin, window);
    plugin.pumpMessages (400, timersOnly);

    uint32_t w = 0, h = 0;
    ASSERT_TRUE (guiOf (plugin).get_size (plugin.get(), &w, &h));
    EXPECT_GT (window.paintedShare ((int) w, (int) h), 0.9);
    ASSERT_TRUE (guiOf (plugin).hide (plugin.get()));
    guiOf (plugin).destroy (plugin.get());
    EXPECT_TRUE (window.children().empty());
}

// The cycle a host runs each time the user opens and closes the editor, with audio running throughout.
TEST_F (ClapGui, OpenShowHideCloseTwentyTimesWhileProcessing)
{
    Plugin plugin (scope, host);
    const auto& gui = guiOf (plugin);

    ASSERT_EQ (host.timers.size(), 1u);
    EXPECT_EQ (host.timers.begin()->second, 20u);
    EXPECT_GE (host.fds.size(), 1u) << "JUCE's message queue is not watched by the host";

    ASSERT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 512));
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            TestHost::asAudioThread (
                [&]
                {
                    DrumSignal signal (48000.0);
                    while (! stop)
                    {
                        AudioBlock block (2, 512, true);
                        for (uint32_t i = 0; i < 512; ++i)
                            block.input (0)[i] = block.input (1)[i] = signal.next (0);
                        auto p = block.makeProcess (emptyInput(), discardingOutput());
                        plugin->process (plugin.get(), &p);
                        ++blocks;
                        std::this_thread::sleep_for (std::chrono::milliseconds (2));
                    }
                });
        });

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        openEditor (plugin, window);
        plugin.pumpMessages (round == 0 ? 400 : 120, host);

        uint32_t w = 0, h = 0;
        ASSERT_TRUE (gui.get_size (plugin.get(), &w, &h));
        EXPECT_GT (w, 100u);
        EXPECT_GT (h, 100u);

        const auto kids = window.children();
        ASSERT_EQ (kids.size(), 1u) << "the editor is not a child of the host's window";
        const auto attrs = window.attributes (kids[0]);
        EXPECT_EQ (attrs.map_state, IsViewable);
        EXPECT_EQ ((uint32_t) attrs.width, w);
        EXPECT_EQ ((uint32_t) attrs.height, h);
        EXPECT_GE (host.fds.size(), 2u) << "the X11 connection is not watched by the host";

        if (round == 0)
        {
            EXPECT_GT (window.paintedShare ((int) w, (int) h), 0.9) << "the editor did not paint its area";
        }

        ASSERT_TRUE (gui.hide (plugin.get()));
        plugin.pumpMessages (30, host);
        EXPECT_NE (window.attributes (kids[0]).map_state, IsViewable);

        gui.destroy (plugin.get());
        plugin.pumpMessages (30, host);
        EXPECT_TRUE (window.children().empty()) << "the editor's window outlived destroy";
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks.load(), 100);
    plugin->deactivate (plugin.get());
}

TEST_F (ClapGui, SizesTheHostAsksForAreAdjustedAndApplied)
{
    Plugin plugin (scope, host);
    const auto& gui = guiOf (plugin);
    openEditor (plugin, window);
    plugin.pumpMessages (100, host);

    ASSERT_TRUE (gui.can_resize (plugin.get()));
    clap_gui_resize_hints_t hints {};
    ASSERT_TRUE (gui.get_resize_hints (plugin.get(), &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);

    const std::pair<uint32_t, uint32_t> asked[] = { { 100, 100 }, { 800, 600 }, { 1000, 500 }, { 20000, 20000 } };
    for (auto [w, h] : asked)
    {
        SCOPED_TRACE (std::to_string (w) + "x" + std::to_string (h));
        uint32_t aw = w, ah = h;
        ASSERT_TRUE (gui.adjust_size (plugin.get(), &aw, &ah));
        EXPECT_LE (aw, 6000u);
        EXPECT_LE (ah, 6000u);
        uint32_t again_w = aw, again_h = ah;
        ASSERT_TRUE (gui.adjust_size (plugin.get(), &again_w, &again_h));
        EXPECT_NEAR (again_w, aw, 1);
        EXPECT_NEAR (again_h, ah, 1);

        if (aw > 1300 || ah > 1000)
            continue; // larger than the host's window: adjusted, not applied
        ASSERT_TRUE (gui.set_size (plugin.get(), aw, ah));
        plugin.pumpMessages (60, host);
        uint32_t gw = 0, gh = 0;
        ASSERT_TRUE (gui.get_size (plugin.get(), &gw, &gh));
        EXPECT_EQ (gw, aw);
        EXPECT_EQ (gh, ah);
        const auto kids = window.children();
        ASSERT_EQ (kids.size(), 1u);
        EXPECT_EQ ((uint32_t) window.attributes (kids[0]).width, aw);
        EXPECT_EQ ((uint32_t) window.attributes (kids[0]).height, ah);
    }

    uint32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE (gui.get_size (plugin.get(), &w1, &h1));
    ASSERT_TRUE (gui.set_scale (plugin.get(), 1.5));
    plugin.pumpMessages (60, host);
    ASSERT_TRUE (gui.get_size (plugin.get(), &w2, &h2));
    EXPECT_NEAR (w2, w1 * 1.5, 2.0);
    EXPECT_NEAR (h2, h1 * 1.5, 2.0);
    EXPECT_FALSE (gui.set_scale (plugin.get(), 0.0));
    EXPECT_FALSE (gui.set_scale (plugin.get(), std::nan ("")));

    gui.destroy (plugin.get());
}

namespace
{
// Where an editor of w x h draws its dial, asked of the shared code's own editor at that size (the plug-in's
// editor sits behind the ABI). The flat-colour art is placed by the shipped manifest, so the place is the same.
juce::Point<int> dialCentreAt (uint32_t w, uint32_t h)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    EditorOnArt e;
    e.editor.setSize ((int) w, (int) h);
    EXPECT_TRUE (e.editor.hasFace());
    return e.editor.getDial().getBounds().getCentre();
}

const char* eventName (uint16_t type)
{
    switch (type)
    {
        case CLAP_EVENT_PARAM_GESTURE_BEGIN: return "begin";
        case CLAP_EVENT_PARAM_GESTURE_END: return "end";
        case CLAP_EVENT_PARAM_VALUE: return "value";
        default: return "other";
    }
}
} // namespace

// Dragging the editor's dial up must reach the host as one gesture: a begin, values that move the knob up,
// an end, in that order and for the knob alone.
TEST_F (ClapGui, EditorKnobDragReachesTheHostAsGestureAndValues)
{
    Plugin plugin (scope, host);
    const auto& gui = guiOf (plugin);
    ASSERT_TRUE (gui.create (plugin.get(), CLAP_WINDOW_API_X11, false));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE (gui.get_size (plugin.get(), &w, &h));
    const auto dial = dialCentreAt (w, h);
    ASSERT_TRUE (juce::Rectangle<int> (0, 0, (int) w, (int) h).contains (dial));

    const auto parent = window.clapWindow();
    ASSERT_TRUE (gui.set_parent (plugin.get(), &parent));
    ASSERT_TRUE (gui.show (plugin.get()));
    plugin.pumpMessages (300, host);

    const int flushesBefore = host.flushRequests;
    window.drag (dial.x, dial.y, -120, plugin, host);

    OutputEvents out;
    plugin.params().flush (plugin.get(), emptyInput(), out.get());
    gui.destroy (plugin.get());

    std::string sequence;
    for (const auto& e : out.events)
        sequence += std::string (sequence.empty() ? "" : ", ") + eventName (e.type)
                    + (e.type == CLAP_EVENT_PARAM_VALUE ? " " + std::to_string (e.value) : "");
    std::printf ("the host saw (dial at %d, %d of %u x %u): %s\n", dial.x, dial.y, w, h, sequence.c_str());

    EXPECT_GT (host.flushRequests, flushesBefore) << "the plug-in never asked the host to flush";
    ASSERT_GE (out.events.size(), 3u);
    EXPECT_EQ (out.events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (out.events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    int changedValues = 0;
    for (size_t i = 0; i < out.events.size(); ++i)
    {
        const auto& e = out.events[i];
        EXPECT_EQ (e.paramId, knobParamId());
        const bool inside = i > 0 && i + 1 < out.events.size();
        if (inside)
        {
            EXPECT_EQ (e.type, CLAP_EVENT_PARAM_VALUE) << "event " << i << " is a " << eventName (e.type);
            EXPECT_GE (e.value, 0.0);
            EXPECT_LE (e.value, 100.0);
            changedValues += e.type == CLAP_EVENT_PARAM_VALUE && e.value != 35.0;
        }
    }
    EXPECT_GT (changedValues, 0);

    double now = 0.0;
    ASSERT_TRUE (plugin.params().get_value (plugin.get(), knobParamId(), &now));
    EXPECT_DOUBLE_EQ (now, out.events[out.events.size() - 2].value);
    EXPECT_GT (now, 35.0) << "dragging up lowers the knob";
}

// A host may destroy the plug-in with its editor still open, and open editors on fresh instances.
TEST_F (ClapGui, InstancesComeAndGoWithOpenEditors)
{
    for (int round = 0; round < 4; ++round)
    {
        Plugin plugin (scope, host);
        openEditor (plugin, window);
        plugin.pumpMessages (80, host);
        EXPECT_EQ (window.children().size(), 1u);
    }
    EXPECT_TRUE (window.children().empty());
    EXPECT_TRUE (host.timers.empty()) << "a timer outlived its plug-in";
    EXPECT_TRUE (host.fds.empty()) << "an fd outlived its plug-in";
}

// The editor is resizable from 560 x 420 up to 6000 x 6000 of its own pixels. At a host scale s its window
// is at least 560 s x 420 s and never more than 6000 x 6000 (nor more than 6000 s a side below scale 1),
// whatever scale or size the host asks for, and the editor still embeds and shows.
namespace
{
struct Limits
{
    uint32_t minW, minH, maxW, maxH;
    bool holds (uint32_t w, uint32_t h) const { return w >= minW && w <= maxW && h >= minH && h <= maxH; }
    // The size within the limits nearest to the one asked for (the editor keeps no fixed aspect).
    uint32_t nearestW (uint32_t w) const { return std::clamp (w, minW, maxW); }
    uint32_t nearestH (uint32_t h) const { return std::clamp (h, minH, maxH); }
};

Limits limitsAt (double scale)
{
    const auto px = [scale] (double units) { return (uint32_t) std::lround (units * scale); };
    const uint32_t maxSide = scale < 1.0 ? px (6000) : 6000;
    return { px (560) - 1, px (420) - 1, maxSide, maxSide };
}

std::string sizeText (uint32_t w, uint32_t h)
{
    return std::to_string (w) + " x " + std::to_string (h);
}
} // namespace

TEST_F (ClapGui, AbsurdScalesAreRefusedAndTheWindowStaysWithinTheEditorsLimits)
{
    Plugin plugin (scope, host);
    const auto& gui = guiOf (plugin);
    const auto inf = std::numeric_limits<double>::infinity();

    const struct
    {
        double scale;
        bool honoured;
    } scales[] = {
        { 0.0, false }, { -1.0, false },  { -inf, false }, { std::nan (""), false },
        { inf, false }, { 1e-9, false },  { 0.1, false },  { 0.25, true },
        { 0.5, true },  { 1.0, true },    { 2.0, true },   { 10.0, true },
        { 10.7, true }, { 10.75, false }, { 39.0, false }, { 1e9, false },
    };

    for (const auto& c : scales)
    {
        SCOPED_TRACE ("scale " + std::to_string (c.scale));
        ASSERT_TRUE (gui.create (plugin.get(), CLAP_WINDOW_API_X11, false));
        EXPECT_EQ (gui.set_scale (plugin.get(), c.scale), c.honoured);
        const auto limits = limitsAt (c.honoured ? c.scale : 1.0);

        uint32_t w = 0, h = 0;
        ASSERT_TRUE (gui.get_size (plugin.get(), &w, &h));
        EXPECT_TRUE (limits.holds (w, h)) << sizeText (w, h) << " before set_parent";

        const auto parent = window.clapWindow();
        ASSERT_TRUE (gui.set_parent (plugin.get(), &parent));
        ASSERT_TRUE (gui.show (plugin.get()));
        plugin.pumpMessages (60, host);

        ASSERT_TRUE (gui.get_size (plugin.get(), &w, &h));
        EXPECT_TRUE (limits.holds (w, h)) << sizeText (w, h) << " when shown";
        const auto kids = window.children();
        ASSERT_EQ (kids.size(), 1u);
        EXPECT_EQ ((uint32_t) window.attributes (kids[0]).width, w);
        EXPECT_EQ ((uint32_t) window.attributes (kids[0]).height, h);

        // Where the whole editor fits in the host's window, it must also have painted all of it.
        if (w <= 1400 && h <= 1000)
        {
            double painted = 0.0;
            for (int wait = 0; wait < 20 && painted <= 0.9; ++wait)
            {
                plugin.pumpMessages (100, host);
                painted = window.paintedShare ((int) w, (int) h);
            }
            EXPECT_GT (painted, 0.9) << sizeText (w, h) << " not painted";
        }
        gui.destroy (plugin.get());
    }
}

TEST_F (ClapGui, AbsurdSizesAreClampedToTheEditorsLimitsBeforeAndWhileShown)
{
    Plugin plugin (scope, host);
    const auto& gui = guiOf (plugin);
    constexpr uint32_t huge = std::numeric_limits<uint32_t>::max();

    // Every size at scale 1; the sizes that cross a limit again at larger scales, where the limits move.
    // (Windows near 6000 x 6000 take long to paint, so the table stays short there.)
    const struct
    {
        double scale;
        uint32_t w, h;
    } cases[] = {
        { 1, 0, 0 },       { 1, 1, 1 },      { 1, 560, 420 },       { 1, 1000, 500 },  { 1, 6000, 6000 },
        { 1, 6001, 4000 }, { 1, 1, 100000 }, { 1, 100000, 100000 }, { 1, huge, huge }, { 2, 1, 1 },
        { 2, 1000, 500 },  { 2, 1120, 840 }, { 2, 100000, 100000 }, { 10, 1, 1 },      { 10, 100000, 100000 },
    };

    for (const auto& c : cases)
    {
        const auto askedW = c.w, askedH = c.h;
        const auto limits = limitsAt (c.scale);
        SCOPED_TRACE ("scale " + std::to_string (c.scale) + ", " + sizeText (askedW, askedH));
        ASSERT_TRUE (gui.create (plugin.get(), CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE (gui.set_scale (plugin.get(), c.scale));

        // The host's own adjustment first: always within the limits, and a size set_size takes as it is.
        uint32_t aw = askedW, ah = askedH;
        ASSERT_TRUE (gui.adjust_size (plugin.get(), &aw, &ah));
        EXPECT_TRUE (limits.holds (aw, ah)) << "adjusted to " << sizeText (aw, ah);
        EXPECT_NEAR (aw, limits.nearestW (askedW), 1.0);
        EXPECT_NEAR (ah, limits.nearestH (askedH), 1.0);
        EXPECT_EQ (aw == askedW && ah == askedH, limits.holds (askedW, askedH));

        // Asked before the window exists and again while it is shown: the nearest size within the
        // limits is applied, and only a size within them counts as done.
        const bool within = limits.holds (askedW, askedH);
        EXPECT_EQ (gui.set_size (plugin.get(), askedW, askedH), within);
        const auto parent = window.clapWindow();
        ASSERT_TRUE (gui.set_parent (plugin.get(), &parent));
        ASSERT_TRUE (gui.show (plugin.get()));
        plugin.pumpMessages (40, host);
        EXPECT_EQ (gui.set_size (plugin.get(), askedW, askedH), within);
        plugin.pumpMessages (40, host);

        uint32_t w = 0, h = 0;
        ASSERT_TRUE (gui.get_size (plugin.get(), &w, &h));
        EXPECT_TRUE (limits.holds (w, h)) << "got " << sizeText (w, h);
        EXPECT_EQ (w, aw);
        EXPECT_EQ (h, ah);
        const auto kids = window.children();
        ASSERT_EQ (kids.size(), 1u);
        EXPECT_EQ ((uint32_t) window.attributes (kids[0]).width, w);
        EXPECT_EQ ((uint32_t) window.attributes (kids[0]).height, h);
        gui.destroy (plugin.get());
    }
}
