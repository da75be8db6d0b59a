/*
 * Acts as a second X client toward another program's windows. A find call opens the display with
 * an optional XAUTHORITY and walks the window tree depth first, for a window with the given
 * _NET_WM_PID or for a dialog with the given title. It keeps the connection in x_program_window
 * only when a window is found. The title, place, key, close and capture calls use that held
 * connection until release closes it. A process-wide error handler makes windows that vanish
 * during a walk count as not found.
 */
#include "tests/host/x11/x_program_window.h"

#if MOSSEL_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/env.h"

namespace {

Display* display_of(const x_program_window& target) { return static_cast<Display*>(target.display); }

// The first window at or below window (depth first) that matches; 0 when none.
Window first_window(Display* display, Window window, const std::function<bool(Window)>& matches) {
    // The window is tested before its children, so a matching parent is returned ahead of any
    // match below it.
    if (matches(window)) return window;
    Window root, parent, *children = nullptr;
    unsigned int child_count = 0;
    Window found = 0;
    // XQueryTree fails on a window gone since its parent was listed, and that branch then counts
    // as empty. The child list the library allocated is freed after the walk.
    if (XQueryTree(display, window, &root, &parent, &children, &child_count)) {
        for (unsigned int i = 0; i < child_count && found == 0; i++)
            found = first_window(display, children[i], matches);
        if (children != nullptr) XFree(children);
    }
    return found;
}

// The 32-bit items of a window's property of that type (at most max); none
// when it has no such property.
std::vector<long> property_items(Display* display, Window window, Atom property, Atom type, long max) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display, window, property, 0, max, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        // With format 32 the library hands each item over as a long, so the cast reads them
        // directly. Data in any other format is freed and gives no items.
        if (format == 32) items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return items;
}

// The window of process pid at or below window; 0 when none.
Window window_of(Display* display, Window window, long pid) {
    // Asked with False, so the atom is created if the server has none yet; a window without the
    // property just does not match.
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    return first_window(display, window, [&](Window candidate) {
        // Only one item is read, and it must equal pid exactly.
        return property_items(display, candidate, pid_atom, XA_CARDINAL, 1) == std::vector<long>{pid};
    });
}

// The window's title; empty when it has none.
std::string window_title(Display* display, Window window) {
    char* name = nullptr;
    // XFetchName gives no name for a window without WM_NAME; that case and a failed call both give
    // the empty title.
    if (!XFetchName(display, window, &name) || name == nullptr) return "";
    const std::string title = name;
    XFree(name);
    return title;
}

// The dialog (an error box) with that title at or below window; 0 when none.
Window dialog_of(Display* display, Window window, const std::string& title) {
    const Atom type_atom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    // The dialog type is held as a long so it compares directly with the property's items.
    const long dialog_type = long(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    return first_window(display, window, [&](Window candidate) {
        // Up to 8 types are read. A window that lists the dialog type among them must then also
        // have exactly that title.
        const std::vector<long> types = property_items(display, candidate, type_atom, XA_ATOM, 8);
        if (std::find(types.begin(), types.end(), dialog_type) == types.end()) return false;
        return window_title(display, candidate) == title;
    });
}

// The program's windows come and go as it runs (the launcher's as it
// starts), also while this client walks the tree or reads a window: the X
// library's default handler would end the test process over a window gone
// meanwhile. Such a window is simply not found; other errors keep the
// default handling.
XErrorHandler default_x_error_handler = nullptr;
int skip_gone_windows(Display* display, XErrorEvent* error) {
    // Returning 0 ignores the error; the failed call's own result then makes the walk treat that
    // window as absent.
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    return default_x_error_handler(display, error);
}

Display* display_open(const std::string& display_name, const std::string& xauthority, std::string* error) {
    // Installed once per process, on the first open; the handler it replaced is kept for every
    // other kind of error.
    if (default_x_error_handler == nullptr) default_x_error_handler = XSetErrorHandler(skip_gone_windows);
    // The authority file is read when the display opens.
    const char* kept = platform_getenv("XAUTHORITY");
    // The value is copied, because setting XAUTHORITY may invalidate the pointer getenv returned.
    // After the open it is put back, or unset again when it was unset before.
    const std::string kept_value = kept != nullptr ? kept : "";
    if (!xauthority.empty()) platform_setenv("XAUTHORITY", xauthority.c_str());
    Display* display = XOpenDisplay(display_name.c_str());
    platform_setenv("XAUTHORITY", kept != nullptr ? kept_value.c_str() : nullptr);
    if (display == nullptr) *error = "cannot open X display " + display_name;
    return display;
}

}  // namespace

bool x_program_window_available() { return true; }

// Keeps the display open with the window found, or closes it and says why.
static bool hold_window(Display* display, Window window, const std::string& missing, x_program_window* out,
                        std::string* error) {
    // With no window found the connection is closed here, so a false result leaves out untouched
    // and nothing to release.
    if (window == 0) {
        XCloseDisplay(display);
        *error = missing;
        return false;
    }
    out->display = display;
    out->window = window;
    return true;
}

bool x_program_window_find(const std::string& display_name, const std::string& xauthority, int pid,
                           x_program_window* out, std::string* error) {
    Display* display = display_open(display_name, xauthority, error);
    if (display == nullptr) return false;
    const Window window = window_of(display, DefaultRootWindow(display), pid);
    return hold_window(display, window, "no window of process " + std::to_string(pid) + " on " + display_name, out,
                       error);
}

