// One path remembered in a one-line file (rom.cfg, and the launcher's
// disc.cfg and bios.cfg): its reading, what such a file can hold, and its
// writing. The host and the launcher both read and write these files.
#pragma once
#include <cstddef>
#include <string>

enum class remembered_read {
    found,     // out holds the path
    nothing,   // no regular file there, no path in it, or a NUL byte in it
    too_long,  // the path does not fit out (said on standard error)
};

// The path the file holds: its first line, read past the byte-order marks
// an editor may put before it, without its line end (CR, LF). out is
// emptied unless the path is found. A path that does not fit is refused
// whole: cut, it would name another file.
remembered_read remembered_path_read(const char* file, char* out, size_t size);

// Whether rom.cfg can hold the path as its one line. A path with a line
// break would be read back as the first of two paths, so it is not
// remembered; says so on standard error.
bool rom_cfg_holds(const char* path);

// Writes the path and a line feed to file through a safe replacement (a
// failure leaves the old file whole); true when written. A failure is said
// on standard error when file is the one read first (first_read) or when
// an older file stays there: either way the next start would not find this
// path. A place that holds no such file and cannot take one (the folder of
// a program installed read-only) stays quiet.
bool remembered_path_write(const std::string& file, const char* path, bool first_read);
