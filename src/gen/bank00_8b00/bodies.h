// Compiled bodies of the game's bank $00 from $8B00 to $97FF: the rest of
// the DMA queue ring, the HDMA commit, the saved-context resume, the four
// background-layer set-ups, the transfer-list walker and the VRAM transfer
// request. One declaration per body, named after its guest entry.
#pragma once
#include <cstdint>

#include "runtime/cpu/cpu_context.h"

// Blocks 23-63 of the DMA queue ring.
int32_t bank_00_8B1F_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8B53_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8B87_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8BBB_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8BEF_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8C23_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8C57_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8C8B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8CBF_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8CF3_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8D27_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8D5B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8D8F_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8DC3_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8DF7_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8E2B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8E5F_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8E93_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8EC7_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8EFB_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8F2F_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8F63_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8F97_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8FCB_M1X0(snes_cpu_context* ctx);
int32_t bank_00_8FFF_M1X0(snes_cpu_context* ctx);
int32_t bank_00_9033_M1X0(snes_cpu_context* ctx);
int32_t bank_00_9067_M1X0(snes_cpu_context* ctx);
int32_t bank_00_909B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_90CF_M1X0(snes_cpu_context* ctx);
int32_t bank_00_9103_M1X0(snes_cpu_context* ctx);
int32_t bank_00_9137_M1X0(snes_cpu_context* ctx);
int32_t bank_00_916B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_919F_M1X0(snes_cpu_context* ctx);
int32_t bank_00_91D3_M1X0(snes_cpu_context* ctx);
int32_t bank_00_9207_M1X0(snes_cpu_context* ctx);
int32_t bank_00_923B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_926F_M1X0(snes_cpu_context* ctx);
int32_t bank_00_92A3_M1X0(snes_cpu_context* ctx);
int32_t bank_00_92D7_M1X0(snes_cpu_context* ctx);
int32_t bank_00_930B_M1X0(snes_cpu_context* ctx);
int32_t bank_00_933F_M1X0(snes_cpu_context* ctx);

// HDMA channel commit and saved-context resume.
int32_t bank_00_937C_M1X0(snes_cpu_context* ctx);
int32_t bank_00_9404_M0X0(snes_cpu_context* ctx);

// Background-layer set-up: BG1, BG2, BG3, BG4.
int32_t bank_00_95BC_M0X0(snes_cpu_context* ctx);
int32_t bank_00_9615_M0X0(snes_cpu_context* ctx);
int32_t bank_00_966C_M0X0(snes_cpu_context* ctx);
int32_t bank_00_96C5_M0X0(snes_cpu_context* ctx);

// Transfer-list walker and the VRAM transfer request it calls.
int32_t bank_00_976E_M0X0(snes_cpu_context* ctx);
int32_t bank_00_97E6_M0X0(snes_cpu_context* ctx);
