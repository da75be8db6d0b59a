// Writing the settings back into config.ini: the keys the host owns are
// replaced where they stand (their trailing comments kept), everything else
// is kept, missing keys appended, in the line ending of the file's first line.
#pragma once
#include <string>

// The new file text for an existing one (empty when there is none).
std::string config_write_text(const std::string& existing);

// Whether a config.ini text is this program's: it has a header of at least
// one of the sections the program writes. Another program's config.ini has
// none, and the program neither takes its folder nor writes into it.
bool config_text_is_programs_own(const std::string& text);

// Rewrites path (null: "config.ini") through a safe replacement. Returns 1
// on success; on failure the old file stays and a warning is printed.
int WriteConfigFile(const char* path);
