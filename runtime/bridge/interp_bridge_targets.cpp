// Addresses that always run interpreted, never called out to a body: the
// single-address switch and the target file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/env.h"
#include "platform/files/regular_file.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/bridge/interp_bridge_internal.h"

static std::vector<uint32_t> interp_targets;
static bool targets_loaded = false;

static void targets_read(const char* path) {
    // Only a regular file is read: a FIFO named by mistake cannot stall the first frame.
    FILE* file = platform_open_regular_file(path, platform_text_file_limit);
    if (file == nullptr) return;
    interp_targets.reserve(256);
    char line[66];
    while (fgets(line, sizeof line, file) != nullptr) {
        char* end = nullptr;
        unsigned long value = strtoul(line, &end, 16);
        if (end == line) continue;  // no hex digits
        interp_targets.push_back(uint32_t(value) & 0xFFFFFF);
    }
    fclose(file);
    std::sort(interp_targets.begin(), interp_targets.end());
}

void interp_targets_load() {
    interp_targets.clear();
    const char* path = platform_getenv("OSTREL_LLE_INTERP_TARGET_FILE");
    if (path != nullptr && path[0] != 0) targets_read(path);
    targets_loaded = true;
}

int interp_target_forced(uint32_t address24) {
    const interp_bridge_switches& sw = interp_switches();
    if (sw.has_target && sw.target == address24) return 1;
    if (!targets_loaded) interp_targets_load();
    return std::binary_search(interp_targets.begin(), interp_targets.end(), address24) ? 1 : 0;
}
