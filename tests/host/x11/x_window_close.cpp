/*
 * Opens the named display with an optional authority file and searches the whole window tree for
 * the window whose _NET_WM_PID is pid. It closes that window either by destroying it or by sending
 * WM_DELETE_WINDOW. The connection lasts only for this one call. Without the X library the call
 * just reports failure.
 */
#include "tests/host/x11/x_window_close.h"

#if MOSSEL_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/env.h"

namespace {

Window window_of(Display* display, Window window, Atom pid_atom, long pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool match = false;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        // A match needs exactly one 32-bit item equal to pid. Otherwise the children are searched
        // in order, and the first match at any depth wins.
        match = count == 1 && format == 32 && *reinterpret_cast<long*>(data) == pid;
        XFree(data);
    }
    if (match) return window;
    Window root, parent, *children = nullptr;
    unsigned int child_count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &child_count)) {
        for (unsigned int i = 0; i < child_count && found == 0; i++)
            found = window_of(display, children[i], pid_atom, pid);
        if (children != nullptr) XFree(children);
    }
    return found;
}

}  // namespace

bool x_window_close(const std::string& display_name, const std::string& xauthority, int pid, x_close_way way,
                    std::string* error) {
    // The authority file is read when the display opens.
    const char* kept = platform_getenv("XAUTHORITY");
    // Copied because setting XAUTHORITY may invalidate the pointer getenv returned. Put back right
    // after the open, or unset when it was unset before.
    const std::string kept_value = kept != nullptr ? kept : "";
    if (!xauthority.empty()) platform_setenv("XAUTHORITY", xauthority.c_str());
    Display* display = XOpenDisplay(display_name.c_str());
    platform_setenv("XAUTHORITY", kept != nullptr ? kept_value.c_str() : nullptr);
    if (display == nullptr) {
        *error = "cannot open X display " + display_name;
        return false;
    }
    const Window window =
        window_of(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WM_PID", False), pid);
    if (window == 0) {
        // The connection is closed on every path out, whether a window was found or not.
        XCloseDisplay(display);
        *error = "no window of process " + std::to_string(pid) + " on " + display_name;
        return false;
    }
    if (way == x_close_way::destroy) {
        XDestroyWindow(display, window);
    } else {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // An empty event mask sends the message to the client that created the window, which is
        // the program whose close handling is under test.
        XSendEvent(display, window, False, NoEventMask, &event);
    }
    // The sync makes the destroy or the message reach the server before the connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

#else

bool x_window_close(const std::string&, const std::string&, int, x_close_way, std::string* error) {
    *error = "the tests were built without the X client library";
    return false;
}

#endif
