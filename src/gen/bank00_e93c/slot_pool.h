// The pool of 64 slots: its reset, the allocation hub and the five list
// appenders the hub's jump table reaches.
#pragma once
#include "runtime/recomp/compiled_entry.h"

int32_t bank_00_E93C_M0X0(snes_cpu_context* ctx);
int32_t bank_00_E98A_M0X0(snes_cpu_context* ctx);
int32_t bank_00_EA06_M0X0(snes_cpu_context* ctx);
int32_t bank_00_EA19_M0X0(snes_cpu_context* ctx);
int32_t bank_00_EA2C_M0X0(snes_cpu_context* ctx);
int32_t bank_00_EA3F_M0X0(snes_cpu_context* ctx);
int32_t bank_00_EA52_M0X0(snes_cpu_context* ctx);
