// File-system steps for unpacking outside input (mod archives) below one
// folder: nothing is created through a symbolic link, and an existing folder
// is never taken over. Each returns false with the system's text for the
// error in *error (when given).
#pragma once
#include <cstddef>
#include <string>

// Creates the folder; fails when anything already stands at the path.
bool platform_make_dir_exclusive(const std::string& path, std::string* error);

// Creates each missing folder of `relative` (slash-separated components)
// below `base`. A component that exists must be a real folder: a file or a
// symbolic link there fails.
bool platform_make_dirs_below(const std::string& base, const std::string& relative, std::string* error);

// Creates or truncates the file and writes the bytes; a symbolic link at the
// path fails instead of being followed.
bool platform_write_file_no_follow(const std::string& path, const void* data, size_t size, std::string* error);
