// Replacing a file so that a crash or a full disk leaves either the old or
// the new content, never a mix.
#include "platform/files/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

std::atomic<int> failing_step{platform_replace_step_none};
// The fake disk of the test seam: bytes that may still be written (negative:
// no limit), and whether hard links work.
std::atomic<int64_t> fake_bytes_free{-1};
std::atomic<bool> fake_hard_links{true};

// True when the test seam asks this step to fail; errno then reads EIO.
bool step_fails(int step) {
    if (failing_step.load() != step) return false;
    errno = EIO;
    return true;
}

bool fail(std::string* error, const char* what, const std::string& subject) {
    if (error != nullptr) *error = std::string(what) + " " + subject + ": " + std::strerror(errno);
    return false;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path stands for: a symbolic link is followed to its target
// (also one that does not exist yet, which the write then creates), so that
// the link stays a link and its target gets the new content.
bool follow_links(const std::string& path, std::string* target, std::string* error) {
    std::string current = path;
    for (int hop = 0; hop < 40; hop++) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = current;
            return true;
        }
        char link[PATH_MAX];
        ssize_t length = readlink(current.c_str(), link, sizeof link);
        if (length < 0) return fail(error, "cannot follow the link", current);
        if (size_t(length) >= sizeof link) {
            errno = ENAMETOOLONG;
            return fail(error, "cannot follow the link", current);
        }
        std::string next(link, size_t(length));
        current = next[0] == '/' ? next : folder_of(current) + "/" + next;
    }
    errno = ELOOP;
    return fail(error, "cannot follow the links of", path);
}

// A write killed before its rename leaves <name>.tmp.XXXXXX behind: "tmp."
// and mkostemp's six letters or digits.
bool is_replace_temp_tail(const std::string& tail) {
    if (tail.size() != 10 || tail.compare(0, 4, "tmp.") != 0) return false;
    for (size_t i = 4; i < tail.size(); i++)
        if (!std::isalnum(static_cast<unsigned char>(tail[i]))) return false;
    return true;
}

// The fake disk takes what still fits, then reports it full.
bool fake_disk_refuses(size_t* size) {
    int64_t free_bytes = fake_bytes_free.load();
    if (free_bytes < 0) return false;
    const size_t fits = std::min<size_t>(*size, size_t(free_bytes));
    fake_bytes_free.store(free_bytes - int64_t(fits));
    if (fits == *size) return false;
    *size = fits;
    return true;
}

bool write_all(int fd, const uint8_t* bytes, size_t size) {
    const bool full = fake_disk_refuses(&size);
    while (size > 0) {
        ssize_t count = write(fd, bytes, size);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += count;
        size -= size_t(count);
    }
    if (full) errno = ENOSPC;
    return !full;
}

int hard_link(const std::string& from, const std::string& to) {
    if (!fake_hard_links.load()) {
        errno = EPERM;
        return -1;
    }
    return link(from.c_str(), to.c_str());
}

// link() failing this way means the file system cannot link at all (or
// this file cannot take another link), not that something went wrong.
bool links_impossible(int error) { return error == EPERM || error == EMLINK || error == EOPNOTSUPP; }

bool read_all(const std::string& path, std::vector<uint8_t>* out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    uint8_t chunk[65536];
    for (;;) {
        ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            int saved = errno;
            close(fd);
            errno = saved;
            return count == 0;
        }
        out->insert(out->end(), chunk, chunk + count);
    }
}

// Writes the bytes to a new, exclusively created file beside target and
// returns its name in *temp; the file is synced and closed. On failure
// nothing is left behind. `seam` says whether the test seam applies.
bool write_temp_file(const std::string& target, const void* data, size_t size, mode_t mode, bool seam,
                     std::string* temp, std::string* error) {
    platform_remove_stale_temps(target, is_replace_temp_tail);
    std::string name = target + ".tmp.XXXXXX";
    int fd = (seam && step_fails(platform_replace_step_create_temp)) ? -1 : mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return fail(error, "cannot create a temporary file for", target);
    const char* failed = nullptr;
    if ((seam && step_fails(platform_replace_step_write)) ||
        !write_all(fd, static_cast<const uint8_t*>(data), size) || fchmod(fd, mode) != 0)
        failed = "cannot write";
    else if ((seam && step_fails(platform_replace_step_sync_file)) || fsync(fd) != 0)
        failed = "cannot flush";
    int saved = errno;
    if ((seam && step_fails(platform_replace_step_close)) || close(fd) != 0) {
        if (failed == nullptr) {
            failed = "cannot close";
            saved = errno;
        }
    }
    if (failed != nullptr) {
        unlink(name.c_str());
        errno = saved;
        return fail(error, failed, name);
    }
    *temp = name;
    return true;
}

