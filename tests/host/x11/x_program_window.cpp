#include "tests/host/x11/x_program_window.h"

#if MOSSEL_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/env.h"

namespace {

Display* display_of(const x_program_window& target) { return static_cast<Display*>(target.display); }

Window window_of(Display* display, Window window, Atom pid_atom, long pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool match = false;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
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

bool x_program_window_find(const std::string& display_name, const std::string& xauthority, int pid,
                           x_program_window* out, std::string* error) {
    // The authority file is read when the display opens.
    const char* kept = platform_getenv("XAUTHORITY");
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
        XCloseDisplay(display);
        *error = "no window of process " + std::to_string(pid) + " on " + display_name;
        return false;
    }
    out->display = display;
    out->window = window;
    return true;
}

void x_program_window_key(const x_program_window& target, const char* key_name) {
    Display* display = display_of(target);
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xkey.type = type;
        event.xkey.window = target.window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym(key_name));
        event.xkey.same_screen = True;
        event.xkey.time = CurrentTime;
        XSendEvent(display, target.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XSync(display, False);
    }
}

void x_program_window_close(const x_program_window& target, x_close_way way) {
    Display* display = display_of(target);
    if (way == x_close_way::destroy) {
        XDestroyWindow(display, target.window);
    } else {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = target.window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, target.window, False, NoEventMask, &event);
    }
    XSync(display, False);
}

void x_program_window_release(x_program_window* target) {
    if (target->display != nullptr) XCloseDisplay(display_of(*target));
    *target = x_program_window{};
}

#else

bool x_program_window_find(const std::string&, const std::string&, int, x_program_window*, std::string* error) {
    *error = "the tests were built without the X client library";
    return false;
}
void x_program_window_key(const x_program_window&, const char*) {}
void x_program_window_close(const x_program_window&, x_close_way) {}
void x_program_window_release(x_program_window* target) { *target = x_program_window{}; }

#endif
