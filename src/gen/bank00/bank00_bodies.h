// Compiled bodies of the game's bank $00 from the reset routine to the DMA
// ring chain: one declaration per variant, named after its guest entry.
#pragma once
#include <cstdint>

#include "runtime/cpu/cpu_context.h"

// Reset routine.
int32_t I_RESET_M0X0(snes_cpu_context* ctx);
int32_t I_RESET_M1X1(snes_cpu_context* ctx);

// SA-1 start-up, called long from the reset routine.
int32_t SA1_Init_M0X0(snes_cpu_context* ctx);
int32_t SA1_Init_M1X1(snes_cpu_context* ctx);

// IRQ entry and the two SA-1 entries: each hands over at its indirect jump.
int32_t I_IRQ_M0X0(snes_cpu_context* ctx);
int32_t I_IRQ_M0X1(snes_cpu_context* ctx);
int32_t I_IRQ_M1X0(snes_cpu_context* ctx);
int32_t I_IRQ_M1X1(snes_cpu_context* ctx);
int32_t SA1_Sub82F0_M1X1(snes_cpu_context* ctx);
int32_t SA1_Sub82F3_M1X1(snes_cpu_context* ctx);

// Timer interrupt off, and the per-frame picture-register upload.
int32_t bank_00_83B0_M0X0(snes_cpu_context* ctx);
int32_t bank_00_83CE_M0X0(snes_cpu_context* ctx);

// Palette and sprite-table upload; controller read and the reset combination.
int32_t bank_00_84C4_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8500_M1X0(snes_cpu_context* ctx);

// The VRAM DMA queue flush and blocks 0-22 of its ring.
int32_t bank_00_85D1_M0X1(snes_cpu_context* ctx);
int32_t bank_00_8673_M1X0(snes_cpu_context* ctx);
int32_t bank_00_86A7_M1X0(snes_cpu_context* ctx);
int32_t bank_00_86DB_M1X0(snes_cpu_context* ctx);
int32_t bank_00_870F_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8743_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8777_M1X0(snes_cpu_context* ctx);
int32_t bank_00_87AB_M1X0(snes_cpu_context* ctx);
int32_t bank_00_87DF_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8813_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8847_M1X0(snes_cpu_context* ctx);
int32_t bank_00_887B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_88AF_M1X0(snes_cpu_context* ctx);
int32_t bank_00_88E3_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8917_M1X0(snes_cpu_context* ctx);
int32_t bank_00_894B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_897F_M1X0(snes_cpu_context* ctx);
int32_t bank_00_89B3_M1X0(snes_cpu_context* ctx);
int32_t bank_00_89E7_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8A1B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8A4F_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8A83_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8AB7_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8AEB_M1X0(snes_cpu_context* ctx);
