/*
 * Decides whether a ROM image is the dump a game expects. rom_verify_file reads a file whole and
 * passes the bytes to rom_classify. rom_classify drops a copier header, computes SHA-256, SHA-1
 * and CRC-32, matches them against the known-dump rows, and accepts the image when no SHA-256 is
 * expected or when it matches. Otherwise it separates an archive, a wrong known dump and an
 * unrecognised file, and writes one message. For unrecognised files it describes the cartridge
 * header through rom_header_text, which picks the best-scoring of four header positions. Each call
 * resets the result and the message first.
 */
#include "host/rom/rom_identity.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/system/hash.h"
#include "platform/files/regular_file.h"

// Indexed by the header's region byte; rom_header_text names a region only for bytes below 18.
const char* const rom_region_names[18] = {
    "Japan",  "North America", "Europe",      "Sweden",         "Finland", "Denmark",
    "France", "Netherlands",   "Spain",       "Germany",        "Italy",   "China",
    "Indonesia", "South Korea", "International", "Canada",      "Brazil",  "Australia",
};

namespace {

// Appends printf output, truncating at the buffer size.
void append(char* buffer, size_t size, const char* format, ...) {
    if (!buffer || size == 0) return;
    size_t used = std::strlen(buffer);
    // Nothing is appended once the buffer is full, so earlier text is kept and vsnprintf always
    // leaves a terminator.
    if (used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}

void clear(char* buffer, size_t size) {
    if (buffer && size) buffer[0] = '\0';
}

bool empty(const char* text) { return !text || !text[0]; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Little-endian: the bytes 0x34 0x12 read as 0x1234.
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// out must hold 2*count+1 characters: 65 for a SHA-256 digest and 41 for SHA-1, as the result
// fields are sized.
void to_hex(const uint8_t* bytes, size_t count, char* out) {
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        out[i * 2] = digits[bytes[i] >> 4];
        out[i * 2 + 1] = digits[bytes[i] & 15];
    }
    out[count * 2] = '\0';
}

// Hashes become empty strings and the archive kind becomes null; -1 marks that no row matched,
// since 0 is a valid index.
void reset_result(rom_check_result* result) {
    std::memset(result, 0, sizeof(*result));
    result->matched_row = -1;
}

bool row_names_a_hash(const known_rom& row) {
    return !empty(row.sha256_hex) || !empty(row.sha1_hex) || !empty(row.crc32_hex);
}

// Every hash the row names must match, and a hash left empty is not checked. A row that names no
// hash matches nothing, so it can never claim a file.
bool row_matches(const known_rom& row, const rom_check_result& r) {
    if (!row_names_a_hash(row)) return false;
    if (!empty(row.sha256_hex) && !hash_hex_ieq(r.sha256_hex, row.sha256_hex)) return false;
    if (!empty(row.sha1_hex) && !hash_hex_ieq(r.sha1_hex, row.sha1_hex)) return false;
    if (!empty(row.crc32_hex) && !hash_hex_ieq(r.crc32_hex, row.crc32_hex)) return false;
    return true;
}

// Names the archive format whose signature the image starts with, comparing only as many bytes as
// the image has; null when none matches.
const char* archive_kind(const uint8_t* bytes, size_t length) {
    if (length >= 4 && bytes[0] == 'P' && bytes[1] == 'K' &&
        ((bytes[2] == 0x03 && bytes[3] == 0x04) || (bytes[2] == 0x05 && bytes[3] == 0x06) ||
         (bytes[2] == 0x07 && bytes[3] == 0x08)))
        return "ZIP";
    static const uint8_t seven_zip[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
    if (length >= 6 && std::memcmp(bytes, seven_zip, 6) == 0) return "7-Zip";
    static const uint8_t rar[6] = {'R', 'a', 'r', '!', 0x1A, 0x07};
    if (length >= 6 && std::memcmp(bytes, rar, 6) == 0) return "RAR";
    if (length >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) return "gzip";
    return nullptr;
}

// The 16-bit sum the cartridge header's checksum is checked against: a
// non-power-of-two image repeats its tail up to the next power of two.
uint16_t image_checksum(const uint8_t* image, size_t length) {
    // q becomes the largest power of two not above length. For 3 MiB it stops at 2 MiB, and the 1
    // MiB tail is then added twice to fill the next q bytes. An exact power of two adds no tail.
    size_t q = 1;
    while (q <= length / 2) q <<= 1;
    uint32_t sum = 0;
    for (size_t i = 0; i < q; ++i) sum += image[i];
    if (length > q) {
        size_t tail = length - q;
        for (size_t i = 0; i < q; ++i) sum += image[q + (i % tail)];
    }
    // Truncated to 16 bits, the width of the stored checksum.
    return static_cast<uint16_t>(sum);
}

}  // namespace

bool hash_hex_ieq(const char* computed, const char* row_text) {
    // The lengths must agree too: the loop stops at the shorter text, and the final compare fails
    // unless both ended together.
    if (!computed || empty(row_text)) return false;
    for (; *computed && *row_text; ++computed, ++row_text)
        if (lower_ascii(*computed) != lower_ascii(*row_text)) return false;
    return *computed == *row_text;
}

int rom_table_find(const known_rom* rows, int row_count, const char* sha256_hex) {
    if (!rows || !sha256_hex) return -1;
    for (int i = 0; i < row_count; ++i)
        if (hash_hex_ieq(sha256_hex, rows[i].sha256_hex)) return i;
    return -1;
}

int rom_header_score(const uint8_t* image, size_t length, size_t position) {
    // position > length is tested first, so length - position cannot wrap around.
    if (!image || position > length || length - position < 64) return -1;
    const uint8_t* h = image + position;
    int score = 0;
    // In a real header, the checksum and its complement XOR to all ones; this test is worth the
    // most.
    if ((read16(h + 30) ^ read16(h + 28)) == 0xFFFF) score += 4;
    uint8_t map = h[21];
    uint8_t mode = map & 0x0F;
    // Among rom_header_text's candidates, only 0xFFC0 and 0x40FFC0 are in the high slot. The low
    // nibble of the mapping byte must suit the slot it was found in.
    bool hi_slot = (position & 0xFFFF) == 0xFFC0;
    if ((map & 0xE0) == 0x20 &&
        (hi_slot ? (mode == 1 || mode == 5) : (mode == 0 || mode == 2 || mode == 3)))
        score += 2;
    int printable = 0;
    for (int i = 0; i < 21; ++i) {
        uint8_t c = h[i];
        if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF)) ++printable;
    }
    // At most two of the 21 title bytes may fall outside the accepted ranges.
    if (printable >= 19) score += 2;
    // The four tests add 4, 2, 2 and 1, so the score runs from 0 to 9.
    if (read16(h + 60) >= 0x8000) score += 1;
    return score;
}