// Links the file under a fresh temporary name beside target. 0 with the
// name on success, else the link's errno.
int link_beside(const std::string& file, const std::string& target, std::string* temp) {
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string name = target + ".tmp.XXXXXX";
        int fd = mkostemp(name.data(), O_CLOEXEC);  // picks a name no one uses
        if (fd < 0) return errno;
        close(fd);
        unlink(name.c_str());
        if (hard_link(file, name) == 0) {
            *temp = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Makes a rename in the folder durable. A folder that cannot be synced
// (some file systems refuse) leaves the rename in place all the same.
void sync_folder_of(const std::string& path, bool seam) {
    const int folder_fd = (seam && step_fails(platform_replace_step_sync_folder))
                              ? -1
                              : open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        fsync(folder_fd);
        close(folder_fd);
    }
}

// The permissions for the file that replaces target: the old one's, or for
// a new file the usual ones the umask allows. False when something but a
// regular file is there (also behind a link): a rename would turn a device
// node, a FIFO or a folder into a plain file.
bool replacement_mode(const std::string& target, mode_t* mode, bool* old_exists, std::string* error) {
    struct stat old_info {};
    *old_exists = stat(target.c_str(), &old_info) == 0;
    if (*old_exists && !S_ISREG(old_info.st_mode)) {
        if (error != nullptr) *error = "cannot replace " + target + ": not a regular file";
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    *mode = *old_exists ? (old_info.st_mode & 07777) : (0666 & ~mask);
    return true;
}

// Renames from to to unless something has that name: one rename that does
// not replace, or where the file system has none, a look and a rename.
int move_unless_taken(const std::string& from, const std::string& to) {
    const int moved = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (moved == 0 || errno != EINVAL) return moved;
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

// Gives what stands at path the first free aside name, never replacing
// anything: with keep_path a hard link, path staying as it is; otherwise,
// or where links are impossible, a move (*moved). 0 when it has the name,
// else the errno (EEXIST: every name is taken; ENOENT: nothing is there).
int name_aside(const std::string& path, platform_aside_name aside_name, bool keep_path, std::string* kept_as,
               bool* moved) {
    for (int n = 0;; n++) {
        const std::string name = aside_name(path, n);
        if (name.empty()) return EEXIST;
        int named = keep_path ? hard_link(path, name) : -1;
        *moved = !keep_path || (named != 0 && links_impossible(errno));
        if (*moved) named = move_unless_taken(path, name);
        if (named == 0) {
            *kept_as = name;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
}

bool aside_failed(int problem, const std::string& path, std::string* error) {
    errno = problem;
    return fail(error, problem == EEXIST ? "no free name to set aside" : "cannot set aside", path);
}

// Before the new file is renamed over path, the old one gets its aside name
// (when something stands there).
bool name_old_file_aside(const std::string& path, platform_aside_name aside_name, std::string* kept_as,
                         bool* moved, std::string* error) {
    if (step_fails(platform_replace_step_backup)) return fail(error, "cannot set aside", path);
    const int problem = name_aside(path, aside_name, true, kept_as, moved);
    return problem == 0 || problem == ENOENT || aside_failed(problem, path, error);
}

// Makes <path>.bak the current file, replaced in one rename so an earlier
// backup survives a failure here. A hard link needs no room for a second
// copy of the bytes, so a disk with room for the new file alone still takes
// the save; the old file becomes the backup's alone when the new one is
// renamed over it. Only where links are impossible is the backup a copy.
// Anything but a regular file in the backup's place is left as it is. False
// with the reason when no backup was kept.
bool keep_backup_of(const std::string& path, mode_t mode, std::string* reason) {
    std::string backup = path + ".bak";
    if (const char* kind = platform_not_a_file_kind(backup)) {
        *reason = "cannot keep the backup " + backup + ": " + kind + " is in its place";
        return false;
    }
    if (step_fails(platform_replace_step_backup)) return fail(reason, "cannot keep the backup", backup);
    platform_remove_stale_temps(backup, is_replace_temp_tail);
    std::string temp;
    const int link_error = link_beside(path, backup, &temp);
    if (link_error != 0) {
        errno = link_error;
        if (!links_impossible(link_error)) return fail(reason, "cannot link the backup", backup);
        std::vector<uint8_t> old_bytes;
        if (!read_all(path, &old_bytes)) return fail(reason, "cannot read the old file", path);
        if (!write_temp_file(backup, old_bytes.data(), old_bytes.size(), mode, false, &temp, reason)) return false;
    }
    if (rename(temp.c_str(), backup.c_str()) != 0) {
        int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        return fail(reason, "cannot keep the backup", backup);
    }
    return true;
}

}  // namespace

void platform_replace_file_fail_at(int step) { failing_step.store(step); }

void platform_files_fake_disk(int64_t bytes_free, bool hard_links) {
    fake_bytes_free.store(bytes_free);
    fake_hard_links.store(hard_links);
}

void platform_remove_stale_temps(const std::string& target, platform_temp_tail_test is_temp_tail) {
    const std::string folder = folder_of(target);
    const std::string prefix = name_of(target) + ".";
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || !is_temp_tail(name.substr(prefix.size()))) continue;
        const std::string full = folder + "/" + name;
        struct stat info {};
        if (lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (now - info.st_mtime < 60) continue;
        unlink(full.c_str());
    }
    closedir(listing);
}

int platform_replace_file(const std::string& path, const void* data, size_t size, bool keep_backup,
                          std::string* error, std::string* warning) {
    if (warning != nullptr) warning->clear();
    if (path.empty()) {
        errno = ENOENT;
        fail(error, "cannot replace", "an unnamed file");
        return 0;
    }
    std::string target;
    if (!follow_links(path, &target, error)) return 0;
    mode_t mode = 0;
    bool old_exists = false;
    if (!replacement_mode(target, &mode, &old_exists, error)) return 0;

    std::string temp;
    if (!write_temp_file(target, data, size, mode, true, &temp, error)) return 0;
    // The new contents matter more than the previous ones: a backup that
    // cannot be kept does not stop the replacement.
    std::string backup_problem;
    if (keep_backup && old_exists && !keep_backup_of(target, mode, &backup_problem) && warning != nullptr)
        *warning = backup_problem;
    if (step_fails(platform_replace_step_rename) || rename(temp.c_str(), target.c_str()) != 0) {
        int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        fail(error, "cannot replace", target);
        return 0;
    }
    // The new content is in place from here on.
    sync_folder_of(target, true);
    return 1;
}

int platform_publish_new_file(const std::string& path, const void* data, size_t size, unsigned mode,
                              std::string* error) {
    if (path.empty()) {
        errno = ENOENT;
        fail(error, "cannot create", "an unnamed file");
        return 0;
    }
    std::string temp;
    if (!write_temp_file(path, data, size, mode_t(mode & 07777), true, &temp, error)) return 0;
    // link() refuses an existing name, so a file that appeared meanwhile
    // stays as it is; file systems without hard links get a rename that
    // refuses to replace instead.
    int linked = step_fails(platform_replace_step_rename) ? -1 : hard_link(temp, path);
    if (linked != 0 && errno != EEXIST && errno != EIO)
        linked = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    int saved = errno;
    unlink(temp.c_str());
    if (linked != 0) {
        errno = saved;
        fail(error, "cannot create", path);
        return 0;
    }
    sync_folder_of(path, false);
    return 1;
}

int platform_remove_file(const std::string& path) { return !path.empty() && unlink(path.c_str()) == 0 ? 1 : 0; }

int platform_write_file_synced(const std::string& path, const void* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    bool ok = write_all(fd, static_cast<const uint8_t*>(data), size) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    return ok ? 1 : 0;
}

int platform_move_replace(const std::string& from, const std::string& to) {
    if (step_fails(platform_replace_step_rename) || rename(from.c_str(), to.c_str()) != 0) return 0;
    sync_folder_of(to, false);
    return 1;
}

const char* platform_not_a_file_kind(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return nullptr;
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISLNK(info.st_mode)) return "a symbolic link";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    return "something other than a file";
}

int platform_set_aside(const std::string& path, platform_aside_name aside_name, std::string* kept_as,
                       std::string* error) {
    bool moved = false;
    const int problem = name_aside(path, aside_name, false, kept_as, &moved);
    if (problem != 0) {
        aside_failed(problem, path, error);
        return 0;
    }
    sync_folder_of(path, false);
    return 1;
}

int platform_replace_setting_aside(const std::string& path, const void* data, size_t size,
                                   platform_aside_name aside_name, std::string* kept_as, std::string* error) {
    kept_as->clear();
    if (path.empty()) {
        errno = ENOENT;
        fail(error, "cannot replace", "an unnamed file");
        return 0;
    }
    mode_t mode = 0;
    bool old_exists = false;
    std::string temp;
    if (!replacement_mode(path, &mode, &old_exists, error) ||
        !write_temp_file(path, data, size, mode, true, &temp, error))
        return 0;
    bool moved = false;
    if (!name_old_file_aside(path, aside_name, kept_as, &moved, error)) {
        unlink(temp.c_str());
        return 0;
    }
    if (step_fails(platform_replace_step_rename) || rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        // The old file goes back to being path's alone.
        const bool put_back = kept_as->empty() ||
                              (moved ? move_unless_taken(*kept_as, path) : unlink(kept_as->c_str())) == 0;
        if (put_back) kept_as->clear();
        unlink(temp.c_str());
        errno = saved;
        fail(error, "cannot replace", path);
        return 0;
    }
    sync_folder_of(path, true);
    return 1;
}
