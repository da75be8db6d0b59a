// Finding and checking the build toolchain. The pack's variables are never
// put into this process's environment (another thread may be reading it);
// they form an overlay that every child started for a job receives.
#include "launcher/core/codegen/toolchain.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "host/app/exe_dir.h"
#include "launcher/core/codegen/codegen_places.h"
#include "launcher/core/launcher_text.h"
#include "platform/env.h"
#include "platform/process.h"

#ifndef MOSSEL_TOOLCHAIN_RELEASE_URL
// When the build defines no release, these empty values make toolchain_download_blocker refuse
// every download.
#define MOSSEL_TOOLCHAIN_RELEASE_URL ""
#endif
#ifndef MOSSEL_TOOLCHAIN_RELEASE_VERSION
#define MOSSEL_TOOLCHAIN_RELEASE_VERSION ""
#endif
#ifndef MOSSEL_TOOLCHAIN_RELEASE_SHA256
#define MOSSEL_TOOLCHAIN_RELEASE_SHA256 ""
#endif

namespace fs = std::filesystem;

namespace {

// The pack's folder name under each cache place.
const char* const pack_name = "cmake-clang-v1";
// The file fetched from the release and stored under the cache's dl folder.
const char* const asset_name = "cmake-clang-v1-linux-x64.zip";
// PATH values built for the overlay are cut to this many bytes.
const size_t path_value_limit = 8191;

// current_tools and current_release are read and replaced only under this lock. The getters return
// copies, so callers never hold references into the shared records.
std::mutex toolchain_lock;  // guards the two records below
toolchain_tools current_tools;
toolchain_release current_release{MOSSEL_TOOLCHAIN_RELEASE_URL, MOSSEL_TOOLCHAIN_RELEASE_VERSION,
                                  MOSSEL_TOOLCHAIN_RELEASE_SHA256};

// An empty path is false without a filesystem call. The error_code turns filesystem errors into
// false instead of an exception.
bool is_file(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool is_dir(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// Success is judged by whether the folder exists afterwards, so an existing folder counts as made.
bool make_dirs(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return is_dir(path);
}

void remove_file(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

std::string env_text(const char* name) {
    const char* value = platform_getenv(name);
    return value != nullptr ? value : "";
}

void set_error(char* error, int size, const std::string& text) {
    if (error != nullptr && size > 0) text_copy(error, size_t(size), text.c_str());
}

void report(job_progress_fn progress, launcher_job* job, float fraction, const char* text) {
    if (progress != nullptr) progress(job, fraction, text);
}

// A folder counts as a pack exactly when bin/cmake in it is a regular file.
bool pack_has_cmake(const std::string& folder) { return is_file(path_join(folder, "bin/cmake")); }

std::string pack_tool_path(const std::string& folder, const char* tool) {
    std::string path = path_join(folder, std::string("bin/") + tool);
    return is_file(path) ? path : "";
}

// True when the colon-separated list already holds the folder as an entry.
bool path_has_entry(const std::string& list, const std::string& folder) {
    // The loop runs while begin <= size, so an empty entry after a trailing colon is also
    // compared. For "/a:/b" and "/b", "/a" fails at begin 0, then begin becomes 3 and "/b"
    // matches. An empty list holds one empty entry.
    size_t begin = 0;
    while (begin <= list.size()) {
        size_t end = list.find(':', begin);
        if (end == std::string::npos) end = list.size();
        if (list.compare(begin, end - begin, folder) == 0 && end - begin == folder.size()) return true;
        begin = end + 1;
    }
    return false;
}

void path_prepend(std::string* list, const std::string& folder) {
    if (path_has_entry(*list, folder)) return;
    *list = list->empty() ? folder : folder + ":" + *list;
    // Only the end of the list is cut, so the folder just put in front survives the limit.
    if (list->size() > path_value_limit) list->resize(path_value_limit);
}

// Starts from this process's PATH. bin, then python/bin, then python are each put in front, so
// when all exist the order is python, python/bin, bin, then the old entries. An entry already
// present is left where it is.
std::vector<std::string> pack_overlay(const std::string& pack) {
    std::string path = env_text("PATH");
    path_prepend(&path, path_join(pack, "bin"));
    if (is_dir(path_join(pack, "python/bin"))) path_prepend(&path, path_join(pack, "python/bin"));
    if (is_dir(path_join(pack, "python"))) path_prepend(&path, path_join(pack, "python"));
    // HALVEX_TOOLCHAIN_DIR in the overlay points children at this same pack, since
    // toolchain_locate looks there first.
    std::vector<std::string> overlay = {"PATH=" + path, "HALVEX_TOOLCHAIN_DIR=" + pack};
    std::string cc = pack_tool_path(pack, "clang");
    std::string cxx = pack_tool_path(pack, "clang++");
    if (!cc.empty()) overlay.push_back("CC=" + cc);
    if (!cxx.empty()) overlay.push_back("CXX=" + cxx);
    // SDL3_DIR and ZLIB_ROOT are set only when the pack ships those files; otherwise the build's
    // own search applies.
    if (is_dir(path_join(pack, "deps/lib/cmake/SDL3"))) overlay.push_back("SDL3_DIR=" + path_join(pack, "deps/lib/cmake/SDL3"));
    if (is_file(path_join(pack, "deps/include/zlib.h"))) overlay.push_back("ZLIB_ROOT=" + path_join(pack, "deps"));
    // Keeps the child's Python from loading the user's own site-packages.
    overlay.push_back("PYTHONNOUSERSITE=1");
    return overlay;
}

std::string found_program(const char* name) {
    std::string path;
    return platform_find_program(name, &path) ? path : "";
}

// A path given to a tool as an argument must not read as an option.
std::string argument_path(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

// Refuses empty names, names starting with / or \, any backslash or colon, and any component that
// is exactly "..". "a/../b" is refused, while "a/..b" is allowed.
bool safe_entry_name(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos) return false;
    size_t begin = 0;
    while (begin <= name.size()) {
        size_t end = name.find('/', begin);
        if (end == std::string::npos) end = name.size();
        if (name.compare(begin, end - begin, "..") == 0 && end - begin == 2) return false;
        begin = end + 1;
    }
    return true;
}

// Lists the archive; refuses absolute names, ".." parts and links before
// anything is written.
bool zip_entries_safe(const std::string& zip_path, bool* listed) {
    std::string names;
    std::string details;
    *listed = platform_run_capture({"unzip", "-Z1", argument_path(zip_path)}, &names) == 0 &&
              platform_run_capture({"unzip", "-Z", argument_path(zip_path)}, &details) == 0;
    if (!*listed) return false;
    size_t begin = 0;
    // Each line of the -Z1 listing is one entry name. A final newline ends the loop without
    // testing an empty name, because begin then equals the size.
    while (begin < names.size()) {
        size_t end = names.find('\n', begin);
        if (end == std::string::npos) end = names.size();
        if (!safe_entry_name(names.substr(begin, end - begin))) return false;
        begin = end + 1;
    }
    begin = 0;
    while (begin < details.size()) {
        // In the -Z listing a line beginning with 'l' has a link in its permission column, and the
        // whole archive is refused.
        if (details[begin] == 'l') return false;  // a symbolic link entry
        size_t end = details.find('\n', begin);
        // A last line with no newline ends the scan.
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return true;
}

}  // namespace

toolchain_release toolchain_current_release() {
    std::lock_guard<std::mutex> hold(toolchain_lock);
    return current_release;
}

void toolchain_set_release(const toolchain_release& release) {
    std::lock_guard<std::mutex> hold(toolchain_lock);
    current_release = release;
}

// Returns a message when the base URL, version or digest is empty; otherwise returns nullptr.
const char* toolchain_download_blocker() {
    toolchain_release release = toolchain_current_release();
    if (release.base_url.empty() || release.version.empty() || release.sha256.empty())
        return "Toolchain download is not available in this build.";
    return nullptr;
}

toolchain_tools toolchain_current_tools() {
    std::lock_guard<std::mutex> hold(toolchain_lock);
    return current_tools;
}

std::string path_join(const std::string& base, const std::string& part) {
    // An empty base returns part unchanged. "a/" with "b" gives "a/b", and "a" with "b" also gives
    // "a/b".
    if (base.empty()) return part;
    char last = base.back();
    return last == '/' || last == '\\' ? base + part : base + "/" + part;
}

std::vector<std::string> toolchain_cache_dirs() {
    std::string folder = std::string("toolchains/") + pack_name;
    // Listed in order of preference. Unset or empty variables are skipped. HALVEX_TOOLCHAIN_CACHE
    // is used as it is; the others get a suffix, so HOME=/home/u gives
    // /home/u/.local/share/halvex/toolchains/cmake-clang-v1.
    const std::pair<const char*, std::string> places[] = {
        {"HALVEX_TOOLCHAIN_CACHE", ""},
        {"HALVEX_DATA_HOME", folder},
        {"LOCALAPPDATA", "halvex/" + folder},
        {"XDG_DATA_HOME", "halvex/" + folder},
        {"HOME", ".local/share/halvex/" + folder},
    };
    std::vector<std::string> dirs;
    for (const auto& [name, rest] : places) {
        std::string base = env_text(name);
        if (base.empty()) continue;
        dirs.push_back(rest.empty() ? base : path_join(base, rest));
    }
    return dirs;
}

std::string toolchain_cache_dir() {
    std::vector<std::string> dirs = toolchain_cache_dirs();
    // Only the first candidate is tried. If it cannot be created the result is "", even when a
    // later place could be.
    if (dirs.empty() || !make_dirs(dirs[0])) return "";
    return dirs[0];
}

namespace {

// The folder itself, else its first non-hidden subfolder that is a pack.
bool pack_in_or_below(const std::string& folder, bool search_below, std::string* pack) {
    if (pack_has_cmake(folder)) {
        *pack = folder;
        return true;
    }
    if (!search_below || !is_dir(folder)) return false;
    std::error_code ec;
    // The first directory error ends the scan. Directory order is unspecified, so with several
    // packs below a folder, which one is found is not fixed.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::string candidate = path_join(folder, name);
        if (is_dir(candidate) && pack_has_cmake(candidate)) {
            *pack = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace

// "latest" and "offline" are searched one level down as well: an installed
// zip may hold the pack under a folder of its own.
bool toolchain_find_pack(const std::string& folder, std::string* pack) {
    if (!is_dir(folder)) return false;
    // Search order: the folder itself, latest, latest's subfolders, offline, offline's subfolders,
    // then the folder's own subfolders. A downloaded pack in latest is found before one unpacked
    // from a zip into offline.
    return pack_in_or_below(folder, false, pack) || pack_in_or_below(path_join(folder, "latest"), true, pack) ||
           pack_in_or_below(path_join(folder, "offline"), true, pack) || pack_in_or_below(folder, true, pack);
}

// Places are tried in order: HALVEX_TOOLCHAIN_DIR, exe_dir/toolchain, project_root/toolchain, then
// each cache place. The first pack found wins.
bool toolchain_locate(std::string* pack) {
    std::vector<std::string> places;
    std::string named = env_text("HALVEX_TOOLCHAIN_DIR");
    if (!named.empty()) places.push_back(named);
    codegen_places known = codegen_current_places();
    if (!known.exe_dir.empty()) places.push_back(path_join(known.exe_dir, "toolchain"));
    if (!known.project_root.empty()) places.push_back(path_join(known.project_root, "toolchain"));
    for (const std::string& dir : toolchain_cache_dirs()) places.push_back(dir);
    for (const std::string& place : places) {
        if (toolchain_find_pack(place, pack)) return true;
    }
    return false;
}

void toolchain_apply_env() {
    std::string pack;
    // The filesystem search and the overlay are built without the lock, then stored together under
    // it. When no pack is found, both are cleared, while the tool paths stay as they were until
    // toolchain_check_tools replaces them.
    bool found = toolchain_locate(&pack);
    std::vector<std::string> overlay = found ? pack_overlay(pack) : std::vector<std::string>{};
    std::lock_guard<std::mutex> hold(toolchain_lock);
    current_tools.pack = found ? pack : "";
    current_tools.env_overlay = overlay;
}

// Refreshes the pack, then resolves each tool. cmake comes from the pack, or without one from
// $CMAKE or PATH. Python comes from the pack, $PYTHON, python3 or python. The compiler comes from
// the pack's clang, or cc, clang or gcc. The first missing tool stops the search, leaving later
// ones empty, and the results are stored even on failure.
int toolchain_check_tools(char* error, int error_size) {
    toolchain_apply_env();
    toolchain_tools tools = toolchain_current_tools();
    tools.cmake.clear();
    tools.python.clear();
    tools.compiler.clear();
    std::string reason;
    if (!tools.pack.empty()) {
        tools.cmake = pack_tool_path(tools.pack, "cmake");
        // The first of these four pack locations that is a regular file is used.
        for (const char* candidate : {"python/bin/python3", "python/bin/python", "python/python3", "python/python"}) {
            if (is_file(path_join(tools.pack, candidate))) {
                tools.python = path_join(tools.pack, candidate);
                break;
            }
        }
        tools.compiler = pack_tool_path(tools.pack, "clang");
    } else {
        std::string named = env_text("CMAKE");
        tools.cmake = is_file(named) ? named : found_program("cmake");
        if (tools.cmake.empty()) reason = "cmake was not found (no toolchain pack, none on PATH).";
    }
    // Runs with or without a pack, so a pack without Python falls back to $PYTHON or PATH.
    if (reason.empty() && tools.python.empty()) {
        std::string named = env_text("PYTHON");
        tools.python = is_file(named) ? named : found_program("python3");
        if (tools.python.empty()) tools.python = found_program("python");
        if (tools.python.empty()) reason = "python3 was not found (no toolchain pack, none on PATH).";
    }
    if (reason.empty() && tools.compiler.empty()) {
        for (const char* name : {"cc", "clang", "gcc"}) {
            tools.compiler = found_program(name);
            if (!tools.compiler.empty()) break;
        }
        if (tools.compiler.empty()) reason = "No C compiler found (toolchain pack incomplete?).";
    }
    {
        std::lock_guard<std::mutex> hold(toolchain_lock);
        current_tools.cmake = tools.cmake;
        current_tools.python = tools.python;
        current_tools.compiler = tools.compiler;
    }
    // On success error receives "", so an earlier message never lingers in the buffer.
    set_error(error, error_size, reason);
    return reason.empty() ? 1 : 0;
}

int toolchain_ready() {
    // The reason is discarded; only the 1 or 0 is returned.
    char scratch[256];
    return toolchain_check_tools(scratch, sizeof scratch);
}

int toolchain_install(int mode, const char* zip_path, char* error, int error_size, job_progress_fn progress,
                      launcher_job* job) {
    char reason[256] = "";
    // Mode 2 always fetches an update. Other modes return 1 at once when the tools are already
    // usable, and reason keeps the failure text for the mode 0 message.
    if (mode != 2 && toolchain_check_tools(reason, sizeof reason)) return 1;
    std::string cache = toolchain_cache_dir();
    if (cache.empty()) {
        set_error(error, error_size, "No writable toolchain cache (set HALVEX_TOOLCHAIN_CACHE).");
        return 0;
    }
    // A given zip is unpacked into the cache's offline folder in every mode, ahead of any
    // download.
    if (zip_path != nullptr && zip_path[0] != '\0') {
        report(progress, job, 0.05f, "Installing toolchain from zip…");
        if (!toolchain_unpack_zip(zip_path, path_join(cache, "offline"), error, error_size)) return 0;
    } else if (mode == 0) {
        set_error(error, error_size,
                  std::string("No portable toolchain found. Enable download, pick a cmake-clang-v1 zip, or set "
                              "HALVEX_TOOLCHAIN_DIR. (") + reason + ")");
        return 0;
    } else {
        if (const char* blocker = toolchain_download_blocker()) {
            set_error(error, error_size, blocker);
            return 0;
        }
        toolchain_release release = toolchain_current_release();
        report(progress, job, 0.05f,
               mode == 2 ? "Downloading toolchain update…"
                         : "Downloading portable cmake/clang (this is large; one time per machine)…");
        std::string zip = path_join(cache, std::string("dl/") + asset_name);
        // Forms base/releases/download/version/asset. path_join adds the "/" after the base only
        // when the base lacks one.
        std::string address = path_join(release.base_url, "releases/download/" + release.version + "/" + asset_name);
        if (!toolchain_download(address, zip, release.sha256, error, error_size)) return 0;
        report(progress, job, 0.7f, "Unpacking toolchain…");
        int unpacked = toolchain_unpack_zip(zip, path_join(cache, "latest"), error, error_size);
        // The downloaded zip is removed whether or not unpacking succeeded.
        remove_file(zip);
        if (!unpacked) return 0;
    }
    report(progress, job, 0.95f, "Checking toolchain…");
    // The final check runs toolchain_locate again, so the newly unpacked pack must be found
    // through the cache places.
    if (!toolchain_check_tools(reason, sizeof reason)) {
        set_error(error, error_size, std::string("Toolchain installed but unusable: ") + reason);
        return 0;
    }
    report(progress, job, 1.0f, "Toolchain ready");
    return 1;
}

int toolchain_download(const std::string& address, const std::string& path, const std::string& sha256,
                       char* error, int error_size) {
    // The destination's folder is taken from the path. "/x/dl/a.zip" gives "/x/dl", "a.zip" gives
    // ".", and "/a.zip" gives "", which becomes "/". Trailing slashes are trimmed, so "/x//a"
    // gives "/x".
    size_t cut = path.find_last_of('/');
    std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) folder = "/";
    if (folder.size() >= 1400 || !make_dirs(folder)) {
        set_error(error, error_size, "Bad download destination.");
        return 0;
    }
    // Any earlier file is removed first, so a stale copy cannot pass as a fresh download.
    remove_file(path);
    // A stalled transfer (under one byte a second for a minute) ends the
    // download instead of holding the job for ever.
    std::string run_error;
    // -f turns HTTP errors into a failing exit code, and --retry 3 --retry-delay 2 retries
    // transient failures. A negative result means curl could not be started and is reported as
    // exit 1.
    int code = platform_start({"curl", "-fsSL", "--retry", "3", "--retry-delay", "2", "--speed-limit", "1",
                               "--speed-time", "60", "-o", argument_path(path), "--url", address},
                              {}, &run_error);
    if (code != 0) {
        remove_file(path);
        char text[200];
        std::snprintf(text, sizeof text,
                      "Toolchain download failed (curl exit %d). Check your network, or pick a cmake-clang-v1 zip "
                      "you downloaded.",
                      code < 0 ? 1 : code);
        set_error(error, error_size, text);
        return 0;
    }
    if (!is_file(path)) {
        set_error(error, error_size, "Toolchain download failed: no file arrived.");
        return 0;
    }
    // An empty digest skips the check. Otherwise the file's digest must equal it as exact text, or
    // the file is deleted.
    if (!sha256.empty() && file_sha256_hex(path) != sha256) {
        remove_file(path);
        set_error(error, error_size,
                  "The downloaded toolchain does not match its pinned SHA-256; it was deleted and nothing was "
                  "installed.");
        return 0;
    }
    return 1;
}

int toolchain_unpack_zip(const std::string& zip_path, const std::string& folder, char* error, int error_size) {
    if (!is_file(zip_path)) {
        set_error(error, error_size, "Toolchain zip not found: " + zip_path);
        return 0;
    }
    bool listed = false;
    // Entries are checked before the old folder is deleted, so a refused zip leaves the previous
    // install in place.
    if (!zip_entries_safe(zip_path, &listed)) {
        set_error(error, error_size,
                  listed ? "The toolchain zip holds unsafe entry names or links; nothing was unpacked."
                         : "Failed to extract the toolchain zip (tar/unzip).");
        return 0;
    }
    // remove_all deletes a link itself, never what it points at.
    std::error_code ec;
    // The destination is emptied first, so files from an earlier pack cannot mix with the new one.
    fs::remove_all(folder, ec);
    if (!make_dirs(folder)) {
        set_error(error, error_size, "Failed to extract the toolchain zip (tar/unzip).");
        return 0;
    }
    std::string output;
    // -o overwrites without asking and -q keeps the listing quiet. argument_path keeps a path
    // starting with "-" from being read as an option.
    if (platform_run_capture({"unzip", "-q", "-o", argument_path(zip_path), "-d", argument_path(folder)}, &output) != 0) {
        set_error(error, error_size, "Failed to extract the toolchain zip (tar/unzip).");
        return 0;
    }
    std::string pack;
    // Success needs a pack, meaning bin/cmake, in the folder or one folder below it.
    if (!toolchain_find_pack(folder, &pack)) {
        set_error(error, error_size, "The zip did not contain a cmake-clang-v1 pack (no bin/cmake).");
        return 0;
    }
    return 1;
}
