/*
 * Stores a twelve-digit password, each digit 1 to 8. It goes either as a checked binary record at
 * an offset inside a save file, or as a text line. It is read back into password_text as three
 * dash-separated groups of four. The save path, when set, takes precedence over the text path in
 * both directions. Each successful store reloads the text.
 */
#include "launcher/core/saves/game_password.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/config/config_text.h"
#include "launcher/core/launcher_model.h"
#include "launcher/core/launcher_text.h"
#include "platform/files/file_replace.h"
#include "platform/files/regular_file.h"

namespace {

// 8 tag bytes, 1 version byte, 12 digit bytes and 1 check byte.
constexpr size_t password_record_size = 22;
constexpr int password_digit_count = 12;
constexpr char record_tag[8] = {'J', 'Q', 'X', 'P', 'A', 'S', 'S', 0};
constexpr uint8_t record_version = 1;
constexpr uint8_t check_seed = 0x5A;
constexpr uint32_t check_multiplier = 31;
constexpr int32_t default_save_size = 2048;

// For digits all 1: 90 ^ 1 is 91, then (91 * 31) ^ 1 is 2820, which masks to 4, and eleven such
// steps give the byte.
uint8_t check_byte(const uint8_t digits[password_digit_count]) {
    uint32_t value = check_seed ^ digits[0];
    for (int i = 1; i < password_digit_count; i++) value = ((value * check_multiplier) ^ digits[i]) & 0xFF;
    return uint8_t(value);
}

// The 22-byte record: tag, version, the digit values, check byte.
void password_record_build(const uint8_t digits[password_digit_count], uint8_t record[password_record_size]) {
    std::memcpy(record, record_tag, sizeof record_tag);
    record[8] = record_version;
    std::memcpy(record + 9, digits, password_digit_count);
    record[21] = check_byte(digits);
}

// The digit values of a valid record; false for a wrong tag, version, digit
// or check byte.
bool password_record_read(const uint8_t record[password_record_size], uint8_t digits[password_digit_count]) {
    // Digit values must be 1 to 8, the same range collect_digits accepts.
    if (std::memcmp(record, record_tag, sizeof record_tag) != 0 || record[8] != record_version) return false;
    for (int i = 0; i < password_digit_count; i++) {
        if (record[9 + i] < 1 || record[9 + i] > 8) return false;
        digits[i] = record[9 + i];
    }
    return record[21] == check_byte(digits);
}

// The twelve digit values of a typed password, or false.
bool collect_digits(const char* text, uint8_t digits[password_digit_count]) {
    int count = 0;
    for (const char* p = text; *p; p++) {
        // Spaces, tabs, line breaks and dashes are skipped, so "1234-5678-1234" and "1234 5678
        // 1234" both parse. A thirteenth digit fails.
        if (*p == '\t' || *p == '\n' || *p == '\r' || *p == ' ' || *p == '-') continue;
        if (*p < '1' || *p > '8' || count == password_digit_count) return false;
        digits[count++] = uint8_t(*p - '0');
    }
    return count == password_digit_count;
}

size_t record_offset(const launcher_model* model) {
    // A zero or negative offset puts the record at the start of the save.
    return model->password_offset > 0 ? size_t(model->password_offset) : 0;
}

void report(launcher_model* model, const char* what, const std::string& reason) {
    std::snprintf(model->job_error, sizeof model->job_error, "%s: %s", what, reason.c_str());
}

bool store_in_save(launcher_model* model, const uint8_t digits[password_digit_count]) {
    const char* path = model->password_save_path;
    std::vector<uint8_t> bytes;
    // An existing save is read whole so its other bytes survive; a missing one starts empty.
    if (platform_regular_file_opens(path)) {
        if (!read_whole_file(path, &bytes)) {
            report(model, "Could not store the password", std::string("cannot read ") + path);
            return false;
        }
    }
    size_t offset = record_offset(model);
    size_t wanted = size_t(model->password_save_size > 0 ? model->password_save_size : default_save_size);
    // The file grows to at least the save size and past the record. With the default 2048 and
    // offset 2040, wanted becomes 2062, and new bytes are zero.
    if (offset + password_record_size > wanted) wanted = offset + password_record_size;
    if (bytes.size() < wanted) bytes.resize(wanted, 0);
    password_record_build(digits, bytes.data() + offset);
    std::string error;
    if (!platform_replace_file(path, bytes.data(), bytes.size(), false, &error)) {
        report(model, "Could not store the password", error);
        return false;
    }
    return true;
}

}  // namespace

void launcher_password_set(launcher_model* model, const char* text) {
    if (!model) return;
    if (!text) text = "";
    if (model->password_save_path && model->password_save_path[0]) {
        uint8_t digits[password_digit_count];
        // Empty or malformed text is ignored without a message, and the save is left untouched.
        if (!text[0] || !collect_digits(text, digits)) return;
        if (store_in_save(model, digits)) launcher_password_load(model);
        return;
    }
    if (model->password_text_path && model->password_text_path[0]) {
        // The text file takes the text verbatim plus a newline, with no digit check.
        std::string line = std::string(text) + "\n";
        std::string error;
        if (!platform_replace_file(model->password_text_path, line.data(), line.size(), false, &error)) {
            report(model, "Could not store the password", error);
            return;
        }
        launcher_password_load(model);
    }
}

void launcher_password_load(launcher_model* model) {
    if (!model) return;
    model->password_text[0] = 0;
    if (model->password_save_path && model->password_save_path[0]) {
        // UINT64_MAX passes as the size limit, so no limit is imposed on the save's size.
        std::FILE* file = platform_open_regular_file(model->password_save_path, UINT64_MAX);
        if (!file) return;
        uint8_t record[password_record_size];
        // The seek is skipped at offset 0. A failed seek or a short read leaves password_text
        // empty.
        bool read = (record_offset(model) == 0 || std::fseek(file, long(record_offset(model)), SEEK_SET) == 0) &&
                    std::fread(record, 1, sizeof record, file) == sizeof record;
        std::fclose(file);
        uint8_t d[password_digit_count];
        if (!read || !password_record_read(record, d)) return;
        std::snprintf(model->password_text, sizeof model->password_text, "%u%u%u%u-%u%u%u%u-%u%u%u%u", d[0], d[1],
                      d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11]);
        return;
    }
    if (model->password_text_path && model->password_text_path[0]) {
        std::FILE* file = platform_open_regular_file(model->password_text_path, platform_text_file_limit);
        if (!file) return;
        char line[128];
        // Only the first line is used, up to 127 bytes, with trailing CR and LF removed.
        if (std::fgets(line, sizeof line, file)) {
            size_t length = std::strlen(line);
            while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
            // An editor's byte-order marks are no part of the password.
            text_copy(model->password_text, sizeof model->password_text, line + utf8_bom_length(line));
        }
        std::fclose(file);
    }
}
