// Generated bodies of bank $00 $A400-$CE7F.
#pragma once
#include "runtime/compiled_entry.h"

int32_t bank_00_A411_M0X0(snes_cpu_context* ctx);
int32_t bank_00_A93D_M0X0(snes_cpu_context* ctx);
int32_t bank_00_A958_M0X0(snes_cpu_context* ctx);
int32_t bank_00_AB79_M0X0(snes_cpu_context* ctx);
int32_t bank_00_AB81_M0X0(snes_cpu_context* ctx);
int32_t bank_00_AB89_M0X0(snes_cpu_context* ctx);
int32_t bank_00_AA55_M0X0(snes_cpu_context* ctx);
int32_t bank_00_AA63_M0X0(snes_cpu_context* ctx);
int32_t bank_00_A5D2_M0X0(snes_cpu_context* ctx);
int32_t bank_00_A5EC_M0X0(snes_cpu_context* ctx);
int32_t bank_00_A694_M0X0(snes_cpu_context* ctx);
int32_t bank_00_BED3_M0X0(snes_cpu_context* ctx);
int32_t bank_00_BEF5_M0X0(snes_cpu_context* ctx);
