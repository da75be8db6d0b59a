// Battery RAM files.
#include "persist/sram_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "persist/states/state_slot.h"
#include "platform/files/file_replace.h"
#include "platform/files/file_status.h"
#include "platform/files/paths.h"
#include "platform/files/regular_file.h"
#include "runtime/system/game_info.h"
#include "runtime/system/snes_init.h"

namespace {

constexpr double quiet_seconds_before_save = 2.0;
// Far above any cartridge's battery RAM; a larger file is not this save.
constexpr uint64_t battery_file_read_limit = 16u << 20;

struct sram_file_state {
    bool loaded = false;
    // The file on disk was not loaded (wrong size or unreadable): the first
    // save moves it aside instead of replacing the player's bytes.
    bool keep_aside = false;
    std::string path;              // this cartridge's battery file
    std::vector<uint8_t> written;  // the bytes the file holds
    std::vector<uint8_t> seen;     // the RAM at the last poll
    double changed_at = 0;
};
sram_file_state sram;

bool battery_present() { return snes_sram != nullptr && snes_sram_size > 0; }

std::string battery_path() {
    char path[128];
    std::snprintf(path, sizeof path, "%s/save.srm", saves_dir);
    return path;
}

// The battery file of a cartridge that does not fit save.srm, named after
// the first 8 bytes of its image's SHA-256.
std::string own_battery_path() {
    char path[128];
    const uint8_t* id = snes_rom_sha256;
    std::snprintf(path, sizeof path, "%s/save-%02x%02x%02x%02x%02x%02x%02x%02x.srm", saves_dir, id[0], id[1], id[2],
                  id[3], id[4], id[5], id[6], id[7]);
    return path;
}

// False when nothing is there (or it cannot be looked at).
bool file_size(const std::string& path, uint64_t* size) {
    int64_t bytes = 0;
    int64_t modified = 0;
    bool regular = false;
    if (!platform_file_status(path.c_str(), &bytes, &modified, &regular)) return false;
    *size = uint64_t(bytes);
    return true;
}

// Whole file; false when it cannot be opened or read. Only a regular file
// is read, so a FIFO or a device in the save's place cannot stall the start.
bool read_whole(const std::string& path, std::vector<uint8_t>* out) {
    return platform_read_regular_file(path.c_str(), battery_file_read_limit, out) == platform_read_ok;
}

// Looked at, never opened: opening a FIFO would wait for a writer.
bool file_exists(const std::string& path) {
    uint64_t size = 0;
    return file_size(path, &size);
}

void migrate_legacy_file(const std::string& path) {
    const game_info* info = active_game_info;
    if (info == nullptr || info->name == nullptr || info->name[0] == '\0' || std::strcmp(saves_dir, "saves") != 0)
        return;
    if (file_exists(path)) return;
    char legacy[64];
    std::snprintf(legacy, sizeof legacy, "saves/%s.srm", info->name);
    std::vector<uint8_t> bytes;
    if (path == legacy || !read_whole(legacy, &bytes)) return;
    saves_dir_ensure();
    if (!file_publish(path.c_str(), bytes.data(), bytes.size())) return;
    std::fprintf(stderr, "[saves] migrated legacy %s -> %s\n", legacy, path.c_str());
}

// Loads a file holding exactly the battery RAM's size; false otherwise.
bool load_exact(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!read_whole(path, &bytes) || bytes.size() != snes_sram_size) return false;
    std::memcpy(snes_sram, bytes.data(), bytes.size());
    return true;
}

// Moves a file that was not loaded to the first free .bad name.
bool move_aside(const std::string& path) {
    for (int n = 0; n < 1000; n++) {
        const std::string target = path + (n == 0 ? ".bad" : ".bad" + std::to_string(n));
        if (file_exists(target)) continue;
        if (std::rename(path.c_str(), target.c_str()) != 0) break;
        std::fprintf(stderr, "[saves] kept the unloaded %s as %s\n", path.c_str(), target.c_str());
        return true;
    }
    std::fprintf(stderr, "Unable to keep %s aside; it is left in place\n", path.c_str());
    return false;
}

