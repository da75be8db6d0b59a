// Memory cards (two, on consoles whose profile has them) and cartridge
// slots per player: their paths and on/off states live in the settings,
// what a file holds comes from the host's probe callbacks.
#pragma once
#include <cstdint>

struct launcher_model;

// Players of the game, 1 to 8; on the PlayStation more than two need the
// multitap setting.
int launcher_player_count(const launcher_model* model);
// Cartridge slots shown, 0 to 4.
int launcher_pak_count(const launcher_model* model);

bool launcher_pak_state(const launcher_model* model, int slot);
void launcher_pak_toggle(launcher_model* model, int slot);
void launcher_pak_set_rom(launcher_model* model, int slot, const char* path);
void launcher_pak_set_save(launcher_model* model, int slot, const char* path);
void launcher_pak_clear(launcher_model* model, int slot);
void launcher_pak_probe(launcher_model* model, int slot);

void launcher_memcard_probe(launcher_model* model, int card);
// Bit i set: block i + 1 is in use. Without a probe a sample picture's mask.
uint16_t launcher_memcard_blocks(launcher_model* model, int card);
void launcher_memcard_set_path(launcher_model* model, int card, const char* path);
// Creates a blank card at path and selects it; on failure the settings stay
// and job_error says why.
void launcher_memcard_create(launcher_model* model, int card, const char* path);
void launcher_memcard_toggle(launcher_model* model, int card);
