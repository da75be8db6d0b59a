// ROM identity checks: is the selected file the dump the game was generated
// from? Hashes the image (without a copier header), matches it against the
// known-dump rows and the expected SHA-256, recognises archives, and writes
// one message for the player.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/rom/rom_image_size.h"
#include "src/gen/game_descriptor.h"

enum rom_check_status : int32_t {
    rom_status_accepted = 0,
    rom_status_wrong_rom = 1,       // another known dump
    rom_status_not_recognised = 2,
    rom_status_archive = 3,
    rom_status_unreadable = 4,      // unreadable or empty
};

struct rom_check_result {
    int32_t status;
    const char* archive_kind;  // "ZIP", "7-Zip", "RAR", "gzip" for an archive, else null
    int32_t matched_row;       // index into the rows, -1 when none
    char sha256_hex[65];       // lower case
    char sha1_hex[41];         // lower case
    char crc32_hex[9];         // "%08X"
};

// Region names by the header's region byte 0..17.
extern const char* const rom_region_names[18];

// Larger files are reported unreadable instead of being read whole.
constexpr long rom_verify_max_file_size = long(rom_image_max_size);

// Reads the file and classifies it. Without an expected SHA-256 the file is
// not even opened: status 0. The display name and help text select the
// player-facing sentence forms; without them the short forms are used.
int rom_verify_file(const char* path, const known_rom* rows, int row_count,
                    const char* expected_sha256, const char* display_name, const char* help_text,
                    rom_check_result* result, char* message, size_t message_size);
int rom_classify(const uint8_t* image, size_t length, const known_rom* rows, int row_count,
                 const char* expected_sha256, const char* display_name, const char* help_text,
                 rom_check_result* result, char* message, size_t message_size);

// The cartridge header in sentence form; 1 when one was described.
int rom_header_describe(const uint8_t* image, size_t length, char* message, size_t size);
// The cartridge header, short or sentence form; the buffer is emptied first.
int rom_header_text(const uint8_t* image, size_t length, int short_form, char* buffer,
                    size_t size);
// Score 0..9 of the header candidate at position, -1 when it does not fit.
int rom_header_score(const uint8_t* image, size_t length, size_t position);

// Index of the first row whose SHA-256 equals the text (any case), or -1.
int rom_table_find(const known_rom* rows, int row_count, const char* sha256_hex);
// Equal ignoring ASCII case; false when either is null or the row text is empty.
bool hash_hex_ieq(const char* computed, const char* row_text);
