// Generated bodies of bank $00 $A400-$CE7F.
#pragma once
#include "runtime/compiled_entry.h"

int32_t bank_00_A411_M0X0(snes_cpu_context* ctx);
int32_t bank_00_A93D_M0X0(snes_cpu_context* ctx);
// Called by case 3 after the decompression, with A = $C127 and X = 0.
int32_t bank_00_A958_M0X0(snes_cpu_context* ctx);
// Case 1's tail-call target, reached with A = $38B4, X = $00D5 and Y = 0.
int32_t bank_00_AB79_M0X0(snes_cpu_context* ctx);
// Case 8's tail-call target: A is the table entry's first word, X its second word, and Y = 0.
int32_t bank_00_AB81_M0X0(snes_cpu_context* ctx);
// Case 11's tail-call target, reached with A = $4D50, X = $00D1 and Y = 0.
int32_t bank_00_AB89_M0X0(snes_cpu_context* ctx);
// Called by case 3 with A set to the table entry's first word, X to its second word with bit 14
// set, and Y = $3B07.
int32_t bank_00_AA55_M0X0(snes_cpu_context* ctx);
int32_t bank_00_AA63_M0X0(snes_cpu_context* ctx);
int32_t bank_00_A5D2_M0X0(snes_cpu_context* ctx);
int32_t bank_00_A5EC_M0X0(snes_cpu_context* ctx);
// Copies the low byte of Y in colour words to the buffer at $6300, starting at colour Y >> 8 and
// going last word first; a low byte of 0 means 256 words. Y = $A007 gives a count of 7 - 1 = 6,
// doubled to $0C, so it writes $0C, $0A and so on down to 0: seven words at $6440, which is
// colours $A0-$A6.
int32_t bank_00_A694_M0X0(snes_cpu_context* ctx);
int32_t bank_00_BED3_M0X0(snes_cpu_context* ctx);
int32_t bank_00_BEF5_M0X0(snes_cpu_context* ctx);
// Spins while A is 26 or more. Otherwise it jumps through $C094 with X = 2 × A, so case 3 gives X
// = 6.
int32_t bank_00_C08A_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C0C8_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C0CA_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C0D7_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C0FC_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C1BC_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C1CF_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C1E2_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C1F5_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C208_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C2BF_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C2C9_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C2E5_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C2F2_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C305_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C318_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C32B_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C33E_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C351_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C364_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C377_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C38A_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C39D_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C3B0_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C3C3_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C3D6_M0X0(snes_cpu_context* ctx);
int32_t bank_00_C3E9_M0X0(snes_cpu_context* ctx);
