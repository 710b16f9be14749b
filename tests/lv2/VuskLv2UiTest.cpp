// Vusk's LV2 editor as a host embeds it: the plug-in's own X11 UI in a host window, driven by idle calls,
// under a private X server (tests/support/xvfb-session.sh).

#include "Lv2Fixture.h"
#include "Lv2Host.h"
#include "Lv2StateAccess.h"
#include "ThreadWakeups.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{
using lv2state::vuskUri;
const std::string knobUri = vuskUri + ":vusk";

// Ends the test program with a message when a step does not finish in time: a UI call that never returns
// would otherwise hold the run until ctest's time-out, without saying which call it was.
class Watchdog
{
public:
    Watchdog (const char* what, int seconds)
        : thread (
            [this, what, seconds]
            {
                std::unique_lock<std::mutex> hold (lock);
                if (! woken.wait_for (hold, std::chrono::seconds (seconds), [this] { return done; }))
                {
                    std::fprintf (stderr, "FAIL: %s did not return within %d s\n", what, seconds);
                    std::_Exit (1);
                }
            })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> hold (lock);
            done = true;
        }
        woken.notify_all();
        thread.join();
    }

private:
    std::mutex lock;
    std::condition_variable woken;
    bool done = false;
    std::thread thread;
};

class VuskLv2Ui : public Lv2Fixture
{
protected:
    void SetUp() override
    {
        Lv2Fixture::SetUp();
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "no X display; run under tests/support/xvfb-session.sh";
    }
    void TearDown() override
    {
        for (const auto w : windows)
            XDestroyWindow (display, w);
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // A host's window for a UI to embed itself in.
    unsigned long hostWindow()
    {
        const auto w = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow (display, w);
        XFlush (display);
        windows.push_back (w);
        return w;
    }

    std::unique_ptr<lv2host::Ui> openUi (lv2host::Instance& inst)
    {
        return std::make_unique<lv2host::Ui> (*world, plugin, inst, *urids, hostWindow());
    }

    // A few of a host's idle calls, each of which must come back.
    static void idle (lv2host::Ui& ui, int calls = 20)
    {
        const Watchdog watchdog ("the UI's idle call", 20);
        for (int i = 0; i < calls; ++i)
        {
            EXPECT_EQ (ui.idle(), 0);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    static void runBlocks (lv2host::Instance& inst, int blocks = 4)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < inst.numAudioInputs(); ++ch)
                std::fill_n (inst.input (ch), maxBlock, 0.1f);
            inst.run (maxBlock);
        }
    }

    Display* display = nullptr;
    std::vector<unsigned long> windows;
};
} // namespace

TEST_F (VuskLv2Ui, ASecondUiOnAnInstanceIsRefusedWhileTheFirstIsOpen)
{
    // Both would own the processor's one editor, and closing them would delete it twice.
    auto inst = instantiate();
    runBlocks (*inst);
    {
        auto first = openUi (*inst);
        ASSERT_TRUE (first->ok()) << "the first UI must open";
        idle (*first);
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            auto second = openUi (*inst);
            EXPECT_FALSE (second->ok()) << "attempt " << attempt;
        }
        idle (*first);
        runBlocks (*inst);
    }

    // Once the first is closed a new one opens, as a host's reopen does; closing it again is clean.
    for (int reopen = 0; reopen < 3; ++reopen)
    {
        auto again = openUi (*inst);
        ASSERT_TRUE (again->ok()) << "reopen " << reopen;
        idle (*again, 5);
    }

    // Each instance has an editor of its own: two instances show theirs side by side.
    auto other = instantiate();
    auto mine = openUi (*inst);
    auto theirs = openUi (*other);
    EXPECT_TRUE (mine->ok());
    EXPECT_TRUE (theirs->ok());
    idle (*mine, 5);
    idle (*theirs, 5);
    runBlocks (*inst);
    runBlocks (*other);
}

TEST_F (VuskLv2Ui, AHostsNanLeavesAnOpenEditorIdleAndTheKnobWhereItWas)
{
    auto inst = instantiate();
    ASSERT_TRUE (inst->queuePatchSet (knobUri.c_str(), 60.0f));
    runBlocks (*inst);
    auto ui = openUi (*inst);
    ASSERT_TRUE (ui->ok());
    idle (*ui);

    for (const float sent : { std::nanf (""), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (sent);
        ASSERT_TRUE (inst->queuePatchSet (knobUri.c_str(), sent));
        runBlocks (*inst);
        idle (*ui);
        const auto saved = lv2state::saveState (*inst, *urids).text;
        EXPECT_EQ (lv2state::savedKnob (saved), "60.0");
        EXPECT_EQ (lv2state::stateXml (saved).find ("nan"), std::string::npos);
    }

    // A finite value still moves it while the editor is open.
    ASSERT_TRUE (inst->queuePatchSet (knobUri.c_str(), 75.0f));
    runBlocks (*inst);
    idle (*ui);
    EXPECT_EQ (lv2state::savedKnob (lv2state::saveState (*inst, *urids).text), "75.0");
}

// While the editor is open the host's idle calls run JUCE's messages in place of JUCE's own message thread,
// and get the editor painted; once it is closed that thread is back, and asleep.
TEST_F (VuskLv2Ui, IdleCallsRunTheEditorInPlaceOfTheMessageThreadWhichSleepsAfterIt)
{
    auto inst = instantiate();
    const int ownThread = threadwatch::onlyThreadNamed ("JUCE Plugin Msg");
    ASSERT_GT (ownThread, 0) << "JUCE's own message thread is not running";
    {
        auto ui = openUi (*inst);
        ASSERT_TRUE (ui->ok());
        EXPECT_LT (threadwatch::wakeUps (ownThread), 0) << "JUCE's own thread still runs beside the idle calls";

        // The share of the editor's window that is not the black JUCE puts behind it.
        const auto paintedShare = [this]
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            XQueryTree (display, windows.back(), &root, &parent, &children, &count);
            const Window editor = count > 0 ? children[0] : 0;
            if (children != nullptr)
                XFree (children);
            XWindowAttributes size {};
            if (editor == 0 || XGetWindowAttributes (display, editor, &size) == 0 || size.width < 100)
                return 0.0;
            XImage* image =
                XGetImage (display, editor, 0, 0, (unsigned) size.width, (unsigned) size.height, AllPlanes, ZPixmap);
            if (image == nullptr)
                return 0.0;
            size_t painted = 0, all = 0;
            for (int y = 0; y < size.height; y += 4)
                for (int x = 0; x < size.width; x += 4, ++all)
                    painted += (XGetPixel (image, x, y) & 0xffffff) != 0;
            XDestroyImage (image);
            return (double) painted / (double) all;
        };
        double painted = 0.0;
        for (int round = 0; round < 15 && painted <= 0.9; ++round)
        {
            idle (*ui);
            painted = paintedShare();
        }
        EXPECT_GT (painted, 0.9) << "the host's idle calls did not get the editor painted";
    }

    const int backAgain = threadwatch::onlyThreadNamed ("JUCE Plugin Msg");
    ASSERT_GT (backAgain, 0) << "JUCE's message thread did not come back after the editor";
    std::this_thread::sleep_for (std::chrono::milliseconds (500));
    EXPECT_LE (threadwatch::wakeUpsPerSecondWhile (backAgain, std::chrono::seconds (2), [] {}), 10.0);
    threadwatch::endWithin ([&] { inst.reset(); }, std::chrono::seconds (5), "freeing the instance");
    EXPECT_LT (threadwatch::wakeUps (backAgain), 0);
}
