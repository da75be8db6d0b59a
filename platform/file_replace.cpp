// Replacing a file so that a crash or a full disk leaves either the old or
// the new content, never a mix.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::atomic<int> failing_step{platform_replace_step_none};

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

bool write_all(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t count = write(fd, bytes, size);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += count;
        size -= size_t(count);
    }
    return true;
}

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

// Makes <path>.bak an independent copy of the current file, replaced in one
// rename so an earlier backup survives a failure here.
bool keep_backup_of(const std::string& path, mode_t mode, std::string* error) {
    std::vector<uint8_t> old_bytes;
    if (step_fails(platform_replace_step_backup) || !read_all(path, &old_bytes))
        return fail(error, "cannot read the old file", path);
    std::string backup = path + ".bak";
    std::string temp;
    if (!write_temp_file(backup, old_bytes.data(), old_bytes.size(), mode, false, &temp, error)) return false;
    if (rename(temp.c_str(), backup.c_str()) != 0) {
        int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        return fail(error, "cannot keep the backup", backup);
    }
    return true;
}

}  // namespace

void platform_replace_file_fail_at(int step) { failing_step.store(step); }

int platform_replace_file(const std::string& path, const void* data, size_t size, bool keep_backup,
                          std::string* error) {
    if (path.empty()) {
        errno = ENOENT;
        fail(error, "cannot replace", "an unnamed file");
        return 0;
    }
    // The new file keeps the old one's permissions; a new file gets the
    // usual ones the umask allows.
    struct stat old_info {};
    bool old_exists = stat(path.c_str(), &old_info) == 0;
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = old_exists ? (old_info.st_mode & 07777) : (0666 & ~mask);

    std::string temp;
    if (!write_temp_file(path, data, size, mode, true, &temp, error)) return 0;
    if (keep_backup && old_exists && !keep_backup_of(path, mode, error)) {
        unlink(temp.c_str());
        return 0;
    }
    if (step_fails(platform_replace_step_rename) || rename(temp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        fail(error, "cannot replace", path);
        return 0;
    }
    // The new content is in place from here on; syncing the folder only
    // makes the rename durable, so a folder that cannot be synced (some
    // file systems refuse) does not turn the replacement into a failure.
    std::string folder = folder_of(path);
    int folder_fd = step_fails(platform_replace_step_sync_folder) ? -1
                                                                  : open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        fsync(folder_fd);
        close(folder_fd);
    }
    return 1;
}

int platform_write_file_synced(const std::string& path, const void* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    bool ok = write_all(fd, static_cast<const uint8_t*>(data), size) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    return ok ? 1 : 0;
}

int platform_move_replace(const std::string& from, const std::string& to) {
    if (step_fails(platform_replace_step_rename) || rename(from.c_str(), to.c_str()) != 0) return 0;
    int folder_fd = open(folder_of(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        fsync(folder_fd);
        close(folder_fd);
    }
    return 1;
}
