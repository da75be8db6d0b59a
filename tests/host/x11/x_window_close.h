// Closing another program's window from outside, as a window manager does:
// asking it to close (the WM_DELETE_WINDOW message of the close button) or
// destroying it outright.
#pragma once
#include <string>

enum class x_close_way { ask, destroy };

// Closes the top-level window whose _NET_WM_PID is pid on the X display
// named, reached with the given authority file (empty: none). False with
// *error when the display cannot be opened or no such window exists.
bool x_window_close(const std::string& display, const std::string& xauthority, int pid, x_close_way way,
                    std::string* error);
