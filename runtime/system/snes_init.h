// The runtime's face towards the host and the game's hook record: install the
// record, create the machine from a ROM image, reset the console, run frames.
#pragma once
#include <cstdint>

#include "runtime/system/game_info.h"

struct snes_system;
struct snes_cpu_regs;
struct dma_controller;

// Pointers cached by SnesInit for the rest of the runtime.
extern snes_cpu_regs* snes_regs;
extern dma_controller* snes_dma;
extern uint8_t* snes_rom;
// SHA-256 of the loaded image (copier header removed, before mirroring; of
// nothing without a ROM), taken once by SnesInit.
extern uint8_t snes_rom_sha256[32];
extern uint8_t* snes_sram;
extern uint32_t snes_sram_size;

// Counts console resets and state loads: tells capture and run-ahead epochs apart.
extern uint64_t state_generation;

// Called after the game's frame entry with the frame number and work RAM.
using frame_wram_hook_fn = void (*)(uint32_t frame, const uint8_t* wram);
extern frame_wram_hook_fn frame_wram_hook;

// Extra run-ahead snapshot bytes asked for beside the game's own.
using snapshot_extra_size_fn = uint64_t (*)();
extern snapshot_extra_size_fn snapshot_extra_size_hook;
void snapshot_extra_size_hook_set(snapshot_extra_size_fn hook);

// Installs the game's record (null uninstalls); called before SnesInit.
void snes_set_game_info(const game_info* info);

// Creates the machine, loads the ROM (size 0: none), runs the game's init
// hook and resets the system. Returns null when the ROM is refused.
snes_system* SnesInit(const uint8_t* rom, uint32_t size);

// Console reset. Flags bit 0: keep the battery RAM.
constexpr uint32_t snes_reset_keep_sram = 1;
void snes_reset(uint32_t flags);

// S = $01FF, D = 0, I set; D, X, M flags and E clear.
void snes_cpu_regs_reset();

// One emulated frame. Input: port 1 in bits 0-11, port 2 in bits 12-23,
// each B, Y, Select, Start, Up, Down, Left, Right, A, X, L, R. Returns 0.
int snes_run_frame(uint32_t input);

uint64_t state_load_count();

// The coverage flush: the per-run checkpoint under the game's name.
void coverage_flush_game();

// The game descriptor's SPC player record, held by the host for the run
// (null: none). Its third pointer-sized entry is its reset, called with the
// record after every console reset.
extern void* snes_spc_player;

// OSTREL_PHASE_MS: nanoseconds spent in the APU frame-boundary run, and runs.
extern uint64_t apu_phase_total_ns;
extern uint64_t apu_phase_count;
