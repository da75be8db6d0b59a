// The cartridge's battery RAM in saves/save.srm: loaded once at start-up,
// written through a crash-safe replacement that keeps the previous file as
// save.srm.bak, at exit and 2 s after the game last wrote it (both only when
// it differs from what the file holds), and on the ways out the host
// catches. save.srm belongs to the image that wrote it (save.srm.owner); a
// save.srm without that record is taken by the first image that fits it. An
// image that does not own save.srm, or whose battery RAM does not fit an
// unowned one, leaves it alone and keeps its own in
// saves/save-<first 16 hex digits of its image's SHA-256>.srm.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum sram_outcome {
    sram_nothing_written,  // nothing changed, or no battery RAM
    sram_written,
    // The new contents are in place, but the previous ones could not be kept
    // as the backup, or the owner record could not be written.
    sram_written_without_backup,
    sram_written_without_owner,
    sram_write_failed,  // the file keeps what it held
};

// Fills the battery RAM from the file (after migrating a battery file of the
// older naming scheme). A file of this cartridge that cannot be loaded
// (unreadable, or of the wrong size while its .bak fits) is named on
// standard error, its .bak is tried, and the first save moves it to .bad.
void sram_load();
// Writes the battery RAM. 1 on success or when there is no battery RAM.
int sram_save();
// Writes the battery RAM only when it differs from what its file holds, so
// the backup keeps the earlier version until the game really saved.
sram_outcome sram_save_changes();
// Called once a frame with a steady clock: writes the battery RAM when the
// game changed it and then left it alone for 2 s.
sram_outcome sram_poll(double now_seconds);
// Why the last save failed or went through incomplete (the file and the
// system's reason); "" after a whole one.
const std::string& sram_problem();
// The battery file of this run ("" before the first load or save).
const std::string& sram_file_path();

// The new contents under path with the old ones kept as path.bak; 1 on
// success, else 0 with "Unable to write %s" on standard error.
int file_publish(const char* path, const void* data, size_t length);
