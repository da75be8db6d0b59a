// The gamepad binding store: per pad layout a default mapping plus up to 16
// per-controller mappings keyed by SDL joystick GUID text, loaded lazily
// from an input.ini and rewritten whole after every change. Lines outside
// [gamepads], [mapping] and [mapping.<guid>] belong to other readers and
// survive every rewrite. The store knows nothing of players.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int pad_max_actions = 24;
constexpr int pad_max_devices = 16;
constexpr int DVL_PAD_MAX_STORES = 4;
constexpr size_t pad_path_size = 1024;

struct pad_spec {
    const char* const* action_names;     // lower case
    const char* const* default_sources;  // "" = unbound
    int32_t action_count;                // clamped to 0..24 on use
    int32_t group_length;                // the d-pad group checked for duplicates
    int32_t default_deadzone;
    int32_t key_width;           // 0: the longest action name, at least 11
    const char* header;          // written when the file has nothing else
    const char* const* markers;  // null-terminated or null
    int32_t group_start;
};

struct pad_device {
    char guid[40];
    char name[64];
    int32_t name_custom;
    int32_t deadzone;
    char map[pad_max_actions][48];
    int32_t used;
};

struct pad_store {
    const pad_spec* spec;  // null: free pool slot
    char defaults[pad_max_actions][48];
    pad_device devices[pad_max_devices];
    int32_t loaded;
    char path[pad_path_size];
};

// The pool store of a spec, claimed on first use; null (with one log line)
// when all are taken.
pad_store* pad_binds(const pad_spec* spec);
// The loaded store (path null: "input.ini"); null when it cannot be claimed
// or the path does not fit.
pad_store* padstore_open(const pad_spec* spec, const char* path);

void padstore_reload(const pad_spec* spec, const char* path);
int padstore_deadzone(const pad_spec* spec, const char* path, const char* guid);
void padstore_forget(const pad_spec* spec, const char* path, const char* guid);
int padstore_device_at(const pad_spec* spec, const char* path, int n, char* guid_out, size_t guid_size,
                       char* name_out, size_t name_size);
int padstore_device_count(const pad_spec* spec, const char* path);
void padstore_binding_text(const pad_spec* spec, const char* path, const char* guid, int action, char* out,
                           size_t size);
void padstore_device_name(const pad_spec* spec, const char* path, const char* guid, char* out, size_t size);
int padstore_is_name_custom(const pad_spec* spec, const char* path, const char* guid);
void padstore_remember_device(const pad_spec* spec, const char* path, const char* guid, const char* name,
                              int deadzone);
void padstore_rename_device(const pad_spec* spec, const char* path, const char* guid, const char* name);
void padstore_reset_device(const pad_spec* spec, const char* path, const char* guid);
void padstore_set_device(const pad_spec* spec, const char* path, const char* guid, const char* name, int custom,
                         int deadzone);
// kind 1 button, 2 axis (sign < 0 '-', else '+'), anything else unbound.
void padstore_set_binding(const pad_spec* spec, const char* path, const char* guid, int action, int kind,
                          int index, int sign);

// Internal steps, open for tests.
pad_device* padstore_find_or_add(pad_store* store, const char* guid);
int padstore_dedupe(const pad_spec* spec, char (*map)[48]);
// Rewrites the file; 0 when it was not written (the store stays as it is).
int padstore_write(pad_store* store, const char* path);
void padstore_copy_spec_defaults(const pad_spec* spec, char (*map)[48]);

// Test seam: frees every pool store.
void padstore_pool_reset();
