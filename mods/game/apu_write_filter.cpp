/*
 * Runs the registered APU write filters in order and stops at the first one that consumes the
 * write; a throwing filter is reported and the write passes through.
 */
#include "mods/game/apu_write_filter.h"

#include "mods/mod_failure.h"
#include "mods/game/mod_plugin_registries.h"

extern "C" int32_t snes_mod_runtime_filter_apu_write_c(uint16_t address, uint8_t value) {
    for (mod_apu_write_filter filter : mod_apu_write_filters()) {
        if (filter == nullptr) continue;
        try {
            // A filter returning true ends the loop, so filters after it never see this write.
            if (filter(address, value)) return 1;
        } catch (...) {
            mods_report_current_exception("snes_mod_runtime_filter_apu_write_c");
            return 0;
        }
    }
    return 0;
}
