// Reaching another program's window from a second X client, as the player's
// keyboard and the window manager do: key presses sent to it, and closing it
// from outside, either by asking (the WM_DELETE_WINDOW message of the close
// button) or by destroying it outright.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class x_close_way { ask, destroy };

// False when the tests were built without the X client library.
bool x_program_window_available();

struct x_program_window {
    void* display = nullptr;  // the client's connection
    unsigned long window = 0;
};

// Connects to the X display named (with the given authority file; empty:
// none) and finds the top-level window whose _NET_WM_PID is pid. False with
// *error when the display cannot be opened or no such window exists.
bool x_program_window_find(const std::string& display, const std::string& xauthority, int pid,
                           x_program_window* out, std::string* error);
// Finds the top-level dialog (_NET_WM_WINDOW_TYPE_DIALOG, as an error box
// is) with that title. False with *error when there is none.
bool x_dialog_window_find(const std::string& display, const std::string& xauthority, const std::string& title,
                          x_program_window* out, std::string* error);

// The window's title; empty when it has none.
std::string x_program_window_title(const x_program_window& target);

// Where a window is on its screen (its inside, frame not included) and the
// screen's size, in pixels.
struct x_window_place {
    int x = 0, y = 0, width = 0, height = 0;
    int screen_width = 0, screen_height = 0;
};
// False when the server cannot tell.
bool x_program_window_place(const x_program_window& target, x_window_place* place);
// Presses and releases the key of that X key name ("F11", "Escape").
void x_program_window_key(const x_program_window& target, const char* key_name);
void x_program_window_close(const x_program_window& target, x_close_way way);
// The window's inside as the X server holds it (what xwd would save), in
// 0x00RRGGBB rows of *width pixels; false when it cannot be read.
bool x_program_window_capture(const x_program_window& target, std::vector<uint32_t>* pixels, int* width,
                              int* height);
// Ends the connection.
void x_program_window_release(x_program_window* target);
