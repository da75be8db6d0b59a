// Crash-safe file replacement: write a temporary file, flush and fsync it,
// optionally keep the old file as <path>.bak, rename over, fsync the folder.
// A path that is a symbolic link is written through to its target (the link
// stays); the target's own temporary files older than a minute, left by a
// write that was killed, are removed first.
#pragma once
#include <cstddef>
#include <string>

// Returns 1 on success, 0 on failure with the reason in *error (when given);
// on failure the old file is untouched and no temporary file is left.
int platform_replace_file(const std::string& path, const void* data, size_t size,
                          bool keep_backup, std::string* error = nullptr);

// The steps of a replacement, in order.
enum platform_replace_step {
    platform_replace_step_none = 0,
    platform_replace_step_create_temp,
    platform_replace_step_write,
    platform_replace_step_sync_file,
    platform_replace_step_close,
    platform_replace_step_backup,
    platform_replace_step_rename,
    platform_replace_step_sync_folder,
};

// Test seam: every later replacement fails at the given step as if the
// system call had failed; platform_replace_step_none restores normal work.
void platform_replace_file_fail_at(int step);
