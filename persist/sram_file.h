// The cartridge's battery RAM in saves/save.srm: loaded once at start-up,
// written through a crash-safe replacement that keeps the previous file as
// save.srm.bak, at exit and 2 s after the game last wrote it (both only when
// it differs from what the file holds), and on the ways out the host
// catches. Which file is the image's is decided at load
// (persist/battery_file_choice.h): save.srm or the image's own file. Just
// before each save to save.srm its owner record is read again: when another
// copy of the program has taken save.srm meanwhile, the save goes to the
// image's own file instead, and so do the later ones.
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
    // Written to the image's own file because save.srm was taken since the
    // load (sram_problem says by whom and where the save went).
    sram_written_to_own_file,
    sram_write_failed,  // the file keeps what it held
};

// What the load found that the player must be told.
enum sram_load_notice {
    sram_load_quiet,
    // save.srm's owner record cannot be read: save.srm is left as it is and
    // the image uses its own file; removing the record frees save.srm.
    sram_load_owner_unusable,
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
// What the last load found that the player must be told.
sram_load_notice sram_load_notice_of();

// The new contents under path with the old ones kept as path.bak; 1 on
// success, else 0 with "Unable to write %s" on standard error.
int file_publish(const char* path, const void* data, size_t length);
