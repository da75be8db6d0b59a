// Generated bodies of banks $01 and $C1: the multitap test and the PPU
// shadow reload. No generated code calls them; the interpreter enters them
// through the compiled-entry table.
#pragma once
#include "runtime/recomp/compiled_entry.h"

int32_t bank_01_8611_M0X0(snes_cpu_context* ctx);
int32_t bank_C1_2FED_M1X0(snes_cpu_context* ctx);