bool x_dialog_window_find(const std::string& display_name, const std::string& xauthority, const std::string& title,
                          x_program_window* out, std::string* error) {
    Display* display = display_open(display_name, xauthority, error);
    if (display == nullptr) return false;
    const Window window = dialog_of(display, DefaultRootWindow(display), title);
    return hold_window(display, window, "no dialog titled '" + title + "' on " + display_name, out, error);
}

std::string x_program_window_title(const x_program_window& target) {
    return window_title(display_of(target), target.window);
}

bool x_program_window_place(const x_program_window& target, x_window_place* place) {
    Display* display = display_of(target);
    XWindowAttributes attributes;
    Window child;
    // XTranslateCoordinates gives the inside's top-left corner relative to the root, so the place
    // is in screen pixels whatever frame surrounds the window.
    if (!XGetWindowAttributes(display, target.window, &attributes) ||
        !XTranslateCoordinates(display, target.window, DefaultRootWindow(display), 0, 0, &place->x, &place->y, &child))
        return false;
    place->width = attributes.width;
    place->height = attributes.height;
    place->screen_width = WidthOfScreen(attributes.screen);
    place->screen_height = HeightOfScreen(attributes.screen);
    return true;
}

void x_program_window_key(const x_program_window& target, const char* key_name) {
    Display* display = display_of(target);
    // Each event is sent and synced before the next, so the press reaches the server ahead of the
    // release.
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xkey.type = type;
        event.xkey.window = target.window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym(key_name));
        event.xkey.same_screen = True;
        event.xkey.time = CurrentTime;
        // With propagate set and the key mask, the event goes to clients that selected key events
        // on this window, or on its nearest ancestor that has them.
        XSendEvent(display, target.window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XSync(display, False);
    }
}

void x_program_window_close(const x_program_window& target, x_close_way way) {
    Display* display = display_of(target);
    // destroy removes the window on the server without asking the program. ask sends the
    // WM_DELETE_WINDOW client message of a close button and leaves the program to act on it.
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
        // With an empty event mask the message goes to the client that created the window.
        XSendEvent(display, target.window, False, NoEventMask, &event);
    }
    // The sync makes the request reach the server before the call returns.
    XSync(display, False);
}

bool x_program_window_capture(const x_program_window& target, std::vector<uint32_t>* pixels, int* width,
                              int* height) {
    Display* display = display_of(target);
    XWindowAttributes attributes;
    // A window of zero width or height is refused before any image is asked for.
    if (!XGetWindowAttributes(display, target.window, &attributes) || attributes.width < 1 || attributes.height < 1)
        return false;
    XImage* image = XGetImage(display, target.window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    // Each channel's mask gives its place in the pixel value.
    const auto channel = [](unsigned long value, unsigned long mask) {
        // A zero mask gives 0. Otherwise the mask is shifted right until its lowest bit is set,
        // the value along with it, and the result is scaled to 0..255. For example, red_mask
        // 0xF800 with value 0xF800 gives 31 * 255 / 31 = 255.
        if (mask == 0) return uint32_t(0);
        while ((mask & 1) == 0) {
            mask >>= 1;
            value >>= 1;
        }
        return uint32_t((value & mask) * 255 / mask);
    };
    *width = attributes.width;
    *height = attributes.height;
    // Multiplied as size_t, so a large window's size cannot overflow an int product.
    pixels->resize(size_t(*width) * size_t(*height));
    // The image's own operations are what Xutil.h's macros call; that
    // header's macros stay out of the tests' unity batches.
    for (int y = 0; y < *height; y++)
        for (int x = 0; x < *width; x++) {
            const unsigned long value = image->f.get_pixel(image, x, y);
            (*pixels)[size_t(y) * size_t(*width) + size_t(x)] = channel(value, image->red_mask) << 16 |
                                                               channel(value, image->green_mask) << 8 |
                                                               channel(value, image->blue_mask);
        }
    // Freed once every pixel has been copied out.
    image->f.destroy_image(image);
    return true;
}

void x_program_window_release(x_program_window* target) {
    // A record without a connection is only reset. Afterwards display is null again, so a second
    // release does nothing.
    if (target->display != nullptr) XCloseDisplay(display_of(*target));
    *target = x_program_window{};
}

#else

// Built without the X library: availability is false, the find calls fail with a reason, and the
// rest do nothing or report failure.
bool x_program_window_available() { return false; }

bool x_program_window_find(const std::string&, const std::string&, int, x_program_window*, std::string* error) {
    *error = "the tests were built without the X client library";
    return false;
}
bool x_dialog_window_find(const std::string&, const std::string&, const std::string&, x_program_window*,
                          std::string* error) {
    *error = "the tests were built without the X client library";
    return false;
}
std::string x_program_window_title(const x_program_window&) { return ""; }
bool x_program_window_place(const x_program_window&, x_window_place*) { return false; }
void x_program_window_key(const x_program_window&, const char*) {}
void x_program_window_close(const x_program_window&, x_close_way) {}
bool x_program_window_capture(const x_program_window&, std::vector<uint32_t>*, int*, int*) { return false; }
void x_program_window_release(x_program_window* target) { *target = x_program_window{}; }

#endif
