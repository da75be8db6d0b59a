#include <cstdio>
#include <cstring>

#include "launcher/shell/pickers/picker_request.h"
#include "platform/env.h"

// DOVEL_PICKER_SELFTEST checks the desktop dialogs without opening the
// launcher: it reports whether a dialog program exists and what it answered.
bool picker_selftest() {
    const char* value = platform_getenv("DOVEL_PICKER_SELFTEST");
    if (!value || !value[0] || std::strcmp(value, "0") == 0 || std::strcmp(value, "false") == 0) return false;
    const bool available = picker_native_available();
    std::printf("[picker-selftest] native_available=%d\n", available ? 1 : 0);
    const int result = picker_open("Select game file", nullptr, 0, nullptr, picker_path_buffer, picker_path_size);
    const bool chosen = result == 1;
    std::printf("[picker-selftest] result=%d path=[%s]\n", chosen ? 1 : 0, chosen ? picker_path_buffer : "");
    // A failed dialog is where the launcher would open its own browser.
    std::printf("[picker-selftest] builtin_fallback=%s\n", result < 0 ? "yes" : "no");
    std::fflush(stdout);
    return true;
}
