// Save-state files: the numbered slot files and the quick slot in the saves
// folder, and writing or loading a state through any file.
#pragma once
#include <cstddef>

constexpr int state_quick_slot = 12;

// The folder of every slot file, relative to the working directory.
extern const char* const saves_dir;

// Creates the saves folder (and the quick-slot folder when one is set).
void saves_dir_ensure();

// The slot's file name, cut to the buffer size and always terminated.
void state_slot_path(int slot, char* out, size_t out_size);

// Saves (op 1) or loads (any other op) one slot. Returns 1 only when the
// state was written or loaded.
int state_slot_io(int op, int slot);

// Writes the live machine's state, followed by its identity chunk (the ROM
// and a CRC-32), to the path through a crash-safe replacement: the old file
// stays whole until the new one is complete.
bool state_write_file(const char* path);

// A state file is read only when it is a regular file: a FIFO or a device in
// its place is refused at once, never waited on.
// Loads a state file of 1 byte to 16 MiB; false (machine unchanged) when it
// is missing, unreadable or refused: also when its identity chunk names
// another ROM or the bytes before it changed. Files without the chunk load
// only whole: with every chunk the machine writes after the body.
bool state_load_file(const char* path);
