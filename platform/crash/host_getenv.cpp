// Environment switches of the host: OSTREL_<name>, then <game prefix>_<name>.
#include "platform/crash/host_fatal.h"

#include <cstdio>
#include <string>

#include "platform/env.h"

namespace {
// Set through host_set_env_prefix; while it is empty, host_getenv looks only at the OSTREL_ name.
std::string env_prefix;

// Empty values count as unset.
const char* lookup_non_empty(const char* name) {
    const char* value = platform_getenv(name);
    return value && value[0] ? value : nullptr;
}
}  // namespace

void host_set_env_prefix(const char* prefix) { env_prefix = prefix ? prefix : ""; }

const char* host_getenv(const char* name) {
    char full[96];
    // snprintf returns the length the whole name needs, so a name that does not fit the 96 bytes
    // skips this lookup rather than reading a cut-off name.
    int n = std::snprintf(full, sizeof full, "OSTREL_%s", name);
    if (n > 0 && n < (int)sizeof full) {
        if (const char* value = lookup_non_empty(full)) return value;
    }
    if (env_prefix.empty()) return nullptr;
    n = std::snprintf(full, sizeof full, "%s_%s", env_prefix.c_str(), name);
    // A prefixed name too long for the buffer is treated as unset.
    if (n <= 0 || n >= (int)sizeof full) return nullptr;
    return lookup_non_empty(full);
}
