#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// What a window manager or an embedding host does to windows, done from a connection of the test's own:
// map, unmap, WM_STATE and _NET_WM_STATE, a host's parent window, and reading back a window's pixels.
class XWindows
{
public:
    XWindows() : c (xcb_connect (nullptr, nullptr))
    {
        if (xcb_connection_has_error (c))
            return;
        root = xcb_setup_roots_iterator (xcb_get_setup (c)).data->root;
        wmState = atom ("WM_STATE");
        netWmState = atom ("_NET_WM_STATE");
        netWmStateHidden = atom ("_NET_WM_STATE_HIDDEN");
    }

    ~XWindows() { xcb_disconnect (c); }

    bool ok() const { return ! xcb_connection_has_error (c); }

    static xcb_window_t of (juce::Component& c)
    {
        auto* peer = c.getPeer();
        return peer != nullptr ? (xcb_window_t) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    // Returns once the server has done everything asked so far.
    void sync() { std::free (xcb_get_input_focus_reply (c, xcb_get_input_focus (c), nullptr)); }

    void map (xcb_window_t w)
    {
        xcb_map_window (c, w);
        sync();
    }

    void unmap (xcb_window_t w)
    {
        xcb_unmap_window (c, w);
        sync();
    }

    // ICCCM states: 1 normal, 3 iconic.
    void setWmState (xcb_window_t w, uint32_t state)
    {
        const uint32_t data[] = { state, 0 };
        xcb_change_property (c, XCB_PROP_MODE_REPLACE, w, wmState, wmState, 32, 2, data);
        sync();
    }

    void setHidden (xcb_window_t w, bool hidden)
    {
        if (hidden)
            xcb_change_property (c, XCB_PROP_MODE_REPLACE, w, netWmState, XCB_ATOM_ATOM, 32, 1, &netWmStateHidden);
        else
            xcb_delete_property (c, w, netWmState);
        sync();
    }

    // A host's window, mapped, to embed an editor in; in a window manager's frame when given one.
    xcb_window_t createParent (int width, int height, xcb_window_t frame = 0)
    {
        const auto w = xcb_generate_id (c);
        const auto* screen = xcb_setup_roots_iterator (xcb_get_setup (c)).data;
        xcb_create_window (c, XCB_COPY_FROM_PARENT, w, frame != 0 ? frame : root, 0, 0, (uint16_t) width,
                           (uint16_t) height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window (c, w);
        sync();
        return w;
    }

    void destroy (xcb_window_t w)
    {
        xcb_destroy_window (c, w);
        sync();
    }

    // The window's pixels as the server holds them (a 24-bit screen), opaque RGB.
    juce::Image grab (xcb_window_t w, int width, int height)
    {
        juce::Image out (juce::Image::RGB, width, height, true);
        auto* reply = xcb_get_image_reply (
            c, xcb_get_image (c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, (uint16_t) width, (uint16_t) height, ~0u),
            nullptr);
        if (reply == nullptr)
            return {};
        const auto* data = xcb_get_image_data (reply);
        const auto length = xcb_get_image_data_length (reply);
        if (length >= width * height * 4)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto* p = data + (y * width + x) * 4; // B, G, R, pad
                    out.setPixelAt (x, y, juce::Colour (p[2], p[1], p[0]));
                }
        std::free (reply);
        return out;
    }

private:
    xcb_atom_t atom (const char* name)
    {
        auto* r = xcb_intern_atom_reply (c, xcb_intern_atom (c, 0, (uint16_t) std::strlen (name), name), nullptr);
        const auto a = r != nullptr ? r->atom : (xcb_atom_t) XCB_ATOM_NONE;
        std::free (r);
        return a;
    }

    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t wmState = 0, netWmState = 0, netWmStateHidden = 0;
};
