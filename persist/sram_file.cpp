// Battery RAM files.
#include "persist/sram_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "persist/battery_file_choice.h"
#include "persist/battery_file_read.h"
#include "persist/battery_file_write.h"
#include "persist/battery_owner.h"
#include "persist/states/state_slot.h"
#include "platform/files/regular_file.h"
#include "runtime/system/game_info.h"
#include "runtime/system/snes_init.h"

namespace {

constexpr double quiet_seconds_before_save = 2.0;
// Far above any cartridge's battery RAM; a larger legacy file is not this save.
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
    std::string problem;           // why the last save failed or went through incomplete
    sram_load_notice load_notice = sram_load_quiet;
};
sram_file_state sram;

bool battery_present() { return snes_sram != nullptr && snes_sram_size > 0; }

std::string battery_path() { return shared_battery_path(saves_dir); }

// The whole legacy file; false when it cannot be opened or read. Only a
// regular file is read, so a FIFO or a device in its place cannot stall the
// start.
bool read_whole(const std::string& path, std::vector<uint8_t>* out) {
    return platform_read_regular_file(path.c_str(), battery_file_read_limit, out) == platform_read_ok;
}

// Looked at, never opened: opening a FIFO would wait for a writer.
bool file_exists(const std::string& path) {
    uint64_t size = 0;
    return battery_file_size(path, &size);
}

bool is_regular_file(const std::string& path) {
    uint64_t size = 0;
    bool regular = false;
    return battery_file_size(path, &size, &regular) && regular;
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

// Loads a file the game loads (battery_file_read); false otherwise.
bool load_exact(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (battery_file_read(path, snes_sram_size, &bytes) != battery_file_state::loads) return false;
    std::memcpy(snes_sram, bytes.data(), bytes.size());
    return true;
}

// The file this image loads and saves, with the reason told when it is not
// save.srm.
battery_file_choice choose_and_tell() {
    const battery_file_choice choice = choose_battery_file(saves_dir, snes_rom_sha256, snes_sram_size);
    const std::string text = battery_file_choice_text(saves_dir, choice, snes_sram_size);
    if (!text.empty()) std::fprintf(stderr, "%s\n", text.c_str());
    return choice;
}

bool is_shared_file(const std::string& path) { return path == battery_path(); }

// A save.srm without an owner record is taken by the first image that loads
// it, so that no other image of its size can take it later.
void claim_unowned_file(const std::string& path) {
    if (!is_shared_file(path) || !is_regular_file(path)) return;
    if (battery_owner_of(path, snes_rom_sha256) != battery_owner::nobody) return;
    std::string reason;
    if (battery_owner_record(path, snes_rom_sha256, &reason))
        std::fprintf(stderr, "[saves] %s had no owner record; it is this image's from now on\n", path.c_str());
    else
        std::fprintf(stderr, "[saves] Unable to record the owner of %s (%s)\n", path.c_str(), reason.c_str());
}

// Another copy of the program may have taken save.srm since the load, or
// its record may have become unreadable: this image's battery RAM then goes
// to its own file from now on. What the player is told of it; "" when the
// file stays.
std::string leave_a_shared_file_taken_since(std::string* path) {
    if (!is_shared_file(*path)) return "";
    std::string problem;
    const battery_owner owner = battery_owner_of(*path, snes_rom_sha256, &problem);
    if (owner != battery_owner::another_image && owner != battery_owner::unusable) return "";
    const std::string own = own_battery_path(saves_dir, snes_rom_sha256);
    const std::string record = battery_owner_path(*path);
    const std::string told =
        owner == battery_owner::another_image
            ? *path + " was taken by another image since this one started (see " + record +
                  "); this image's battery RAM goes to " + own + " from now on"
            : record + " cannot be read (" + problem + "), so " + *path +
                  " is no image's while it stands and is left as it is; this image's battery RAM goes to " + own +
                  " from now on. To go on from " + *path + ", remove " + record;
    std::fprintf(stderr, "[saves] %s\n", told.c_str());
    *path = own;
    // What was to be kept aside was save.srm, which is no longer this image's.
    sram.keep_aside = false;
    return told;
}

bool battery_ram_written() {
    return sram.written.size() == snes_sram_size &&
           std::memcmp(sram.written.data(), snes_sram, snes_sram_size) == 0;
}

sram_outcome write_battery_file() {
    sram.problem.clear();
    if (!battery_present()) return sram_nothing_written;
    saves_dir_ensure();
    if (sram.path.empty()) sram.path = choose_and_tell().path;
    const std::string moved = leave_a_shared_file_taken_since(&sram.path);
    const std::string& path = sram.path;
    const battery_file_written result = battery_file_write(saves_dir, path, snes_rom_sha256, snes_sram,
                                                           snes_sram_size, sram.keep_aside && file_exists(path));
    if (!result.written) {
        // A file that was to be kept aside stays in place until a save goes through.
        sram.problem = result.error;
        return sram_write_failed;
    }
    sram.keep_aside = false;
    sram.written.assign(snes_sram, snes_sram + snes_sram_size);
    if (!moved.empty()) {
        sram.problem = moved;
        return sram_written_to_own_file;
    }
    if (!result.owner_problem.empty()) {
        sram.problem = result.owner_problem;
        return sram_written_without_owner;
    }
    if (!result.warning.empty()) {
        std::fprintf(stderr, "[saves] %s was written without its backup (%s)\n", path.c_str(),
                     result.warning.c_str());
        sram.problem = result.warning;
        return sram_written_without_backup;
    }
    return sram_written;
}

}  // namespace