int rom_header_text(const uint8_t* image, size_t length, int short_form, char* buffer,
                    size_t size) {
    clear(buffer, size);
    // Scanned in order and replaced only by a strictly higher score, so a tie keeps the earlier
    // position.
    static const size_t candidates[] = {0x7FC0, 0xFFC0, 0x40FFC0, 0x407FC0};
    int best_score = -1;
    size_t best = 0;
    for (size_t position : candidates) {
        int score = rom_header_score(image, length, position);
        if (score > best_score) {
            best_score = score;
            best = position;
        }
    }
    // Without the checksum pair (worth 4), the other tests reach only 5, so a described header
    // always has the pair.
    if (best_score < 6) return 0;
    const uint8_t* h = image + best;

    char title[22];
    for (int i = 0; i < 21; ++i) {
        uint8_t c = h[i];
        // Bytes outside printable ASCII become spaces, and so do double quotes, which would break
        // the quoted title. Trailing spaces are trimmed below.
        title[i] = (c < 0x20 || c > 0x7E || c == '"') ? ' ' : static_cast<char>(c);
    }
    int end = 21;
    while (end > 0 && title[end - 1] == ' ') --end;
    title[end] = '\0';

    uint8_t region = h[25];
    const char* region_name = region < 18 ? rom_region_names[region] : nullptr;
    unsigned version = h[27];
    uint16_t checksum = read16(h + 30);
    // Valid needs both the complement pair and a recomputed sum, over the whole image passed in,
    // equal to the stored checksum.
    bool valid = (checksum ^ read16(h + 28)) == 0xFFFF && image_checksum(image, length) == checksum;

    // The short form reads like: header "TITLE" v1.0, Japan, checksum mismatch.
    if (short_form) {
        append(buffer, size, "header \"%s\" v1.%u", title, version);
        if (region_name) append(buffer, size, ", %s", region_name);
        if (!valid) append(buffer, size, ", checksum mismatch");
    } else {
        append(buffer, size, "Its header reads \"%s\" v1.%u", title, version);
        if (region_name) append(buffer, size, " (%s)", region_name);
        append(buffer, size, "%s",
               valid ? "."
                     : ", but its checksum no longer matches, so it has been patched or is a bad dump.");
    }
    return 1;
}

