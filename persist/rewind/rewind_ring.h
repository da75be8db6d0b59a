// Rewind: an in-memory save state (with a thumbnail) every few frames in a
// fixed ring; the filmstrip browses it and applying an entry loads it and
// forgets everything newer. Main thread only.
#pragma once
#include <cstdint>

#include "persist/states/thumbnail.h"

struct rewind_slot {
    uint8_t* data;
    uint64_t length;
    uint64_t capacity;
    uint32_t thumbnail[thumb_pixels];
    int32_t has_thumbnail;
    int32_t valid;
};

struct rewind_ring {
    int enabled;
    int initialised;
    int configured_enabled;
    int configured_depth;
    int configured_interval;
    int depth;
    int interval;
    rewind_slot* slots;
    int head;
    int count;
    int selection;
    int browsing;
    int frames_since;
    uint64_t snapshot_size;
    uint32_t pending_thumbnail[thumb_pixels];
    int pending_thumbnail_valid;
};

// Read-only view for the filmstrip and tests.
const rewind_ring& rewind_state();
// Slot of history entry k (0 = newest), or null outside 0..count-1.
const rewind_slot* rewind_entry(int k);

// Values of 0 or less keep the previous ones; depth is held to 4..240 and
// the interval to 1..60.
void rewind_configure(int enabled, int depth, int interval);
void rewind_init();
void rewind_free();
// The picture of the frame just drawn, given right before rewind_capture:
// kept as the pending thumbnail only when that capture takes a snapshot.
// stride: pixels between rows (0: packed).
void rewind_capture_thumb(const uint32_t* pixels, int width, int height, int stride = 0);
// After every simulated frame.
void rewind_capture();
// 1 when browsing starts (two entries at least).
int rewind_begin();
int rewind_active();
// Negative: one entry back in time; 0 or positive: one entry forward.
void rewind_step(int direction);
void rewind_apply();
void rewind_cancel();
