// Writing the settings back into config.ini: the keys the host owns are
// replaced where they stand (their trailing comments kept), everything else
// is kept, missing keys appended, in the line ending of the file's first line.
#pragma once
#include <string>

// The new file text for an existing one (empty when there is none).
std::string config_write_text(const std::string& existing);

// Rewrites path (null: "config.ini") through a safe replacement. Returns 1
// on success; on failure the old file stays and a warning is printed. While
// the settings are not kept (config_owner.h) it writes nothing and returns 0.
int WriteConfigFile(const char* path);
