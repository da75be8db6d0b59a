// Crash-safe file replacement: write a temporary file, flush and fsync it,
// optionally keep the old file as <path>.bak, rename over, fsync the folder.
// A path that is a symbolic link is written through to its target (the link
// stays); the target's own temporary files older than a minute, left by a
// write that was killed, are removed first. Only a regular file (or none) is
// replaced: a device, a FIFO or a folder at the target is refused, untouched.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Returns 1 on success, 0 on failure with the reason in *error (when given);
// on failure the old file is untouched and no temporary file is left. With
// keep_backup, a backup that cannot be kept (anything but a regular file in
// its place, which is left as it is, or a failure while making it) does not
// stop the replacement: it succeeds with the reason in *warning (when given;
// emptied otherwise), and <path>.bak keeps whatever it held.
int platform_replace_file(const std::string& path, const void* data, size_t size, bool keep_backup,
                          std::string* error = nullptr, std::string* warning = nullptr);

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
// Test seam: a disk with bytes_free left for the files this layer writes
// (a write past it stores what fits and fails as a full disk does;
// negative: no limit), and without hard links when hard_links is false.
// (-1, true) restores normal work.
void platform_files_fake_disk(int64_t bytes_free, bool hard_links);

// Publishes a new file: the bytes go to a temporary file with the given
// permissions, which is then linked in under path only when nothing exists
// there (an existing file is never touched). Returns 1 on success; on
// failure no file is left, neither the temporary nor a partial one. The test
// seam's steps apply (the link counts as the rename step).
int platform_publish_new_file(const std::string& path, const void* data, size_t size, unsigned mode,
                              std::string* error = nullptr);

// A write killed before its rename leaves its temporary beside the target,
// named by the target's own name, a dot and a tail its writer chooses.
// Removes those of target whose tail the test takes that are regular files
// older than a minute; a younger one may be the write of another running
// instance, and nothing else is touched. Not for a signal handler.
using platform_temp_tail_test = bool (*)(const std::string& tail);
void platform_remove_stale_temps(const std::string& target, platform_temp_tail_test is_temp_tail);

// Removes a file; 1 when it was removed.
int platform_remove_file(const std::string& path);

// Writes the bytes to path (created or truncated), then flushes them to the
// disk. Returns 1 on success, 0 on failure (the file may be partial).
int platform_write_file_synced(const std::string& path, const void* data, size_t size);
// Renames from over to (replacing it) and syncs the folder. The test seam's
// rename step applies. Returns 1 on success, 0 when nothing was moved.
int platform_move_replace(const std::string& from, const std::string& to);

// What stands at path that is not a regular file, judged without following
// links or opening it ("a folder", "a symbolic link", ...); null for a
// regular file or nothing.
const char* platform_not_a_file_kind(const std::string& path);

// The n-th name (from 0) to keep the file at path aside under; "" once there
// are no more.
using platform_aside_name = std::string (*)(const std::string& path, int n);

// Moves what stands at path (a link itself, never followed) to the first
// aside name nothing has (a link leading nowhere has it too): nothing is
// ever replaced. 1 with that name in *kept_as; 0 with the reason in *error,
// path left as it is.
int platform_set_aside(const std::string& path, platform_aside_name aside_name, std::string* kept_as,
                       std::string* error);

// Replaces what stands at path (a link itself, never written through) with a
// new file of the bytes, and keeps the old one under the first free aside
// name, never as <path>.bak. The old one gets that name only once the new
// bytes are written and synced, as a second name while path keeps it until
// the new file is renamed over it (where links are impossible, it is moved
// there just before that rename). 1 with that name in *kept_as ("" when
// nothing stood at path). 0 with the reason in *error: path holds what it
// held and nothing is kept aside or left behind, unless putting the old one
// back failed, when *kept_as says where it is. The test seam's steps apply;
// the backup step is the keeping aside.
int platform_replace_setting_aside(const std::string& path, const void* data, size_t size,
                                   platform_aside_name aside_name, std::string* kept_as, std::string* error);
