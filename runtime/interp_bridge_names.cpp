// Names of the interpreter activity frames on the recompiled call stack:
// one interned "interp@$XXXXXX" per entry address.
#include <cstdio>

#include "runtime/interp_bridge.h"

namespace {
constexpr uint32_t activity_slots = 4096;

struct activity_slot {
    uint8_t used;
    uint32_t address;
    char name[20];
};

activity_slot activity_table[activity_slots];
}  // namespace

const char* interp_activity_name(uint32_t address) {
    address &= 0xFFFFFF;
    for (uint32_t i = 0; i < activity_slots; i++) {
        // Unsigned, so the probe never goes negative.
        activity_slot& slot = activity_table[(i - 1615u * address) % activity_slots];
        if (!slot.used) {
            slot.used = 1;
            slot.address = address;
            snprintf(slot.name, sizeof slot.name, "interp@$%06X", address);
            return slot.name;
        }
        if (slot.address == address) return slot.name;
    }
    return "interp@(table full)";
}
