// The running executable's location, from /proc/self/exe.
#include "platform/files/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

std::string platform_exe_path() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // A full buffer may be a cut path: treat it as unknown.
    if (length <= 0 || size_t(length) >= sizeof buffer) return "";
    return std::string(buffer, size_t(length));
}

std::string platform_exe_dir() {
    std::string path = platform_exe_path();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    // The root folder keeps its one separator.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool platform_make_folder(const char* path) { return path != nullptr && mkdir(path, 0777) == 0; }
