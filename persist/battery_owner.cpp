// The owner record of the shared battery file.
#include "persist/battery_owner.h"

#include <cctype>
#include <vector>

#include "platform/files/file_replace.h"
#include "platform/files/regular_file.h"

namespace {

// A record is one line; anything longer is not one.
constexpr uint64_t owner_record_read_limit = 4096;

std::string hex_of(const uint8_t digest[32]) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; i++) {
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

// The 64 digits the record holds (lower case), or "" when it holds no digest.
std::string recorded_digest(const std::string& record_path) {
    std::vector<uint8_t> bytes;
    if (platform_read_regular_file(record_path.c_str(), owner_record_read_limit, &bytes) != platform_read_ok)
        return "";
    std::string text(bytes.begin(), bytes.end());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.size() != 64) return "";
    for (char& c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return "";
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

std::string battery_owner_path(const std::string& battery_file) { return battery_file + ".owner"; }

battery_owner battery_owner_of(const std::string& battery_file, const uint8_t image_sha256[32]) {
    const std::string recorded = recorded_digest(battery_owner_path(battery_file));
    if (recorded.empty()) return battery_owner::nobody;
    return recorded == hex_of(image_sha256) ? battery_owner::this_image : battery_owner::another_image;
}

bool battery_owner_record(const std::string& battery_file, const uint8_t image_sha256[32], std::string* reason) {
    if (battery_owner_of(battery_file, image_sha256) == battery_owner::this_image) return true;
    const std::string line = hex_of(image_sha256) + "\n";
    return platform_replace_file(battery_owner_path(battery_file), line.data(), line.size(), false, reason) == 1;
}
