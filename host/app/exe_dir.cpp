/*
 * Finds the running executable's folder, builds paths and names from it, and picks the working
 * directory where config and saves live. anchor_working_directory first tries the executable's
 * folder, which must pass a write probe and not be the "./" fallback. Failing that,
 * config_search_parents climbs up to two parent folders for a config.ini that
 * config_text_is_programs_own accepts, and config_folder_settle then marks a foreign config.ini in
 * the final folder as not kept. Messages go through tell, so a quiet run prints nothing, and
 * copy_fits refuses any result that would not fit with its terminator.
 */
#include "host/app/exe_dir.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/config/config_owner.h"
#include "platform/files/file_status.h"
#include "platform/files/paths.h"
#include "platform/files/regular_file.h"

namespace {

// A folder text that stands for "wherever we are": ".", "./" or ".\".
bool is_dot_dir(const char* dir) {
    // Only ".", "./" and ".\" match; "..", "./x" and the like do not, because the third byte must
    // be the terminator.
    return dir[0] == '.' && (dir[1] == 0 || ((dir[1] == '/' || dir[1] == '\\') && dir[2] == 0));
}

const char* last_separator(const char* text) {
    const char* slash = std::strrchr(text, '/');
    const char* backslash = std::strrchr(text, '\\');
    // Returns whichever separator comes later in the text, or null when neither kind occurs.
    return slash > backslash ? slash : backslash;
}

// What a config.ini found outside the program's folder is to the program.
enum class config_owner { own, foreign, unreadable };

// A file that cannot be read as a regular file within platform_text_file_limit counts as
// unreadable rather than foreign, so callers word the refusal differently.
config_owner owner_of_config(const std::string& path, const game_descriptor* descriptor) {
    std::vector<uint8_t> bytes;
    if (platform_read_regular_file(path.c_str(), platform_text_file_limit, &bytes) != platform_read_ok)
        return config_owner::unreadable;
    return config_text_is_programs_own(std::string(bytes.begin(), bytes.end()), descriptor) ? config_owner::own
                                                                                            : config_owner::foreign;
}

// A line about the anchoring, unless the caller keeps it quiet.
__attribute__((format(printf, 3, 4))) void tell(anchor_voice voice, std::FILE* stream, const char* format, ...) {
    if (voice == anchor_voice::quiet) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
}

bool copy_fits(const std::string& text, char* buffer, size_t size) {
    // The terminator needs room too: a 10-character text fits only when size is 11 or more. On
    // refusal the buffer is left untouched.
    if (text.size() >= size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

int module_path(char* buffer, size_t size) {
    std::string path = platform_exe_path();
    if (path.empty()) return 0;
    return copy_fits(path, buffer, size) ? 1 : 0;
}

void exe_dir_path(char* buffer, size_t size) {
    char path[1024];
    const char* cut = nullptr;
    // A path that is unknown, longer than the 1024-byte buffer, or without any separator falls
    // back to "./", which is_dot_dir later treats as no real folder.
    if (module_path(path, sizeof path)) cut = last_separator(path);
    if (!cut) {
        std::snprintf(buffer, size, "./");
        return;
    }
    // Cuts just after the separator so the folder keeps its trailing one, e.g. "/opt/game/run"
    // becomes "/opt/game/".
    path[cut - path + 1] = 0;
    std::snprintf(buffer, size, "%s", path);
}

int exe_dir_join(const char* name, char* buffer, size_t size) {
    if (!name || !buffer || !size) return 0;
    char dir[1024];
    exe_dir_path(dir, sizeof dir);
    // The "./" fallback is refused so a name is never joined onto it and passed off as a real
    // location.
    if (is_dot_dir(dir)) return 0;
    return copy_fits(std::string(dir) + name, buffer, size) ? 1 : 0;
}

int exe_name_stem(char* buffer, size_t size) {
    char path[1024];
    if (!module_path(path, sizeof path)) return 0;
    const char* cut = last_separator(path);
    std::string name = cut ? cut + 1 : path;
    // The match ignores case, so "Game.EXE" yields "Game"; a name that is exactly ".exe" ends up
    // empty and returns 0.
    if (name.size() >= 4 && !strcasecmp(name.c_str() + name.size() - 4, ".exe"))
        name.resize(name.size() - 4);
    if (name.empty()) return 0;
    return copy_fits(name, buffer, size) ? 1 : 0;
}

int text_appendf(char* buffer, size_t capacity, const char* format, ...) {
    size_t length = std::strlen(buffer);
    // With capacity-1 characters already held there is no room left; otherwise vsnprintf truncates
    // but returns the full count, which can exceed what was stored.
    if (length + 1 >= capacity) return (int)length;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(buffer + length, capacity - length, format, args);
    va_end(args);
    return written;
}

int launcher_anchor_dir(const char* dir, anchor_voice voice) {
    if (!dir || is_dot_dir(dir)) return 0;
    if (!platform_folder_writable(dir)) {
        tell(voice, stderr, "[Launcher] Executable directory '%s' is not writable.\n", dir);
        return 0;
    }
    std::error_code ec;
    // The error_code overload reports a failed change instead of throwing.
    std::filesystem::current_path(dir, ec);
    if (ec) {
        tell(voice, stderr, "[Launcher] Could not change directory to '%s'.\n", dir);
        return 0;
    }
    tell(voice, stderr, "[Launcher] Config/saves anchored to '%s'.\n", dir);
    return 1;
}

int launcher_anchor_exe_dir(anchor_voice voice) {
    char dir[1024];
    exe_dir_path(dir, sizeof dir);
    return launcher_anchor_dir(dir, voice);
}

int config_search_parents(const game_descriptor* descriptor, anchor_voice voice) {
    std::error_code ec;
    std::string current = std::filesystem::current_path(ec).string();
    if (ec || current.empty() || current.size() > 4063) return 0;
    std::string dir = current;
    for (int level = 0; level < 3; level++) {
        std::string candidate = dir + "/config.ini";
        if (platform_file_present(candidate.c_str())) {
            // A config.ini already in the working directory wins, and the directory stays put.
            if (level == 0) return 0;
            const config_owner owner = owner_of_config(candidate, descriptor);
            // A foreign or unreadable file ends the search at this level; higher parents are not
            // tried.
            if (owner != config_owner::own) {
                tell(voice, stderr, "[Launcher] Not taking %s: %s.\n", candidate.c_str(),
                     owner == config_owner::foreign ? "it holds none of this program's settings"
                                                    : "it is no file that can be read");
                return 0;
            }
            tell(voice, stdout, "Found config.ini in %s\n", dir.c_str());
            std::filesystem::current_path(dir, ec);
            // Returns 1 only when the change of directory itself succeeded.
            return ec ? 0 : 1;
        }
        size_t cut = dir.find_last_of("/\\");
        // A path with no separator left ends the climb.
        if (cut == std::string::npos) return 0;
        // Cutting "/a" leaves "", whose candidate is the root's "/config.ini".
        dir.resize(cut);
    }
    return 0;
}

void config_folder_settle(const game_descriptor* descriptor) {
    std::error_code ec;
    const std::string here = std::filesystem::current_path(ec).string();
    if (ec) return;
    std::fprintf(stderr, "[Launcher] Config and saves are in '%s'.\n", here.c_str());
    const std::string config = here + "/config.ini";
    // Only a file that is present and judged foreign is marked; own and unreadable files go
    // through the normal settings handling.
    if (!platform_file_present(config.c_str()) || owner_of_config(config, descriptor) != config_owner::foreign) return;
    config_set_not_kept(config);
    std::fprintf(stderr,
                 "[Launcher] Not taking %s: it holds none of this program's settings. It is left as it is; this "
                 "run uses the default settings and keeps no changes to them.\n",
                 config.c_str());
}

int anchor_working_directory(const game_descriptor* descriptor, anchor_voice voice) {
    // Anchoring to the executable's folder skips both the parent search and the settle step.
    if (launcher_anchor_exe_dir(voice)) return 1;
    config_search_parents(descriptor, voice);
    // A run that ends at once reads no settings: it only needs the folder.
    if (voice == anchor_voice::tell) config_folder_settle(descriptor);
    return 0;
}
