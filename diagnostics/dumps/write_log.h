// Write logs: the address write log (every write into a 16-bit address
// range, optionally with CPU state, and a halt rule on one work-RAM byte)
// and the per-function write log (every write while one generated function
// is on the call stack). Both are off unless their variables are set.
#pragma once
#include <cstdint>
#include <cstdio>

// Address write log: -1 settings not read yet, 0 off, 1 on.
extern int32_t wlog_addr_state;
// A per-function capture is logging writes.
extern uint8_t wlog_func_capturing;

void wlog_addr_init();
// One write (width 1 or 2); tag names the path that made it, or null.
void wlog_addr(uint8_t bank, uint16_t address, uint16_t value, int width, const char* tag);
// The system bus's work-RAM write hook: index 0-$1FFFF as bank $7E/$7F.
void wlog_wram_write_hook(uint32_t wram_index, uint8_t value, const char* tag);

// What the halt rule prints before it exits: the last interpreter steps.
using wlog_halt_hook_fn = void (*)(int count, FILE* file);
void interp_recent_hook_install();

void wlog_func_init();
// 1 when the log is on and fewer than the maximum captures are complete.
bool wlog_func_wanted();
void wlog_func_begin(const char* name);
void wlog_func_write(uint8_t bank, uint16_t address, uint16_t value, int width);
void wlog_func_end();

// What the machine calls of the write logs. The host installs it once at
// start-up.
void write_log_install_machine_hooks();

// Test seam: closes both logs and forgets their settings, as at start.
void wlog_reset();
