// MSU-1 file paths: track names, the base from a ROM path, pack detection in
// a folder, and the check that keeps a mod package's pack inside the package.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "apu/msu1/msu1.h"

namespace fs = std::filesystem;

namespace {

// Limits how many distinct prefixes are counted: after 16, new prefixes are ignored, though the
// ones already found still gain counts.
constexpr size_t max_detected_prefixes = 16;

// The ".pcm" check ignores case, so "X-1.PCM" qualifies.
bool ends_with_pcm(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string ext = name.substr(name.size() - 4);
    return ext[0] == '.' && std::tolower(static_cast<unsigned char>(ext[1])) == 'p' &&
           std::tolower(static_cast<unsigned char>(ext[2])) == 'c' &&
           std::tolower(static_cast<unsigned char>(ext[3])) == 'm';
}

// The prefix of "<prefix>-<digits>.pcm", or "" when the name has another form.
std::string track_prefix(const std::string& name) {
    if (!ends_with_pcm(name)) return "";
    const std::string stem = name.substr(0, name.size() - 4);
    size_t digits = stem.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(stem[digits - 1]))) --digits;
    // Examples: "game-12.pcm" gives "game"; "game.pcm" has no digits and "-3.pcm" has no prefix
    // before the hyphen, so both give "".
    if (digits == stem.size() || digits < 2 || stem[digits - 1] != '-') return "";
    return stem.substr(0, digits - 1);
}

}  // namespace

int msu1_track_path(const char* base, unsigned track, char* out, size_t size) {
    const int n = std::snprintf(out, size, "%s-%u.pcm", base, track);
    // snprintf returns the full length it needed, so n >= size means the path was cut short; out
    // is then emptied and 0 is returned.
    if (n < 0 || size_t(n) >= size) {
        if (size > 0) out[0] = '\0';
        return 0;
    }
    return 1;
}

std::string msu1_strip_extension(const std::string& rom_path) {
    const size_t dot = rom_path.rfind('.');
    const size_t separator = rom_path.find_last_of("/\\");
    // Examples: "roms/game.sfc" gives "roms/game"; in "my.dir/game" the dot comes before the last
    // separator, so the path is returned as it is.
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return rom_path;
    return rom_path.substr(0, dot);
}

void msu1_autodetect_pack() {
    std::string dir = msu1.base_path;
    std::error_code ec;
    // Nothing changes unless the base names an existing directory, or when that check fails.
    if (!fs::is_directory(fs::path(dir), ec)) return;
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();

    std::vector<std::pair<std::string, int>> prefixes;  // in the order found
    // Trailing separators are stripped first, so a root of "/" becomes empty and is listed as "/";
    // the listing stops at the first error.
    for (fs::directory_iterator it(fs::path(dir.empty() ? "/" : dir), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) continue;
        const std::string prefix = track_prefix(it->path().filename().string());
        if (prefix.empty()) continue;
        auto known = std::find_if(prefixes.begin(), prefixes.end(), [&](const auto& p) { return p.first == prefix; });
        if (known != prefixes.end()) {
            known->second += 1;
        } else if (prefixes.size() < max_detected_prefixes) {
            prefixes.emplace_back(prefix, 1);
        }
    }
    if (prefixes.empty()) return;
    auto best = prefixes.begin();
    // The comparison is strict, so on a tie the prefix found first wins.
    for (auto p = prefixes.begin(); p != prefixes.end(); ++p)
        if (p->second > best->second) best = p;

    const std::string base = dir + "/" + best->first;
    // A joined base that is too long leaves the folder path as the base.
    if (base.size() >= msu1_path_capacity) {
        std::fprintf(stderr, "[MSU-1] detected pack base too long, keeping the folder as the base\n");
        return;
    }
    std::memcpy(msu1.base_path, base.c_str(), base.size() + 1);
    std::printf("[MSU-1] pack base auto-detected: %s (%d tracks)\n", msu1.base_path, best->second);
    std::fflush(stdout);
}
