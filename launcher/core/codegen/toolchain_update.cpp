// The release service's update check and the checks on what it delivers.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "launcher/core/codegen/json_member.h"
#include "launcher/core/codegen/toolchain.h"
#include "launcher/core/launcher_text.h"
#include "platform/process.h"
#include "runtime/system/hash.h"
#include "platform/files/regular_file.h"

namespace {

// Returns at most limit bytes from the file's start, fewer when the file is shorter, and "" when
// it cannot be opened. Callers only need the head of a small JSON manifest or reply.
std::string read_text_prefix(const std::string& path, size_t limit) {
    std::FILE* file = platform_open_regular_file(path.c_str(), platform_text_file_limit);
    if (file == nullptr) return "";
    std::string text(limit, '\0');
    size_t count = std::fread(text.data(), 1, limit, file);
    std::fclose(file);
    text.resize(count);
    return text;
}

// Drops one leading v or V, so "v1.4" and "1.4" compare the same.
const char* skip_v(const char* text) { return text[0] == 'v' || text[0] == 'V' ? text + 1 : text; }

// Reads one decimal component; false at the end of the text.
bool next_component(const char** text, unsigned long long* value) {
    const char* at = *text;
    if (*at == '\0') return false;
    unsigned long long number = 0;
    // A component with no digits, such as "rc" in "1.rc", reads as 0.
    while (*at >= '0' && *at <= '9') {
        // Once the value reaches 10^12, further digits are still consumed but no longer added, so
        // long digit runs cannot overflow.
        if (number < 1000000000000ULL) number = number * 10 + unsigned(*at - '0');
        ++at;
    }
    // Anything else ends the component; a dot leads to the next one.
    while (*at != '\0' && *at != '.') ++at;
    if (*at == '.') ++at;
    *value = number;
    *text = at;
    return true;
}

}  // namespace

// Compares components from the left, and the first pair that differs decides. E.g. installed
// "v1.4" and latest "1.10": 1 equals 1, then 4 < 10, so the result is 1. When latest runs out
// first, or both run out together as for equal versions, the result is 0. When only installed runs
// out, the result is 1.
int toolchain_version_newer(const char* installed, const char* latest) {
    if (installed == nullptr || latest == nullptr) return 0;
    const char* a = skip_v(installed);
    const char* b = skip_v(latest);
    for (;;) {
        unsigned long long mine = 0, theirs = 0;
        bool have_mine = next_component(&a, &mine);
        bool have_theirs = next_component(&b, &theirs);
        if (!have_theirs) return 0;
        if (!have_mine) return 1;
        if (mine != theirs) return mine < theirs ? 1 : 0;
    }
}

std::string file_sha256_hex(const std::string& path) {
    std::FILE* file = platform_open_regular_file(path.c_str(), UINT64_MAX);
    if (file == nullptr) return "";
    // The initial hash state that the SHA-256 standard defines.
    uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t block[64];
    uint64_t total = 0;
    size_t filled = 0;
    bool failed = false;
    for (;;) {
        // fread may return fewer bytes than asked for, so filled carries a partial block into the
        // next read. A block is compressed only once all 64 bytes are in.
        size_t count = std::fread(block + filled, 1, sizeof block - filled, file);
        if (count == 0) {
            // A zero count means end of file or a read error. ferror tells them apart, so a failed
            // read returns "" rather than the digest of part of the file.
            failed = std::ferror(file) != 0;
            break;
        }
        filled += count;
        total += count;
        if (filled == sizeof block) {
            sha256_block(state, block);
            filled = 0;
        }
    }
    std::fclose(file);
    if (failed) return "";
    // Padding: a one bit, zeros, then the bit length in the last 8 bytes.
    block[filled++] = 0x80;
    // The length needs bytes 56..63. When the 0x80 byte lands past byte 55, this block is finished
    // with zeros and the length goes into a fresh block. E.g. 60 bytes left make filled 61, so two
    // blocks are compressed; 55 left make filled 56, so one block is.
    if (filled > 56) {
        std::memset(block + filled, 0, sizeof block - filled);
        sha256_block(state, block);
        filled = 0;
    }
    std::memset(block + filled, 0, 56 - filled);
    uint64_t bits = total * 8;
    // The bit count is stored big-endian.
    for (int i = 0; i < 8; ++i) block[56 + i] = uint8_t(bits >> (56 - 8 * i));
    sha256_block(state, block);
    uint8_t digest[32];
    for (int i = 0; i < 8; ++i) {
        // Each state word becomes four big-endian digest bytes.
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(state[i] >> (24 - 8 * j));
    }
    char hex[65];
    bytes_to_hex(digest, sizeof digest, hex);
    return hex;
}

int toolchain_update_available(char* installed, int installed_size, char* latest, int latest_size) {
    // Both outputs are cleared first, so every return of 0 leaves them as empty strings.
    if (installed != nullptr && installed_size > 0) installed[0] = '\0';
    if (latest != nullptr && latest_size > 0) latest[0] = '\0';
    if (installed == nullptr || latest == nullptr || installed_size <= 0 || latest_size <= 0) return 0;
    toolchain_release release = toolchain_current_release();
    if (release.base_url.empty() || release.version.empty()) return 0;
    toolchain_apply_env();
    toolchain_tools tools = toolchain_current_tools();
    if (tools.pack.empty()) return 0;
    // The installed version comes from the pack's manifest. A missing manifest or one without
    // "version" gives 0.
    std::string manifest = read_text_prefix(path_join(tools.pack, "halvex-toolchain.json"), 4095);
    if (!json_get_string(manifest.c_str(), "version", installed, size_t(installed_size))) return 0;
    std::string cache = toolchain_cache_dir();
    if (cache.empty()) return 0;
    std::string download_dir = path_join(cache, "dl");
    std::error_code ec;
    std::filesystem::create_directories(download_dir, ec);
    std::string info = path_join(download_dir, "latest.json");
    // The reply file is removed before and after the request, so a failed download is never read
    // as a fresh answer.
    std::filesystem::remove(info, ec);
    // -f makes curl fail on HTTP errors, and the timeouts limit the check to 15 seconds. A path
    // beginning with '-' gets "./" in front so curl reads it as a file name rather than an option.
    int code = platform_start({"curl", "-fsSL", "--connect-timeout", "5", "--max-time", "15", "-o", info[0] == '-' ? "./" + info : info, "--url",
                               path_join(release.base_url, "releases/latest")},
                              {});
    std::string text = code == 0 ? read_text_prefix(info, 8191) : "";
    std::filesystem::remove(info, ec);
    if (code != 0 || !json_get_string(text.c_str(), "tag_name", latest, size_t(latest_size))) return 0;
    // Only the pinned release is ever installed, so an update needs both.
    return toolchain_version_newer(installed, latest) && toolchain_version_newer(installed, release.version.c_str())
               ? 1
               : 0;
}
