/*
 * Keeps one global ring of in-memory save states, one taken every interval frames, each with a
 * thumbnail downscaled from the frame that triggered it. rewind_configure stores launcher or
 * config values and rewind_init turns them, or the environment, into the depth and interval and
 * allocates the slot array once. After each frame the host calls rewind_capture_thumb and then
 * rewind_capture. rewind_begin, rewind_step and rewind_apply or rewind_cancel drive browsing,
 * addressing entries newest-first relative to head through slot_of_entry. rewind_free releases
 * everything but the configured values, so a later rewind_init starts over.
 */
#include "persist/rewind/rewind_ring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "persist/states/state_format.h"
#include "platform/env.h"

namespace {
// Scratch space used only by measure_snapshot; it is freed as soon as the length is known.
const uint64_t measure_capacity = 2097152;
const int default_depth = 60, default_interval = 6;
const int depth_min = 4, depth_max = 240, interval_min = 1, interval_max = 60;

// The ring starts enabled with the default depth and interval; configured_depth and
// configured_interval start at 0, which rewind_init reads as unset.
rewind_ring ring = [] {
    rewind_ring start{};
    start.enabled = 1;
    start.configured_enabled = 1;
    start.depth = default_depth;
    start.interval = default_interval;
    return start;
}();

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// head is the slot the next capture writes, so entry 0 (the newest) sits one slot before it.
// Example with depth 60, head 2 and k 4: 2 - 4 - 1 = -3, plus 60 gives slot 57.
int slot_of_entry(int k) {
    int index = ring.head - k - 1;
    while (index < 0) index += ring.depth;
    return index % ring.depth;
}

// A setting from the environment, clamped; the fallback when unset or empty.
int env_setting(const char* name, int fallback, int lo, int hi) {
    // atoi turns non-numeric text into 0, which the clamp then raises to lo; for example "abc" as
    // the depth gives 4.
    const char* text = platform_getenv(name);
    if (!text || !text[0]) return fallback;
    return clamp(std::atoi(text), lo, hi);
}

// Saves one state into scratch space only to learn its length, which rewind_capture then uses to
// size every slot buffer.
bool measure_snapshot() {
    uint8_t* scratch = (uint8_t*)std::malloc(measure_capacity);
    if (!scratch) return false;
    const uint64_t size = state_save_buffer(scratch, measure_capacity);
    std::free(scratch);
    if (size == 0) return false;
    ring.snapshot_size = size;
    std::fprintf(stderr, "[snes_rewind] snapshot is %zu bytes; ring is %.1f MB\n", (size_t)size,
                 ring.depth * (double)size / 1048576.0);
    return true;
}
}  // namespace

const rewind_ring& rewind_state() { return ring; }

const rewind_slot* rewind_entry(int k) {
    if (!ring.slots || k < 0 || k >= ring.count) return nullptr;
    return &ring.slots[slot_of_entry(k)];
}

void rewind_configure(int enabled, int depth, int interval) {
    ring.configured_enabled = enabled != 0;
    // config.ini and the launcher are held to the same bounds as the environment.
    if (depth > 0) ring.configured_depth = clamp(depth, depth_min, depth_max);
    if (interval > 0) ring.configured_interval = clamp(interval, interval_min, interval_max);
}

void rewind_init() {
    // Configured values take priority over the defaults, but the environment variables below still
    // override both.
    const int fallback_depth = ring.configured_depth > 0 ? ring.configured_depth : default_depth;
    const int fallback_interval = ring.configured_interval > 0 ? ring.configured_interval : default_interval;
    // Only rewind_free clears initialised, so any later call does nothing until the ring is freed.
    if (ring.initialised) return;
    ring.initialised = 1;
    if (!ring.configured_enabled) {
        ring.enabled = 0;
        return;
    }
    // Only a value starting with '0' turns rewind off; any other value leaves it on.
    const char* off = platform_getenv("OSTREL_REWIND");
    if (off && off[0] == '0') {
        ring.enabled = 0;
        return;
    }
    ring.depth = env_setting("OSTREL_REWIND_DEPTH", fallback_depth, depth_min, depth_max);
    ring.interval = env_setting("OSTREL_REWIND_INTERVAL", fallback_interval, interval_min, interval_max);
    // calloc leaves every slot with null data and valid 0; the snapshot buffers themselves are
    // allocated lazily by rewind_capture.
    ring.slots = (rewind_slot*)std::calloc((size_t)ring.depth, sizeof(rewind_slot));
    if (!ring.slots) {
        std::fprintf(stderr, "[snes_rewind] could not allocate %d slots; disabled\n", ring.depth);
        ring.enabled = 0;
        return;
    }
    // The seconds assume 60 frames per second: 60 snapshots every 6 frames give 6.0 s.
    std::fprintf(stderr, "[snes_rewind] %d snapshots every %d frames (%.1fs of history)\n", ring.depth,
                 ring.interval, ring.interval * ring.depth / 60.0);
}