int file_publish(const char* path, const void* data, size_t length) {
    if (path == nullptr || path[0] == '\0') return 0;
    std::string error;
    std::string warning;
    return battery_file_publish(path, data, length, &error, &warning) ? 1 : 0;
}

void sram_load() {
    if (!battery_present()) return;
    migrate_legacy_file(battery_path());
    sram = sram_file_state{};
    sram.loaded = true;
    const battery_file_choice choice = choose_and_tell();
    sram.path = choice.path;
    if (choice.reason == battery_file_reason::shared_record_unusable) sram.load_notice = sram_load_owner_unusable;
    const std::string& path = sram.path;
    claim_unowned_file(path);
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    switch (battery_file_read(path, snes_sram_size, &bytes, &size)) {
        case battery_file_state::absent: break;
        case battery_file_state::not_a_file:
            // Never read, never moved aside: the saves to it are refused and shown.
            std::fprintf(stderr, "[saves] %s is not a regular file: it is left as it is, and the battery RAM "
                         "cannot be kept\n", path.c_str());
            break;
        case battery_file_state::loads: std::memcpy(snes_sram, bytes.data(), bytes.size()); break;
        case battery_file_state::not_loaded:
            std::fprintf(stderr, "Error reading %s\n", path.c_str());
            if (size == snes_sram_size)
                std::fprintf(stderr, "[saves] %s cannot be read; it was not loaded and is kept\n", path.c_str());
            else
                std::fprintf(stderr, "[saves] %s holds %llu bytes but the cartridge's battery RAM is %u bytes; "
                             "it was not loaded and is kept\n", path.c_str(), (unsigned long long)size, snes_sram_size);
            sram.keep_aside = true;
            if (load_exact(path + ".bak"))
                std::fprintf(stderr, "[saves] loaded the previous save %s.bak instead\n", path.c_str());
            break;
    }
    sram.written.assign(snes_sram, snes_sram + snes_sram_size);
    sram.seen = sram.written;
}

int sram_save() { return write_battery_file() == sram_write_failed ? 0 : 1; }

sram_outcome sram_save_changes() {
    if (!battery_present()) return sram_nothing_written;
    if (battery_ram_written()) {
        sram.problem.clear();
        return sram_nothing_written;
    }
    return write_battery_file();
}

sram_outcome sram_poll(double now_seconds) {
    if (!sram.loaded || !battery_present() || sram.seen.size() != snes_sram_size) return sram_nothing_written;
    if (std::memcmp(sram.seen.data(), snes_sram, snes_sram_size) != 0) {
        std::memcpy(sram.seen.data(), snes_sram, snes_sram_size);
        sram.changed_at = now_seconds;
        return sram_nothing_written;
    }
    if (now_seconds - sram.changed_at < quiet_seconds_before_save || battery_ram_written()) return sram_nothing_written;
    const sram_outcome outcome = write_battery_file();
    // A failed write is retried after the next quiet spell, not every frame.
    if (outcome == sram_write_failed) sram.changed_at = now_seconds;
    return outcome;
}

const std::string& sram_problem() { return sram.problem; }

const std::string& sram_file_path() { return sram.path; }

sram_load_notice sram_load_notice_of() { return sram.load_notice; }