int rom_header_describe(const uint8_t* image, size_t length, char* message, size_t size) {
    return rom_header_text(image, length, 0, message, size);
}

int rom_classify(const uint8_t* image, size_t length, const known_rom* rows, int row_count,
                 const char* expected_sha256, const char* display_name, const char* help_text,
                 rom_check_result* result, char* message, size_t message_size) {
    rom_check_result local;
    if (!result) result = &local;
    reset_result(result);
    clear(message, message_size);
    // A display name selects the player-facing sentences; without one, the short forms are used.
    bool named = !empty(display_name);
    // Without a message buffer, hashes, row and status are still computed; only the text is
    // skipped.
    bool has_message = message && message_size;

    if (!image || length == 0) {
        result->status = rom_status_unreadable;
        append(message, message_size, "%s",
               named ? "This file is empty." : "Cannot read this file (it is empty).");
        return result->status;
    }

    // A copier prepends 512 bytes to a dump made of whole kilobytes.
    const uint8_t* body = image;
    size_t body_length = length;
    // Example: 1,049,088 bytes is 1 MiB plus 512, so the first 512 bytes are skipped and the 1 MiB
    // body is hashed. The same dump then hashes alike with or without the copier header.
    if (length % 1024 == 512) {
        body += 512;
        body_length -= 512;
    }

    uint8_t digest[32];
    sha256(body, body_length, digest);
    to_hex(digest, 32, result->sha256_hex);
    // digest is reused: SHA-1 overwrites its first 20 bytes.
    sha1(body, body_length, digest);
    to_hex(digest, 20, result->sha1_hex);
    // CRC-32 is upper case while the other two hashes are lower case; hash_hex_ieq ignores case,
    // so rows may use either.
    std::snprintf(result->crc32_hex, sizeof(result->crc32_hex), "%08X",
                  static_cast<unsigned>(crc32(body, body_length)));

    if (rows) {
        for (int i = 0; i < row_count; ++i) {
            if (!row_matches(rows[i], *result)) continue;
            // The first matching row is kept unless a later matching row carries the expected
            // SHA-256, which then replaces it.
            if (result->matched_row < 0 || hash_hex_ieq(expected_sha256, rows[i].sha256_hex))
                result->matched_row = i;
        }
    }

    // This test runs before any archive check: with no expected hash, every non-empty image
    // passes.
    if (empty(expected_sha256) || hash_hex_ieq(result->sha256_hex, expected_sha256)) {
        result->status = rom_status_accepted;
        return result->status;
    }

    if (result->matched_row < 0) {
        // Runs only when no row matched, and looks at the whole image, copier header included.
        if (const char* kind = archive_kind(image, length)) {
            result->archive_kind = kind;
            result->status = rom_status_archive;
            if (has_message) {
                if (named)
                    append(message, message_size,
                           "This is a %s archive, not a ROM. Extract it first, then select the "
                           ".sfc or .smc file that was inside.",
                           kind);
                else
                    append(message, message_size,
                           "This is a %s archive: extract the ROM from it first.", kind);
            }
            return result->status;
        }
    }

    // A matched row that is not the expected dump is a wrong ROM; no match at all means not
    // recognised.
    result->status = result->matched_row >= 0 ? rom_status_wrong_rom : rom_status_not_recognised;
    if (!has_message) return result->status;

    char needed[256] = "";
    // rows may be null here; rom_table_find then returns -1 and the generic label is used.
    int needed_row = rom_table_find(rows, row_count, expected_sha256);
    const char* needed_label =
        (needed_row >= 0 && !empty(rows[needed_row].label)) ? rows[needed_row].label
                                                            : "the original ROM";
    append(needed, sizeof(needed), "%s (SHA-256 %s)", needed_label, expected_sha256);

    if (result->status == rom_status_wrong_rom) {
        // matched_row is non-negative only after rows was walked, so rows is non-null here.
        const known_rom& row = rows[result->matched_row];
        const char* label = empty(row.label) ? "a different ROM" : row.label;
        if (!named) {
            append(message, message_size, "Wrong ROM: this is %s. Select %s.", label, needed);
            return result->status;
        }
        append(message, message_size, "This is %s. %s needs %s.", label, display_name, needed);
        if (!empty(row.note)) append(message, message_size, " %s", row.note);
    } else {
        char header[320];
        // The header is read from the body, without the copier bytes, so the candidate positions
        // line up as in a headerless dump.
        int described = rom_header_text(body, body_length, named ? 0 : 1, header, sizeof(header));
        if (!named) {
            append(message, message_size, "Not a known dump");
            if (described) append(message, message_size, " (%s)", header);
            append(message, message_size, ". Select %s.", needed);
            return result->status;
        }
        if (described) append(message, message_size, "%s ", header);
        append(message, message_size,
               "This file does not match any known dump (its SHA-256 is %s). It may be another "
               "revision or region, a hack, a translation or a bad dump. %s needs %s.",
               result->sha256_hex, display_name, needed);
    }
    // Only the named forms get this far; both short forms return before the help text.
    if (!empty(help_text)) append(message, message_size, " %s", help_text);
    return result->status;
}

