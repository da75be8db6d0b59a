// ROM selection without the launcher: a file from the command line (or the
// default ROM beside the executable), else the path remembered in rom.cfg,
// else the open-file dialog. Every candidate is verified against the
// supported dump, and a remembered or picked archive is refused; the
// accepted path is remembered in rom.cfg when the launcher would let PLAY
// start it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "src/gen/game_descriptor.h"

struct rom_select_info {
    const char* expected_sha256;  // null turns verification off
    const known_rom* rows;        // the known-dump catalog
    int row_count;
    const char* display_name;
    const char* help_text;        // empty: rom_default_help_text
    // The start refuses a file that fails verification after the selection
    // (the mods commit), so one from the command line is not accepted "anyway".
    bool start_refuses_unverified;
};

extern const char* const rom_default_help_text;

// The descriptor's expected digests as bytes.
struct expected_rom_digests {
    uint8_t sha256[32];
    uint32_t crc32;
    int32_t valid;
};

// 1 when both texts are well-formed hex (64 and 8 digits, either case);
// otherwise 0 with the record zeroed (valid clear).
int rom_expected_hash_parse(const char* sha256_text, const char* crc32_text,
                            expected_rom_digests* out);

// The selection record for a game: verification is off (no expected SHA-256)
// unless both of the descriptor's digests parse; the help text falls back to
// the default.
rom_select_info rom_select_info_for(const game_descriptor* descriptor, const known_rom* catalog,
                                    int catalog_count);

// argv-like list: entry 0 is the program name, the first later entry that is
// non-empty and does not begin with '-' is the candidate. Returns 1 with the
// accepted path in out. A null info means no verification.
int rom_select(int count, const char* const* list, char* out, size_t size,
               const rom_select_info* info);

// 1 to accept. from_command_line accepts any file, after a warning unless
// the start refuses it later.
using rom_verify_fn = int (*)(const char* path, int from_command_line, void* data);
int rom_pick(int count, const char* const* list, char* out, size_t size, rom_verify_fn verify,
             void* data);
int rom_select_verify(const char* path, int from_command_line, const rom_select_info* info);

// rom.cfg is written in the working folder and beside the program (1 when
// either was written; the program's folder may be read-only) and read in
// that order, as the launcher reads it: the first that holds a path which
// fits the buffer (remembered_path_read).
int romcfg_read(char* buffer, size_t size);
int romcfg_write(const char* path);
// Tests point rom.cfg elsewhere; null restores the normal location.
void romcfg_set_path_override(const char* path);

int rom_file_dialog(char* buffer, size_t size);
// Whether a regular file opens there; a FIFO is no file and is not waited on.
bool file_exists(const char* path);

// The dialog and the warning box, replaceable by tests (null restores both).
struct rom_select_ui {
    int (*pick_file)(char* buffer, size_t size);                // 1 when a file was chosen
    void (*show_warning)(const char* caption, const char* text);
};
void rom_select_set_ui(const rom_select_ui* ui);
