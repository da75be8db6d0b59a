// Minimal form of the battery save until the save-data subsystem is built:
// the cartridge's battery RAM in saves/save.srm.
#pragma once

// Fills the battery RAM from the save file when one of the right size exists.
// Returns 1 when it loaded.
int sram_load();
// Writes the battery RAM through a crash-safe replacement (nothing to do
// without battery RAM). Returns 1 when written or nothing was due.
int sram_save();
