/*
 * Finds GLSL presets in the preset folder, turns their paths into display names, and converts
 * between a listed preset path and the text kept in the settings. Every folder hangs from one base
 * folder, taken from asset_path("") on first use unless shader_presets_set_base set it first.
 * shader_presets_refresh rescans the folder and keeps the result in a file-local vector whose
 * reference it returns, so each refresh replaces what an earlier caller was handed. Matching
 * compares files by filesystem identity, not by text, so differently written paths to one file
 * still match.
 */
#include "launcher/pages/shaders/shader_presets.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "launcher/shell/window/launcher_window.h"

namespace fs = std::filesystem;

namespace {

// The list handed out by reference from shader_presets_refresh; overwritten by every refresh.
std::vector<shader_preset_entry> presets;
bool base_known = false;
fs::path base_folder;

// Reads asset_path("") only once; shader_presets_set_base overwrites the cached folder whether it
// runs before or after this.
const fs::path& base() {
    if (!base_known) {
        base_folder = fs::path(asset_path(""));
        base_known = true;
    }
    return base_folder;
}

// The cast to unsigned char keeps bytes above 0x7F out of tolower's undefined negative range.
std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// fs::equivalent reports an error when a path is missing, so a missing file never matches
// anything.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

void shader_presets_set_base(const fs::path& folder) {
    base_folder = folder;
    base_known = true;
}

fs::path shader_preset_folder() { return base() / "assets" / "shaders"; }

// Lower-cased first, so ".GLSLP" counts as a preset too.
bool shader_is_preset_ext(const fs::path& path) {
    const std::string ext = lower(path.extension().string());
    return ext == ".glsl" || ext == ".glslp";
}

// Every component is checked, so "_old/crt.glsl" is hidden as well as "_crt.glsl"; "." and ".."
// are exempt.
bool shader_path_hidden(const fs::path& relative_path) {
    for (const fs::path& part : relative_path) {
        const std::string text = part.string();
        if (!text.empty() && (text[0] == '_' || text[0] == '.') && text != "." && text != "..") return true;
    }
    return false;
}

// Only a dot after the last separator is cut, so "v1.2/crt" keeps its folder text and ".glslp"
// keeps its leading dot. Trace: "crt-easy_mode.glslp" -> "crt-easy_mode" -> "crt easy mode" ->
// "Crt Easy Mode"; letters after the first of each word keep their case.
std::string shader_preset_name(const std::string& relative_path) {
    std::string text = relative_path;
    const size_t slash = text.find_last_of("/\\");
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = text.rfind('.');
    if (dot != std::string::npos && dot > name_start) text.erase(dot);
    for (char& c : text)
        if (c == '-' || c == '/' || c == '_') c = ' ';
    bool run_start = true;
    for (char& c : text) {
        if (c == ' ') {
            run_start = true;
            continue;
        }
        if (run_start) c = char(std::toupper(static_cast<unsigned char>(c)));
        run_start = false;
    }
    return text;
}

// Returns an empty list for a missing or unreadable folder; entries are sorted by display name in
// plain byte order, so upper case sorts before lower case.
std::vector<shader_preset_entry> shader_presets_scan(const fs::path& folder) {
    std::vector<shader_preset_entry> list;
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || ec) return list;
    const fs::path canonical_folder = fs::weakly_canonical(folder, ec);
    if (ec) return list;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec) || entry_ec || !shader_is_preset_ext(it->path())) continue;
        // A plain entry of the canonical folder is canonical as it stands;
        // only links need resolving (the folder is scanned every frame).
        const bool link = it->is_symlink(entry_ec);
        const fs::path canonical =
            link || entry_ec ? fs::weakly_canonical(it->path(), entry_ec) : canonical_folder / it->path().filename();
        if (entry_ec) continue;
        // The display name and the hidden check both come from this relative path; it is empty
        // when no relative form exists, and such an entry is skipped.
        const fs::path relative = canonical.lexically_relative(canonical_folder);
        if (relative.empty() || shader_path_hidden(relative)) continue;
        // A link is named after its resolved target, but the path kept is the entry as listed in
        // the folder.
        list.push_back({shader_preset_name(relative.generic_string()), it->path().string()});
    }
    std::sort(list.begin(), list.end(),
              [](const shader_preset_entry& a, const shader_preset_entry& b) { return a.name < b.name; });
    return list;
}

const std::vector<shader_preset_entry>& shader_presets_refresh() {
    presets = shader_presets_scan(shader_preset_folder());
    return presets;
}

// An empty or null stored path never matches. The stored text is tried first against the working
// directory, then, when relative, against the base folder, so both stored forms produced below can
// match.
bool shader_preset_matches(const std::string& preset_path, const char* stored_path) {
    if (!stored_path || !stored_path[0]) return false;
    const fs::path stored(stored_path);
    if (same_file(preset_path, stored)) return true;
    return same_file(stored.is_absolute() ? stored : base() / stored, preset_path);
}

// Example: with the working directory /g, the file /g/assets/shaders/crt.glslp is stored as
// "assets/shaders/crt.glslp". For the Super Nintendo console the path is made relative to the
// preset folder and then prefixed, which gives the same text whatever the working directory. The
// console name must be exactly "SUPER NINTENDO".
std::string shader_preset_stored_path(const std::string& preset_path, const char* console_name) {
    const bool snes = console_name && std::string(console_name) == "SUPER NINTENDO";
    std::error_code ec;
    const fs::path base_dir = snes ? shader_preset_folder() : fs::current_path(ec);
    if (ec) return preset_path;
    const fs::path canonical_base = fs::weakly_canonical(base_dir, ec);
    if (ec) return preset_path;
    const fs::path canonical = fs::weakly_canonical(preset_path, ec);
    if (ec) return preset_path;
    const fs::path relative = canonical.lexically_relative(canonical_base);
    // No relative form exists, so the listed path is kept whole.
    if (relative.empty()) return preset_path;
    if (!snes) return relative.generic_string();
    return (fs::path("assets/shaders") / relative).generic_string();
}
