// Run-ahead snapshots.
#include "persist/rewind/runahead_snapshot.h"

#include <cstring>

#include "persist/states/resume_record.h"
#include "persist/states/state_format.h"
#include "platform/host_lock.h"
#include "runtime/system/game_info.h"
#include "runtime/system/snes_init.h"
#include "runtime/system/snes_system.h"

// The tail is the 4-byte game-chunk length plus the record, so this assert keeps the constant in
// the header in step with the record's size.
static_assert(runahead_record_tail == 4 + sizeof(rbrs_record));

namespace {

// Little-endian, whatever the host's byte order.
uint32_t get_u32(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); }
void put_u32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) at[i] = uint8_t(value >> (8 * i));
}

}  // namespace

// The state's length is measured by saving into a null buffer of capacity 0. UINT64_MAX means it
// cannot be measured or the sum overflows. Example: a state of 300000 bytes with no game or extra
// bytes needs 318572.
uint64_t runahead_snapshot_size() {
    const game_info* info = active_game_info;
    const uint64_t a = info != nullptr && info->snapshot_size != nullptr ? info->snapshot_size() : 0;
    const uint64_t b = snapshot_extra_size_hook != nullptr ? snapshot_extra_size_hook() : 0;
    const uint64_t state = state_save_buffer(nullptr, 0);
    if (state == 0) return UINT64_MAX;
    uint64_t total = runahead_record_tail + state;
    if (a > UINT64_MAX - total) return UINT64_MAX;
    total += a;
    if (b > UINT64_MAX - total) return UINT64_MAX;
    return total + b;
}

// Layout: the state in bytes 0..s, the game chunk in s..s+g, g as a u32, then the record. A game
// chunk must be non-empty, leave room for the tail and fit in a u32.
uint64_t runahead_snapshot_save(uint8_t* buffer, uint64_t capacity) {
    if (buffer == nullptr || snes_sys == nullptr) return 0;
    const uint64_t s = state_save_buffer(buffer, capacity);
    if (s == 0 || capacity < runahead_record_tail || s > capacity - runahead_record_tail) return 0;
    uint64_t g = 0;
    const game_info* info = active_game_info;
    if (info != nullptr && info->snapshot_write != nullptr) {
        g = info->snapshot_write(buffer + s, capacity - s - runahead_record_tail);
        if (g == 0 || g > capacity - s - runahead_record_tail || g > UINT32_MAX) return 0;
    }
    put_u32(buffer + s + g, uint32_t(g));
    rbrs_record record;
    // The record is captured under the host audio lock.
    host_audio_lock();
    rbrs_capture(&record);
    host_audio_unlock();
    std::memcpy(buffer + s + g + 4, &record, sizeof record);
    return s + g + runahead_record_tail;
}

// Reads from the end: the record is last, and g sits just before it. Checking g against the length
// keeps s from wrapping below zero.
bool runahead_snapshot_load(const uint8_t* buffer, uint64_t length) {
    if (buffer == nullptr || snes_sys == nullptr || length <= runahead_record_tail) return false;
    rbrs_record record;
    std::memcpy(&record, buffer + length - sizeof record, sizeof record);
    if (!rbrs_valid(&record)) return false;
    const uint64_t g = get_u32(buffer + length - runahead_record_tail);
    if (g > length - runahead_record_tail) return false;
    const uint64_t s = length - runahead_record_tail - g;

    // Both globals get their earlier values back whether or not the load succeeds.
    const uint8_t keep_audio = state_load_keep_audio;
    const uint64_t generation = state_generation;
    state_load_keep_audio = 1;
    bool ok = state_load_buffer(buffer, s);
    state_load_keep_audio = keep_audio;
    state_generation = generation;
    // The game chunk is read only when there is one. A chunk whose game has no reader fails the
    // load.
    if (ok && g != 0) {
        const game_info* info = active_game_info;
        ok = info != nullptr && info->snapshot_read != nullptr && info->snapshot_read(buffer + s, g) != 0;
    }
    host_audio_lock();
    // The frame-boundary record is restored only when the state and the game chunk both loaded.
    if (ok) rbrs_restore(&record);
    host_audio_unlock();
    return ok;
}
