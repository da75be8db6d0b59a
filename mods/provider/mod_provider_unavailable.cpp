// The launcher's table while the mod manager is not initialised (a build
// without the supported dump's digest, a mods folder that could not be
// read): no packages and no install, and an error slot that says why, in the
// words of the start-up log, so the mods page can tell the player.
#include <string>

#include "mods/game/mod_runtime.h"
#include "mods/provider/mod_provider_slots.h"

namespace {

const char* unavailable_reason(void*) {
    return provider_guarded("provider_error", [] {
        static std::string reason;
        const std::string prefix = "Mods are unavailable: ";
        const std::string& last = mod_manager_instance().last_error;
        if (last.empty())
            reason = "Mods are unavailable.";
        else
            reason = last.rfind(prefix, 0) == 0 ? last : prefix + last;
        return reason.c_str();
    });
}

}  // namespace

extern "C" const mod_provider* snes_mod_runtime_unavailable_provider_c() {
    static const mod_provider table = [] {
        mod_provider t{};
        t.provider_error = unavailable_reason;
        t.archive_extension = snes_mod_runtime_provider.archive_extension;
        t.archive_description = snes_mod_runtime_provider.archive_description;
        return t;
    }();
    return &table;
}
