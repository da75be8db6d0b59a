// The owner record of the shared battery file.
#include "persist/battery_owner.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files/file_replace.h"
#include "platform/files/file_status.h"
#include "platform/files/regular_file.h"

namespace {

// A record is one line; anything longer is not one.
constexpr uint64_t owner_record_read_limit = 4096;
// 32 digest bytes, two hexadecimal digits each.
constexpr size_t digest_digits = 64;

std::string hex_of(const uint8_t digest[32]) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; i++) {
        // The high half of each byte comes first, in lower case: byte 0xA5 gives "a5".
        // digest_problem lower-cases the record so that it compares equal to this text.
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 15];
    }
    return text;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text between the byte-order marks and blanks an editor may have put
// around it.
std::string trimmed(const std::vector<uint8_t>& bytes) {
    static const char mark[] = "\xEF\xBB\xBF";
    std::string text(bytes.begin(), bytes.end());
    // Any number of leading marks is skipped before the blanks. A mark that comes after a blank is
    // kept, and the record then fails digest_problem.
    size_t start = 0;
    while (text.compare(start, 3, mark) == 0) start += 3;
    while (start < text.size() && is_blank(text[start])) start++;
    // end never passes start, so a record of only blanks and marks trims to "" and is reported as
    // empty.
    size_t end = text.size();
    while (end > start && is_blank(text[end - 1])) end--;
    return text.substr(start, end - start);
}

// Why the record's text is no digest; "" when it is one (then lower-cased).
std::string digest_problem(std::string* text) {
    if (text->empty()) return "it is empty";
    // Trimming has removed any outer line breaks, so one found here lies between digits: the
    // record holds two lines.
    if (text->find_first_of("\r\n") != std::string::npos) return "it holds more than one line";
    if (text->size() != digest_digits) return "it is not the 64 hexadecimal digits of a SHA-256";
    for (char& c : *text) {
        // Each digit is lower-cased in place, so a record written in capitals matches hex_of's
        // lower-case text at the final comparison.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return "it is not the 64 hexadecimal digits of a SHA-256";
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return "";
}

std::string read_problem(platform_read_result result, int error) {
    switch (result) {
        case platform_read_too_large:
            return "it is larger than " + std::to_string(owner_record_read_limit) + " bytes";
        case platform_read_missing: return "it is a link that leads nowhere";
        case platform_read_cannot_open:
            if (error == EISDIR) return "it is a folder";
            if (error == EINVAL) return "it is not a regular file";
            return std::string("it cannot be opened (") + std::strerror(error) + ")";
        default: return "it cannot be read";
    }
}

}  // namespace

std::string battery_owner_path(const std::string& battery_file) { return battery_file + ".owner"; }

battery_owner battery_owner_of(const std::string& battery_file, const uint8_t image_sha256[32],
                               std::string* problem) {
    const std::string record = battery_owner_path(battery_file);
    std::vector<uint8_t> bytes;
    const platform_read_result result = platform_read_regular_file(record.c_str(), owner_record_read_limit, &bytes);
    // errno is taken straight after the read, before other calls can change it; read_problem uses
    // it to tell a folder from other names that cannot be opened.
    const int error = errno;
    std::string why;
    std::string text;
    // A missing read means nobody only when nothing holds the name. A link leading nowhere also
    // reads as missing but takes the name, so it falls through to read_problem and becomes
    // unusable.
    if (result == platform_read_missing && !platform_name_taken(record.c_str())) return battery_owner::nobody;
    if (result != platform_read_ok) {
        why = read_problem(result, error);
    } else {
        text = trimmed(bytes);
        why = digest_problem(&text);
    }
    if (!why.empty()) {
        if (problem != nullptr) *problem = why;
        return battery_owner::unusable;
    }
    // Both sides are 64 lower-case digits here, so plain string equality decides between this
    // image and another.
    return text == hex_of(image_sha256) ? battery_owner::this_image : battery_owner::another_image;
}

bool battery_owner_record(const std::string& battery_file, const uint8_t image_sha256[32], std::string* reason) {
    // When the record already names the image, nothing is written and the call succeeds.
    if (battery_owner_of(battery_file, image_sha256) == battery_owner::this_image) return true;
    const std::string line = hex_of(image_sha256) + "\n";
    return platform_replace_file(battery_owner_path(battery_file), line.data(), line.size(), false, reason) == 1;
}