void rewind_free() {
    // Frees each slot's data before the array itself. The configured values survive, and enabled
    // goes back to 1 so the next rewind_init decides it again.
    if (ring.slots)
        for (int i = 0; i < ring.depth; ++i) std::free(ring.slots[i].data);
    std::free(ring.slots);
    ring.slots = nullptr;
    ring.head = ring.count = ring.selection = ring.frames_since = 0;
    ring.snapshot_size = 0;
    ring.pending_thumbnail_valid = 0;
    ring.browsing = 0;
    ring.initialised = 0;
    ring.enabled = 1;
}

void rewind_capture_thumb(const uint32_t* pixels, int width, int height, int stride) {
    // Nothing is captured while browsing, so the history the filmstrip shows cannot shift under
    // it.
    if (!ring.enabled || !ring.slots || !pixels || width <= 0 || height <= 0 || ring.browsing) return;
    // Only the frame a snapshot follows is kept: the downscale would cost
    // more than the rest of the capture if it ran on every frame.
    if (ring.frames_since + 1 < ring.interval) return;
    thumbnail_downscale(ring.pending_thumbnail, pixels, width, height, stride);
    ring.pending_thumbnail_valid = 1;
}

void rewind_capture() {
    if (!ring.enabled || !ring.slots || ring.browsing) return;
    if (++ring.frames_since < ring.interval) return;
    ring.frames_since = 0;
    // The length is measured at the first due capture; if measuring fails, it is tried again one
    // interval later.
    if (ring.snapshot_size == 0 && !measure_snapshot()) return;
    rewind_slot& slot = ring.slots[ring.head];
    if (!slot.data) {
        // The slot gets an eighth of the measured length plus 4096 bytes as headroom, and the
        // buffer is reused when the ring wraps. Example: 400000 becomes 400000 + 50000 + 4096 =
        // 454096.
        slot.capacity = ring.snapshot_size + ring.snapshot_size / 8 + 4096;
        slot.data = (uint8_t*)std::malloc(slot.capacity);
        if (!slot.data) {
            slot.capacity = 0;
            return;
        }
    }
    // The ring is only read back when the player rewinds.
    const uint64_t length = state_save_buffer_cold(slot.data, slot.capacity);
    // head and count stay as they were, so the next capture retries the same slot. Its entry, the
    // oldest when the ring is full, is marked invalid, and applying it only ends browsing.
    if (length == 0) {
        slot.valid = 0;
        return;
    }
    slot.length = length;
    slot.valid = 1;
    slot.has_thumbnail = ring.pending_thumbnail_valid;
    if (slot.has_thumbnail) std::memcpy(slot.thumbnail, ring.pending_thumbnail, sizeof slot.thumbnail);
    // Once count reaches depth it stays there, and each capture overwrites the oldest entry.
    ring.head = (ring.head + 1) % ring.depth;
    if (ring.count < ring.depth) ++ring.count;
}

int rewind_begin() {
    // Browsing needs at least one entry besides the newest.
    if (!ring.enabled || !ring.slots || ring.count < 2) return 0;
    ring.browsing = 1;
    ring.selection = 0;
    return 1;
}

int rewind_active() { return ring.browsing; }

void rewind_step(int direction) {
    if (!ring.browsing) return;
    // A negative direction raises selection, moving toward older entries, clamped to 0..count-1.
    // With count 10 and selection 9, stepping back stays at 9.
    ring.selection = clamp(ring.selection + (direction < 0 ? 1 : -1), 0, ring.count - 1);
}

void rewind_apply() {
    rewind_slot* target = nullptr;
    if (ring.slots && ring.selection >= 0 && ring.selection < ring.count)
        target = &ring.slots[slot_of_entry(ring.selection)];
    if (!ring.browsing) return;
    ring.browsing = 0;
    // Browsing ends even when nothing is loaded.
    if (!target || !target->valid) return;
    if (!state_load_buffer(target->data, target->length)) {
        std::fprintf(stderr, "[snes_rewind] snapshot %d refused; staying put\n", ring.selection);
        return;
    }
    // Drops the entries newer than the loaded one. Example: selection 3, head 10 and count 20 give
    // count 17 and head 7. The loaded slot 6 becomes entry 0, and the next capture overwrites slot
    // 7.
    ring.count -= ring.selection;
    ring.head -= ring.selection;
    while (ring.head < 0) ring.head += ring.depth;
    ring.selection = 0;
    // Resetting frames_since puts the next snapshot a full interval after the loaded moment.
    ring.frames_since = 0;
}

void rewind_cancel() {
    // Cancelling leaves head, count and every slot as they were.
    ring.browsing = 0;
    ring.selection = 0;
}
