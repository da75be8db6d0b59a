// The build toolchain: a portable pack "cmake-clang-v1" or the system's
// tools, installation of a pack from a zip or the pinned release, and the
// release service's update check.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct launcher_job;
using job_progress_fn = void (*)(launcher_job* job, float fraction, const char* text);

// The release service, a setting of the build; empty fields mean no release
// service. The pack is installed only from the pinned version whose asset has
// the given SHA-256.
struct toolchain_release {
    std::string base_url;  // the repository's address
    std::string version;   // pinned pack version, e.g. "v1.4"
    std::string sha256;    // lower-case hex digest of the pinned asset
};
toolchain_release toolchain_current_release();
void toolchain_set_release(const toolchain_release& release);
// Why this build offers no download (its release is not fully set); null
// when it offers one.
const char* toolchain_download_blocker();

// Tool paths found by the last check, and the variables children get.
struct toolchain_tools {
    std::string pack;    // pack folder, "" when none
    std::string cmake;
    std::string python;
    std::string compiler;
    std::vector<std::string> env_overlay;  // "NAME=value" entries
};
toolchain_tools toolchain_current_tools();

std::string path_join(const std::string& base, const std::string& part);
// Candidate cache folders in order of preference.
std::vector<std::string> toolchain_cache_dirs();
// The first candidate, created with its parents; "" when that fails.
std::string toolchain_cache_dir();
// The pack in folder, its "latest" or "offline", or any other subfolder.
bool toolchain_find_pack(const std::string& folder, std::string* pack);
// Searches HALVEX_TOOLCHAIN_DIR, the executable's and the project root's
// "toolchain" folders, then the cache folders.
bool toolchain_locate(std::string* pack);
// Locates the pack and works out the variables children get from it.
void toolchain_apply_env();
// 1 when CMake, Python and a C compiler are all available; else 0 and why.
int toolchain_check_tools(char* error, int error_size);
int toolchain_ready();
// mode 0: installed tools or the chosen zip; 1: may download; 2: download
// even when the tools are available. Returns 1 on success.
int toolchain_install(int mode, const char* zip_path, char* error, int error_size, job_progress_fn progress,
                      launcher_job* job);
// 1 when the service's latest release and the pinned version are both newer
// than the installed pack.
int toolchain_update_available(char* installed, int installed_size, char* latest, int latest_size);
// Downloads address to path with curl. A non-empty sha256 must match, or the
// file is deleted and the download fails.
int toolchain_download(const std::string& address, const std::string& path, const std::string& sha256,
                       char* error, int error_size);
// Unpacks a zip into folder (replacing it); the result must hold a pack.
int toolchain_unpack_zip(const std::string& zip_path, const std::string& folder, char* error, int error_size);
// 1 when latest names a newer release than installed (a leading v ignored).
int toolchain_version_newer(const char* installed, const char* latest);
// Lower-case hex SHA-256 of a file; "" when it cannot be read.
std::string file_sha256_hex(const std::string& path);