int rom_verify_file(const char* path, const known_rom* rows, int row_count,
                    const char* expected_sha256, const char* display_name, const char* help_text,
                    rom_check_result* result, char* message, size_t message_size) {
    rom_check_result local;
    if (!result) result = &local;
    // Without an expected hash nothing is verified, so the file is never opened and any path, even
    // an empty one, is accepted.
    if (empty(expected_sha256)) {
        reset_result(result);
        clear(message, message_size);
        return rom_status_accepted;
    }

    // Every failure to open, size or read the file ends here, and the result is reset so no
    // half-filled hashes remain.
    auto unreadable = [&]() {
        reset_result(result);
        clear(message, message_size);
        result->status = rom_status_unreadable;
        append(message, message_size, "%s",
               empty(display_name)
                   ? "Cannot read this file."
                   : "This file could not be read. It may have been moved or deleted.");
        return result->status;
    };

    if (empty(path)) return unreadable();
    // No limit is given at open; the size limit is applied below, after seeking to the end.
    std::FILE* file = platform_open_regular_file(path, UINT64_MAX);
    if (!file) return unreadable();
    long size = -1;
    // ftell gives the size; size stays -1 when the seek fails.
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // No cartridge comes near this size; a directory also reports a huge one.
    if (size < 0 || size > rom_verify_max_file_size || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return unreadable();
    }
    if (size == 0) {
        // A directory or a device also reports no size: only a clean end of
        // file counts as an empty file.
        bool really_empty = std::fgetc(file) == EOF && !std::ferror(file);
        std::fclose(file);
        if (!really_empty) return unreadable();
        // Hands an empty image to rom_classify so the player sees its empty-file wording.
        return rom_classify(nullptr, 0, rows, row_count, expected_sha256, display_name, help_text,
                            result, message, message_size);
    }
    // The whole file is held in memory at once, bounded by rom_verify_max_file_size; a short read
    // counts as unreadable.
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    bool read_all = bytes && std::fread(bytes, 1, static_cast<size_t>(size), file) ==
                                 static_cast<size_t>(size);
    std::fclose(file);
    if (!read_all) {
        std::free(bytes);
        return unreadable();
    }
    int status = rom_classify(bytes, static_cast<size_t>(size), rows, row_count, expected_sha256,
                              display_name, help_text, result, message, message_size);
    std::free(bytes);
    return status;
}
