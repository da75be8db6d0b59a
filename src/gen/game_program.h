// This game's descriptor, its runtime hook record and the hooks behind them.
#pragma once
#include <cstdint>

#include "runtime/system/game_info.h"
#include "runtime/recomp/program_module.h"
#include "src/gen/game_descriptor.h"

struct launcher_config;

extern const game_info mossel3_game_info;

// The descriptor with the supported dump's digests, which are build settings
// (empty texts: no expectation).
game_descriptor mossel3_descriptor_make(const char* expected_sha256, const char* expected_crc32);
// The program module registered before main: the compiled-entry and guard
// tables under the supported dump's digest (a build setting; empty leaves
// every routine to the interpreter).
program_module mossel3_program_module_make(const char* expected_sha256);

// Size of the ROM image the program was generated from.
constexpr uint32_t mossel3_rom_size = 0x400000;

// 0 while the sound processor's one-time warm-up is still due.
extern uint32_t apu_warmup_done;

// SPC700 cycles the sound processor runs before the first emulated frame.
constexpr uint32_t apu_warmup_cycles = 4096;

void game_init_hook();
void game_run_frame();
void game_draw_frame();
// Re-arms the warm-up and sends the frame driver back to the reset vector;
// also the console reset's after_reset hook, so a reset restarts the game.
void game_reset_warmup_hook();
// Gives the launcher this title's colour theme ("mossel").
void game_launcher_config_hook(launcher_config* config);
