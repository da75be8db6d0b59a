/*
 * Clears the dirty flag on any pass where settings are not kept, so the exit writes nothing. Each
 * such change shows a toast, but the stderr note is printed only once per run.
 */
#include "host/app/settings_not_kept.h"

#include <cstdio>

#include "host/config/config_owner.h"
#include "host/config/host_config.h"
#include "persist/overlay/hud.h"

void settings_not_kept_poll() {
    if (!config_dirty || config_settings_kept()) return;
    config_dirty = 0;
    hud_toast("SETTING NOT KEPT", 0);
    static bool logged = false;
    if (logged) return;
    logged = true;
    std::fprintf(stderr, "[config.ini] Settings changed in play hold for this run only: %s is another program's "
                         "and is left as it is.\n", config_not_kept_path());
}
