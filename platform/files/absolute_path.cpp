#include "platform/files/absolute_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The folder above full (an absolute path without a trailing separator),
// as the system finds it: text cut where full names a folder of its own,
// the link's target's folder where it names a link, "/.." kept where it
// names nothing the system could go up from.
std::string folder_above(const std::string& full) {
    if (full.empty()) return full;  // the root is its own parent
    struct stat status;
    if (lstat(full.c_str(), &status) != 0) return full + "/..";
    std::string target = full;
    if (S_ISLNK(status.st_mode)) {
        char* resolved = realpath(full.c_str(), nullptr);
        if (!resolved) return full + "/..";
        target = resolved;
        std::free(resolved);
        if (target == "/") return "";
    } else if (!S_ISDIR(status.st_mode)) {
        return full + "/..";
    }
    return target.substr(0, target.rfind('/'));
}

}  // namespace

bool platform_absolute_path(const char* path, char* out, size_t size) {
    if (!path || !*path || !out || size == 0) return false;
    // The text so far, without a trailing separator: "" stands for the root.
    std::string full;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return false;
        full = std::strcmp(cwd, "/") == 0 ? "" : cwd;
    }
    const size_t length = std::strlen(path);
    std::string last;
    for (size_t start = 0; start < length;) {
        size_t end = start;
        while (end < length && path[end] != '/') end++;
        last.assign(path + start, end - start);
        if (last == "..") full = folder_above(full);
        else if (!last.empty() && last != ".") full += "/" + last;
        start = end + 1;
    }
    // A folder named as one stays one: "dir/", "dir/." and "dir/.." end in
    // a separator.
    const bool folder = full.empty() || path[length - 1] == '/' || last == "." || last == "..";
    if (folder) full += "/";
    if (full.size() >= size) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}
