#include "XWindows.h"

#include "zq/WindowVisibility.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
struct Plain : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange); }
};

// A component in a top-level window of its own, as the standalone's, waited for until it is mapped.
struct OnDesktop
{
    explicit OnDesktop (void* parent = nullptr)
    {
        component.setSize (200, 150);
        component.addToDesktop (0, parent);
        component.setVisible (true);
        window = XWindows::of (component);
    }

    ~OnDesktop() { component.removeFromDesktop(); }

    // The server reports a change to the visibility's own connection a moment after it is made.
    bool seenWithin (bool wanted)
    {
        return pump::until ([&] { return visibility.canBeSeen (component) == wanted; }, 3000);
    }

    Plain component;
    zq::WindowVisibility visibility;
    xcb_window_t window = 0;
};
} // namespace

TEST (WindowVisibility, FollowsWhatAWindowManagerDoesToTheTopLevelWindow)
{
    XWindows x;
    ASSERT_TRUE (x.ok());

    struct Case
    {
        const char* what;
        std::function<void (OnDesktop&)> hide, show;
    };
    const Case cases[] = {
        { "iconified by unmapping (ICCCM)",
          [&] (OnDesktop& d)
          {
              x.setWmState (d.window, 3);
              x.unmap (d.window);
          },
          [&] (OnDesktop& d)
          {
              x.setWmState (d.window, 1);
              x.map (d.window);
          } },
        { "iconified but kept mapped (thumbnails)", [&] (OnDesktop& d) { x.setWmState (d.window, 3); },
          [&] (OnDesktop& d) { x.setWmState (d.window, 1); } },
        { "marked hidden", [&] (OnDesktop& d) { x.setHidden (d.window, true); },
          [&] (OnDesktop& d) { x.setHidden (d.window, false); } },
        { "unmapped", [&] (OnDesktop& d) { x.unmap (d.window); }, [&] (OnDesktop& d) { x.map (d.window); } },
        { "component hidden", [] (OnDesktop& d) { d.component.setVisible (false); },
          [] (OnDesktop& d) { d.component.setVisible (true); } },
    };
    for (const auto& c : cases)
    {
        OnDesktop d;
        ASSERT_NE (d.window, 0u);
        EXPECT_TRUE (d.seenWithin (true)) << c.what;
        c.hide (d);
        EXPECT_TRUE (d.seenWithin (false)) << c.what;
        c.show (d);
        EXPECT_TRUE (d.seenWithin (true)) << c.what;
    }
}

TEST (WindowVisibility, AHiddenChildOfAShownWindowIsNotSeen)
{
    OnDesktop d;
    Plain child;
    child.setBounds (10, 10, 50, 50);
    d.component.addAndMakeVisible (child);
    EXPECT_TRUE (pump::until ([&] { return d.visibility.canBeSeen (child); }, 3000));
    child.setVisible (false);
    EXPECT_FALSE (d.visibility.canBeSeen (child));
    child.setVisible (true);
    EXPECT_TRUE (d.visibility.canBeSeen (child));
    d.component.removeChildComponent (&child);
}

TEST (WindowVisibility, FollowsTheHostsWindowWhenEmbedded)
{
    XWindows x;
    ASSERT_TRUE (x.ok());
    // The host's window as a reparenting window manager keeps it: inside a frame of its own.
    const auto frame = x.createParent (320, 240);
    const auto host = x.createParent (300, 200, frame);
    {
        OnDesktop d ((void*) (juce::pointer_sized_uint) host);
        ASSERT_NE (d.window, 0u);
        EXPECT_TRUE (d.seenWithin (true));

        // The host closes its window but keeps the editor: only the parent is unmapped.
        x.unmap (host);
        EXPECT_TRUE (d.component.isShowing()); // what JUCE alone cannot tell
        EXPECT_TRUE (d.seenWithin (false));
        x.map (host);
        EXPECT_TRUE (d.seenWithin (true));

        // The host's window iconified by a window manager that keeps it mapped.
        x.setWmState (host, 3);
        EXPECT_TRUE (d.seenWithin (false));
        x.setWmState (host, 1);
        EXPECT_TRUE (d.seenWithin (true));

        // The window manager unmaps the frame.
        x.unmap (frame);
        EXPECT_TRUE (d.seenWithin (false));
        x.map (frame);
        EXPECT_TRUE (d.seenWithin (true));
    }
    x.destroy (frame);
}

TEST (WindowVisibility, AWindowThatVanishedIsNotSeen)
{
    // JUCE's own X calls on the vanished window fail too; a host traps those errors (Xlib's default ends the
    // process), as this handler does. The visibility's own questions need no handler: XCB answers them.
    const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    XWindows x;
    ASSERT_TRUE (x.ok());
    const auto host = x.createParent (300, 200);
    OnDesktop d ((void*) (juce::pointer_sized_uint) host);
    ASSERT_TRUE (d.seenWithin (true));

    // The host destroys its window under the editor: the answers are errors, which must not end the process.
    x.destroy (host);
    EXPECT_TRUE (d.seenWithin (false));
    EXPECT_FALSE (d.visibility.canBeSeen (d.component));
    d.component.removeFromDesktop();
    XSetErrorHandler (previous);
}
