// Minimal form of the launcher shell until it is built: there is no launcher
// window, so the host selects the ROM itself.
#include "launcher/shell/launcher_window.h"

int dvl_run_window(const char*, launcher_settings*, launcher_config*, const char*, const char*,
                   char* out_path, size_t out_size) {
    if (out_path && out_size) out_path[0] = '\0';
    return launcher_action_no_window;
}

void dvl_set_ingame(int) {}
