// The last-selection files rom.cfg, disc.cfg and bios.cfg: one path and a
// line feed each, through which the launcher and the host remember the game
// file, the disc set and the BIOS across runs. An empty value removes the
// file.
#pragma once
#include <cstddef>

struct launcher_config;
struct launcher_model;

// The remembered game file for a start without one: 0 when the hint opens
// (use the hint); else the first of the config's rom_cfg_name, "rom.cfg"
// and "disc.cfg" that names an existing file fills out and gives 1.
// *too_long (when given) tells whether a remembered path was passed over
// because it does not fit out.
int launcher_cfg_find(const launcher_config* config, const char* hint, char* out, size_t size,
                      bool* too_long = nullptr);
// The path in the file name (working directory first, then the
// executable's folder) when it names a file that opens; 1 when found. A
// path that does not fit out is refused whole with a message
// (remembered_path_read), and *too_long (when given) is set.
int cfg_read_path(const char* name, char* out, size_t size, bool* too_long = nullptr);
// Writes value and a line feed to dir/name (dir null: name alone, the file
// read first) through a safe replacement, saying so when that fails
// (remembered_path_write); an empty or null value removes the file.
void cfg_write_path(const char* dir, const char* name, const char* value);
// Remembers the cartridge file in rom.cfg (working directory and the
// executable's folder) when the launcher closes, only when PLAY would start
// it; otherwise the game remembered last stays. A PLAY outside a running
// game leaves it to the host, which remembers the file it starts.
void launcher_write_rom_cfg(const launcher_model* model);
// Remembers the confirmed selection in all three files and tells the host;
// a cartridge file that is no game image (an archive, unreadable) leaves
// rom.cfg and disc.cfg as they were.
void launcher_cfg_write(const launcher_model* model);
// The running executable's folder; 1 on success.
int exe_dir(char* out, size_t size);

// Test seam: exe_dir reports this folder instead (null restores).
void exe_dir_override(const char* dir);
