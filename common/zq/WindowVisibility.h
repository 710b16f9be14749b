#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zq
{
// Whether anyone can see a component: it is showing, its native window is viewable (mapped, and so is
// every window it sits in, a host's parent among them), and its top-level window is neither iconified
// nor marked hidden by the window manager. JUCE's isShowing() alone misses an embedding host that
// unmaps its own window and window managers that iconify a window but keep it mapped.
//
// It asks the X server over a connection of its own, and again only when the server reports a change
// to one of the windows on the way up (or every two seconds of calls); without X it knows only what
// isShowing() says. Message thread only.
class WindowVisibility
{
public:
    WindowVisibility();
    ~WindowVisibility();

    bool canBeSeen (juce::Component&);

private:
    struct Connection;
    std::unique_ptr<Connection> x;
    bool triedToConnect = false;

    JUCE_DECLARE_NON_COPYABLE (WindowVisibility)
};
} // namespace zq
