// The verdict on the player's game file: copier headers stripped, three
// digests compared with the game's expectations and known dumps, archives
// recognised, and the texts the home page shows.
#pragma once
#include <cstddef>
#include <cstdint>

struct launcher_model;
struct known_dump;

// Records the choice and, on cartridge systems, reads and identifies it. A
// path longer than the model holds is refused whole (cut, it would name
// another file): nothing is selected, and standard error and the game
// section say why.
void launcher_select_file(launcher_model* model, const char* path);
// Whether the model holds the path as its game file's.
bool launcher_path_fits(const launcher_model* model, const char* path);
// With nothing selected, shows why: a game file's path was too long to
// hold (the status line reads unreadable). Says nothing on standard error.
void launcher_show_path_too_long(launcher_model* model);
void launcher_identify(launcher_model* model, const uint8_t* data, size_t size);
void launcher_status_text(const launcher_model* model, char* buffer, size_t size);
size_t launcher_identity_report(const launcher_model* model, char* buffer, size_t size);
void launcher_required_rom_text(const launcher_model* model, char* buffer, size_t size);
bool known_dump_matches_file(const known_dump* row, const char* sha256_hex, const char* sha1_hex,
                             const char* crc32_hex);
bool launcher_has_accepted_dumps(const launcher_model* model);
bool launcher_rom_verified(const launcher_model* model);
// Bytes a copier (512) or iNES (16) header takes at the start of the file.
size_t game_file_header_size(const uint8_t* data, size_t size);
