// Slot names, the saves folder, and states through files.
#include "persist/states/state_slot.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/crash/crash_report.h"
#include "persist/states/state_format.h"
#include "persist/states/state_identity.h"
#include "platform/files/file_replace.h"
#include "platform/files/paths.h"
#include "platform/files/regular_file.h"
#include "runtime/system/game_info.h"

const char* const saves_dir = "saves";

namespace {

// An optional separate folder for the quick slot; empty means saves_dir.
const char* const quick_slot_dir = "";

bool state_io_refused() {
    const game_info* info = active_game_info;
    return info != nullptr && info->state_io_allowed != nullptr && !info->state_io_allowed();
}

bool starts_with_saves_folder(const char* dir) {
    return std::strncmp(dir, "saves/", 6) == 0 || std::strncmp(dir, "saves\\", 6) == 0;
}

// The whole file when it is a regular file of 1 byte to 16 MiB. It is
// opened without blocking, so a FIFO or a device in a slot's place is
// refused at once instead of holding the game until a writer comes.
platform_read_result read_state_file(const char* path, std::vector<uint8_t>* bytes) {
    const platform_read_result result = platform_read_regular_file(path, state_load_max_length, bytes);
    return result == platform_read_ok && bytes->empty() ? platform_read_cannot_read : result;
}

// A state file's bytes into the machine, after its identity chunk agrees.
// The state must be whole: a file without the chunk (written before it
// existed) could also be one cut at a chunk boundary.
bool load_state_file_bytes(const std::vector<uint8_t>& bytes) {
    size_t state_length = 0;
    return state_identity_check(bytes.data(), bytes.size(), &state_length) &&
           state_load_buffer_whole(bytes.data(), state_length);
}

}  // namespace

void saves_dir_ensure() {
    if (starts_with_saves_folder(saves_dir)) platform_make_folder("saves");
    platform_make_folder(saves_dir);
    if (quick_slot_dir[0] != '\0' && std::strcmp(quick_slot_dir, saves_dir) != 0) {
        if (starts_with_saves_folder(quick_slot_dir)) platform_make_folder("saves");
        platform_make_folder(quick_slot_dir);
    }
}

void state_slot_path(int slot, char* out, size_t out_size) {
    if (out == nullptr || out_size == 0) return;
    const game_info* info = active_game_info;
    const char* prefix = info != nullptr ? info->state_prefix : nullptr;
    const char* name = info != nullptr ? info->name : nullptr;
    if (slot == state_quick_slot) {
        const char* dir = quick_slot_dir[0] != '\0' ? quick_slot_dir : saves_dir;
        if (prefix != nullptr) std::snprintf(out, out_size, "%s/%squick.sav", dir, prefix);
        else if (name != nullptr) std::snprintf(out, out_size, "%s/%s_quick.sav", dir, name);
        else std::snprintf(out, out_size, "%s/quick.sav", dir);
    } else {
        if (prefix != nullptr) std::snprintf(out, out_size, "%s/%s%d.sav", saves_dir, prefix, slot);
        else if (name != nullptr) std::snprintf(out, out_size, "%s/%s_save%d.sav", saves_dir, name, slot);
        else std::snprintf(out, out_size, "%s/save%d.sav", saves_dir, slot);
    }
}

int state_slot_io(int op, int slot) {
    saves_dir_ensure();
    char path[128];
    state_slot_path(slot, path, sizeof path);
    const bool save = op == 1;
    std::printf("*** %s slot %d: %s\n", save ? "Saving" : "Loading", slot, path);
    std::fflush(stdout);
    breadcrumb_log("savestate %s: %s", save ? "save" : "load", path);
    if (save) return state_write_file(path) ? 1 : 0;
    if (state_io_refused()) return 0;
    std::vector<uint8_t> bytes;
    const platform_read_result read = read_state_file(path, &bytes);
    if (read == platform_read_missing) return 0;  // an empty slot is not an error
    if (read == platform_read_ok && load_state_file_bytes(bytes)) return 1;
    std::printf("*** Loading slot %d FAILED: %s is damaged or belongs to another cartridge\n", slot, path);
    std::fflush(stdout);
    return 0;
}

bool state_write_file(const char* path) {
    if (state_io_refused()) return false;
    const bool guarded = active_game_info != nullptr && active_game_info->guard_id != nullptr &&
                         active_game_info->guard_id() != nullptr;
    const uint64_t length = state_save_buffer(nullptr, 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const bool built = length != 0 && state_save_buffer(bytes.data(), bytes.size()) == length;
    if (built) state_identity_append(&bytes);
    std::string error;
    if (built && platform_replace_file(path, bytes.data(), bytes.size(), false, &error)) return true;
    // A guarded game's saves fail silently, as its guard asks.
    if (!guarded) {
        std::printf("Save write error: %s\n", path);
        std::fflush(stdout);
        if (!error.empty()) std::fprintf(stderr, "savestate: %s\n", error.c_str());
    }
    return false;
}

bool state_load_file(const char* path) {
    if (state_io_refused()) return false;
    std::vector<uint8_t> bytes;
    return read_state_file(path, &bytes) == platform_read_ok && load_state_file_bytes(bytes);
}
