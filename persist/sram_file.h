// The cartridge's battery RAM in saves/save.srm: loaded once at start-up,
// written through a crash-safe replacement that keeps the previous file as
// save.srm.bak, at exit, 2 s after the game last wrote it, and on the ways
// out the host catches. A cartridge whose battery RAM does not fit an
// existing save.srm leaves it alone and keeps its own in
// saves/save-<first 16 hex digits of its image's SHA-256>.srm.
#pragma once
#include <cstddef>
#include <cstdint>

// Fills the battery RAM from the file (after migrating a battery file of the
// older naming scheme). A file of this cartridge that cannot be loaded
// (unreadable, or of the wrong size while its .bak fits) is named on
// standard error, its .bak is tried, and the first save moves it to .bad.
void sram_load();
// Writes the battery RAM. 1 on success or when there is no battery RAM.
int sram_save();
// Called once a frame with a steady clock: writes the battery RAM when the
// game changed it and then left it alone for 2 s.
void sram_poll(double now_seconds);

// The new contents under path with the old ones kept as path.bak; 1 on
// success, else 0 with "Unable to write %s" on standard error.
int file_publish(const char* path, const void* data, size_t length);
