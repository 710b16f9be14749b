#include "WindowVisibility.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zq
{
namespace
{
constexpr uint32_t iconicState = 3; // ICCCM WM_STATE value of an iconified window
// How many calls an answer is trusted without any event from the server (two seconds at the editor's
// 60 Hz); the events cover every change, this only bounds the harm of one that went missing.
constexpr int callsPerWalk = 120;
constexpr int deepestTree = 64;

template <typename Reply>
struct Owned
{
    Reply* reply = nullptr;
    ~Owned() { std::free (reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};
} // namespace

struct WindowVisibility::Connection
{
    xcb_connection_t* c = nullptr;
    xcb_atom_t wmState = XCB_ATOM_NONE, netWmState = XCB_ATOM_NONE, netWmStateHidden = XCB_ATOM_NONE;
    xcb_window_t window = XCB_WINDOW_NONE;   // the component's own native window, as last asked
    xcb_window_t topLevel = XCB_WINDOW_NONE; // the window the window manager manages for it
    int callsUntilWalk = 0;
    bool answered = false, lastAnswer = true;

    ~Connection()
    {
        if (c != nullptr)
            xcb_disconnect (c);
    }

    bool open()
    {
        c = xcb_connect (nullptr, nullptr);
        if (xcb_connection_has_error (c))
            return false;

        const char* names[] = { "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" };
        xcb_intern_atom_cookie_t cookies[3];
        for (int i = 0; i < 3; ++i)
            cookies[i] = xcb_intern_atom (c, 0, (uint16_t) std::strlen (names[i]), names[i]);
        xcb_atom_t* atoms[] = { &wmState, &netWmState, &netWmStateHidden };
        for (int i = 0; i < 3; ++i)
        {
            Owned<xcb_intern_atom_reply_t> r { xcb_intern_atom_reply (c, cookies[i], nullptr) };
            if (! r)
                return false;
            *atoms[i] = r->atom;
        }
        return true;
    }

    xcb_get_property_cookie_t askProperty (xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
    {
        return xcb_get_property (c, 0, w, property, type, 0, 32);
    }

    // The managed top-level window: the highest window above ours that carries WM_STATE (a host's
    // window when we are embedded), else the one just below the root (no window manager).
    void findTopLevel()
    {
        std::vector<xcb_window_t> chain;
        for (auto w = window; w != XCB_WINDOW_NONE && (int) chain.size() < deepestTree;)
        {
            Owned<xcb_query_tree_reply_t> tree { xcb_query_tree_reply (c, xcb_query_tree (c, w), nullptr) };
            if (! tree)
                break;
            chain.push_back (w);
            if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
                break;
            w = tree->parent;
        }

        topLevel = chain.empty() ? (xcb_window_t) XCB_WINDOW_NONE : chain.back();

        // Any map, unmap, reparent or property change on the way up arrives as an event and asks again.
        const uint32_t mask[] = { XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE };
        for (auto w : chain)
            xcb_change_window_attributes (c, w, XCB_CW_EVENT_MASK, mask);

        std::vector<xcb_get_property_cookie_t> cookies;
        for (auto w : chain)
            cookies.push_back (askProperty (w, wmState, wmState));
        for (size_t i = 0; i < cookies.size(); ++i)
        {
            Owned<xcb_get_property_reply_t> r { xcb_get_property_reply (c, cookies[i], nullptr) };
            if (r && r->type == wmState)
                topLevel = chain[i];
        }
        callsUntilWalk = callsPerWalk;
    }

    bool isViewable (xcb_window_t ownWindow)
    {
        // Between changes the last answer holds: reading the events costs no round trip to the server.
        auto changed = false;
        while (auto* event = xcb_poll_for_event (c))
        {
            changed = true;
            std::free (event);
        }
        if (ownWindow != window || changed || --callsUntilWalk <= 0)
        {
            window = ownWindow;
            findTopLevel();
            answered = false;
        }
        if (answered)
            return lastAnswer;

        // One round trip: every question is sent before the first answer is read.
        const auto attributes = xcb_get_window_attributes (c, window);
        const auto hasTop = topLevel != XCB_WINDOW_NONE;
        xcb_get_property_cookie_t state {}, netState {};
        if (hasTop)
        {
            state = askProperty (topLevel, wmState, wmState);
            netState = askProperty (topLevel, netWmState, XCB_ATOM_ATOM);
        }

        Owned<xcb_get_window_attributes_reply_t> a { xcb_get_window_attributes_reply (c, attributes, nullptr) };
        auto iconic = false, hidden = false;
        if (hasTop)
        {
            Owned<xcb_get_property_reply_t> s { xcb_get_property_reply (c, state, nullptr) };
            if (s && s->type == wmState && s->format == 32 && xcb_get_property_value_length (s.reply) >= 4)
                iconic = static_cast<const uint32_t*> (xcb_get_property_value (s.reply))[0] == iconicState;

            Owned<xcb_get_property_reply_t> n { xcb_get_property_reply (c, netState, nullptr) };
            if (n && n->type == XCB_ATOM_ATOM && n->format == 32)
            {
                const auto* atoms = static_cast<const xcb_atom_t*> (xcb_get_property_value (n.reply));
                const auto count = xcb_get_property_value_length (n.reply) / 4;
                hidden = std::find (atoms, atoms + count, netWmStateHidden) != atoms + count;
            }
        }

        // A window that went away (its answer an error) is not seen either.
        lastAnswer = a && a->map_state == XCB_MAP_STATE_VIEWABLE && ! iconic && ! hidden;
        answered = true;
        return lastAnswer;
    }
};

WindowVisibility::WindowVisibility() = default;
WindowVisibility::~WindowVisibility() = default;

bool WindowVisibility::canBeSeen (juce::Component& component)
{
    // isShowing() would ask the server whether the window is iconified on every call; the question
    // below covers that with the rest, so only the components' own flags are read here.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return false;

    if (! triedToConnect)
    {
        triedToConnect = true;
        x = std::make_unique<Connection>();
        if (! x->open())
            x.reset();
    }
    // Without a connection of our own (no X server, or it went away) isShowing() is all there is.
    if (x == nullptr || xcb_connection_has_error (x->c))
        return component.isShowing();

    return x->isViewable ((xcb_window_t) (juce::pointer_sized_uint) peer->getNativeHandle());
}
} // namespace zq
