// A file the program writes whose failure must not pass unseen: the failure
// is said on standard error, one line with the file and the reason, as the
// writers of the player's settings say it.
#pragma once
#include <cstddef>
#include <string>

// Says "Could not write <path> (<reason>)".
void platform_tell_not_written(const std::string& path, const std::string& reason);

// For a file written again and again (a trace, a frame series): says the
// first failure as above, then that later ones are not told; *told keeps
// whether it was said.
void platform_tell_not_written_once(bool* told, const std::string& path, const std::string& reason);

// platform_replace_file without a backup, its failure said as above.
// Returns 1 when written.
int platform_replace_file_or_tell(const std::string& path, const void* data, size_t size);
