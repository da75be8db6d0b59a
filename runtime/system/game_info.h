// The game's hook record: how the generated game program plugs its frame
// entry, draw hook, reset hooks and save-state hooks into the runtime. One
// record is installed at a time (snes_set_game_info); every hook may be null.
#pragma once
#include <cstddef>
#include <cstdint>

struct state_stream;

using game_info_hook_fn = void (*)();
using game_info_save_extra_fn = void (*)(state_stream* s);
using game_info_load_extra_fn = void (*)(state_stream* s, uint32_t version);
using game_info_after_load_fn = void (*)(uint32_t version);
using game_info_snapshot_size_fn = uint64_t (*)();  // 0: cannot snapshot now
using game_info_snapshot_write_fn = uint64_t (*)(uint8_t* buffer, uint64_t capacity);  // bytes written, 0 failure
using game_info_snapshot_read_fn = int (*)(const uint8_t* data, uint64_t length);     // non-zero: taken back
using game_info_guard_id_fn = const char* (*)();
// Veto on one state's bytes (after its guard is removed); false refuses it.
using game_info_state_blob_allowed_fn = bool (*)(const uint8_t* data, uint64_t length);
// Veto on every save and load for now; false refuses.
using game_info_state_io_allowed_fn = bool (*)();
// May rewrite the input word; false skips the frame.
using game_info_input_filter_fn = bool (*)(uint32_t* input);

struct game_info {
    const char* name;  // null: "unknown"
    game_info_hook_fn init;
    game_info_hook_fn run_frame;
    game_info_hook_fn draw_frame;
    uint8_t reserved[8];
    const char* state_prefix;
    game_info_save_extra_fn save_extra;
    game_info_load_extra_fn load_extra;
    game_info_after_load_fn after_load;
    game_info_hook_fn spare_hook;  // never called by the runtime
    game_info_hook_fn after_reset;
    uint32_t coverage_default;
    uint32_t min_state_version;
    game_info_snapshot_size_fn snapshot_size;
    game_info_snapshot_write_fn snapshot_write;
    game_info_snapshot_read_fn snapshot_read;
    game_info_guard_id_fn guard_id;
    game_info_state_blob_allowed_fn state_blob_allowed;
    game_info_state_io_allowed_fn state_io_allowed;
    game_info_input_filter_fn input_filter;
    game_info_hook_fn end_of_frame;
};
static_assert(offsetof(game_info, reserved) == 32);
static_assert(offsetof(game_info, state_prefix) == 40);
static_assert(offsetof(game_info, after_reset) == 80);
static_assert(offsetof(game_info, coverage_default) == 88);
static_assert(offsetof(game_info, min_state_version) == 92);
static_assert(offsetof(game_info, snapshot_size) == 96);
static_assert(offsetof(game_info, input_filter) == 144);
static_assert(sizeof(game_info) == 160);

extern const game_info* active_game_info;

// The installed record's name, or "unknown".
const char* game_name_or_unknown();