// save.srm, unless it holds another cartridge's battery RAM: a file of
// another size whose backup does not fit either (a fitting backup means it
// is this cartridge's save, damaged). That file is left as it is, and this
// cartridge keeps its battery RAM under a name of its own, which it keeps
// using once that file exists.
std::string choose_battery_file(const std::string& path) {
    uint64_t size = 0;
    const bool present = file_size(path, &size);
    if (present && size == snes_sram_size) return path;
    const std::string own = own_battery_path();
    uint64_t own_size = 0;
    if (!file_size(own, &own_size)) {
        if (!present) return path;
        uint64_t backup_size = 0;
        if (file_size(path + ".bak", &backup_size) && backup_size == snes_sram_size) return path;
    }
    if (present)
        std::fprintf(stderr, "[saves] %s holds %llu bytes, another cartridge's battery RAM (this one's is %u "
                     "bytes): it is left as it is, and this cartridge's is kept in %s\n",
                     path.c_str(), static_cast<unsigned long long>(size), snes_sram_size, own.c_str());
    return own;
}

}  // namespace

int file_publish(const char* path, const void* data, size_t length) {
    if (path == nullptr || path[0] == '\0' || (data == nullptr && length != 0)) return 0;
    std::string error;
    if (platform_replace_file(path, data, length, true, &error)) return 1;
    std::fprintf(stderr, "Unable to write %s (%s)\n", path, error.c_str());
    return 0;
}

void sram_load() {
    if (!battery_present()) return;
    migrate_legacy_file(battery_path());
    sram = sram_file_state{};
    sram.loaded = true;
    sram.path = choose_battery_file(battery_path());
    const std::string& path = sram.path;
    std::vector<uint8_t> bytes;
    if (read_whole(path, &bytes) && bytes.size() == snes_sram_size) {
        std::memcpy(snes_sram, bytes.data(), bytes.size());
    } else if (file_exists(path)) {
        std::fprintf(stderr, "Error reading %s\n", path.c_str());
        std::fprintf(stderr, "[saves] %s holds %zu bytes but the cartridge's battery RAM is %u bytes; "
                     "it was not loaded and is kept\n", path.c_str(), bytes.size(), snes_sram_size);
        sram.keep_aside = true;
        if (load_exact(path + ".bak"))
            std::fprintf(stderr, "[saves] loaded the previous save %s.bak instead\n", path.c_str());
    }
    sram.written.assign(snes_sram, snes_sram + snes_sram_size);
    sram.seen = sram.written;
}

int sram_save() {
    if (!battery_present()) return 1;
    saves_dir_ensure();
    if (sram.path.empty()) sram.path = choose_battery_file(battery_path());
    const std::string& path = sram.path;
    if (sram.keep_aside && file_exists(path)) {
        if (!move_aside(path)) return 0;
    }
    sram.keep_aside = false;
    if (!file_publish(path.c_str(), snes_sram, snes_sram_size)) return 0;
    sram.written.assign(snes_sram, snes_sram + snes_sram_size);
    return 1;
}

void sram_poll(double now_seconds) {
    if (!sram.loaded || !battery_present() || sram.seen.size() != snes_sram_size) return;
    if (std::memcmp(sram.seen.data(), snes_sram, snes_sram_size) != 0) {
        std::memcpy(sram.seen.data(), snes_sram, snes_sram_size);
        sram.changed_at = now_seconds;
        return;
    }
    if (now_seconds - sram.changed_at < quiet_seconds_before_save) return;
    if (sram.written.size() == snes_sram_size && std::memcmp(sram.written.data(), snes_sram, snes_sram_size) == 0)
        return;
    // A failed write is retried after the next quiet spell, not every frame.
    if (!sram_save()) sram.changed_at = now_seconds;
}
