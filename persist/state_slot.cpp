// Minimal form of the save-state slots until the save-data subsystem is built.
#include "persist/state_slot.h"

#include <cstdio>

int state_slot_io(int save, int slot) {
    std::fprintf(stderr, "state: %s slot %d is not available in this build\n", save ? "saving" : "loading",
                 slot);
    return 0;
}
