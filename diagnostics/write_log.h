// Write logs: the per-function capture and the address write log.
#pragma once
#include <cstdint>

// Address write log: -1 settings not read yet, 0 off, 1 on.
extern int32_t wlog_addr_state;
// A per-function capture is logging writes.
extern uint8_t wlog_func_capturing;

void wlog_addr_init();
void wlog_addr(uint8_t bank, uint16_t address, uint16_t value, int width, const char* tag);
// Per-function capture: whether one may start (log open, below the limit),
// start one for a function name, end it.
bool wlog_func_wanted();
void wlog_func_begin(const char* name);
void wlog_func_end();
void wlog_func_write(uint8_t bank, uint16_t address, uint16_t value, int width);
// The system bus's work-RAM write hook: index 0-$1FFFF as bank $7E/$7F.
void wlog_wram_write_hook(uint32_t wram_index, uint8_t value, const char* tag);
