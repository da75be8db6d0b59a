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
int launcher_cfg_find(const launcher_config* config, const char* hint, char* out, size_t size);
// The path in the file name (working directory first, then the
// executable's folder) when it names a file that opens; 1 when found.
int cfg_read_path(const char* name, char* out, size_t size);
// The path one last-selection file holds: its first line, read past the
// byte-order marks an editor may put before it, without its line end (CR,
// LF). 1 when out holds it; else 0 with out emptied: the file does not open
// as a regular file, holds no path or a NUL byte in it, or the path does not
// fit in out (said on standard error: cut, it would name another file).
int remembered_path_read(const char* file, char* out, size_t size);
// Writes value and a line feed to dir/name (dir null: name alone) through a
// safe replacement; an empty or null value removes the file.
void cfg_write_path(const char* dir, const char* name, const char* value);
// Whether rom.cfg can hold the path as its one line. A path with a line
// break would be read back as the first of two paths, so it is not
// remembered; says so on standard error.
bool rom_cfg_holds(const char* path);
// Remembers the cartridge file in rom.cfg (working directory and the
// executable's folder) when the launcher closes, only when PLAY would start
// it; otherwise the game remembered last stays.
void launcher_write_rom_cfg(const launcher_model* model);
// Remembers the confirmed selection in all three files and tells the host;
// a cartridge file that is no game image (an archive, unreadable) leaves
// rom.cfg and disc.cfg as they were.
void launcher_cfg_write(const launcher_model* model);
// The running executable's folder; 1 on success.
int exe_dir(char* out, size_t size);

// Test seam: exe_dir reports this folder instead (null restores).
void exe_dir_override(const char* dir);
