// OSTREL_CRASH_TEST: a developer drill that drives a run into either crash path.
#include <cstdint>
#include <cstring>

#include "diagnostics/crash/crash_report.h"
#include "platform/crash/crash_signals.h"
#include "platform/env.h"
#include "platform/crash/host_fatal.h"

namespace {

enum class drill_state { unread, off, on };
// Read lazily on the first call and never again, so changing the variable later in the run has no
// effect.
drill_state state = drill_state::unread;
char drill_value[256];
int32_t calls = 0;

}  // namespace

void crash_test_tick() {
    if (state == drill_state::unread) {
        const char* value = platform_getenv("OSTREL_CRASH_TEST");
        state = value != nullptr && value[0] != '\0' ? drill_state::on : drill_state::off;
        if (state == drill_state::on) {
            // The value is kept in a private copy for the comparison at the 120th call; a longer
            // value is cut to 255 bytes.
            std::strncpy(drill_value, value, sizeof drill_value - 1);
            drill_value[sizeof drill_value - 1] = '\0';
        }
    }
    if (state != drill_state::on) return;
    // Only calls made while the drill is on are counted, and it fires on exactly the 120th; any
    // value other than "die" takes the access-fault path.
    if (++calls != 120) return;
    breadcrumb_log("OSTREL_CRASH_TEST firing (mode=%s)", drill_value);
    if (std::strcmp(drill_value, "die") == 0) host_fatal("OSTREL_CRASH_TEST=die drill");
    platform_raise_access_fault();
}
