// The running executable's location, from /proc/self/exe.
#include "platform/files/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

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

bool platform_same_place(const std::string& a, const std::string& b) {
    std::error_code error_a, error_b;
    // Made absolute first: a relative path with no existing part would
    // otherwise stay relative.
    namespace fs = std::filesystem;
    const fs::path full_a = fs::weakly_canonical(fs::absolute(a, error_a), error_a);
    const fs::path full_b = fs::weakly_canonical(fs::absolute(b, error_b), error_b);
    return !error_a && !error_b && full_a == full_b;
}

bool platform_folder_writable(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string dir = folder.back() == '/' ? folder : folder + "/";
    // A fresh file of a unique name, created exclusively so that no file or
    // link of the user is ever opened, then removed.
    std::random_device seed;
    std::mt19937_64 random((uint64_t(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 8; attempt++) {
        char name[64];
        std::snprintf(name, sizeof name, ".ostrel_write_probe.%016llx", (unsigned long long)random());
        const std::string path = dir + name;
        if (path.size() >= 1024) return false;
        if (std::FILE* f = std::fopen(path.c_str(), "wbx")) {
            std::fclose(f);
            std::remove(path.c_str());
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

std::string platform_file_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
