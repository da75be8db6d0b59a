// Where the program lives, and file-system helpers the host needs.
#pragma once
#include <string>

// Absolute path of the running executable, "" when unknown.
std::string platform_exe_path();
// Its folder, without a trailing separator.
std::string platform_exe_dir();
// The last part of a path, after its last '/' or '\' (the whole path
// when it has neither).
std::string platform_file_name(const std::string& path);
// Creates one folder; false when it cannot (an existing folder included).
bool platform_make_folder(const char* path);
// Whether two paths name one place, compared after resolving relative
// parts and links (the last part need not exist); false when either cannot
// be resolved.
bool platform_same_place(const std::string& a, const std::string& b);
// Whether a new file can be created in the folder (a probe file is made and
// removed again; nothing else there is touched).
bool platform_folder_writable(const std::string& folder);
