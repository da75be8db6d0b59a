// Minimal form of the write logs until the diagnostics subsystem is built:
// the address log reads as off and nothing is written.
#include "diagnostics/write_log.h"

int32_t wlog_addr_state = -1;
uint8_t wlog_func_capturing = 0;

void wlog_addr_init() { wlog_addr_state = 0; }
void wlog_addr(uint8_t, uint16_t, uint16_t, int, const char*) {}
bool wlog_func_wanted() { return false; }
void wlog_func_begin(const char*) {}
void wlog_func_end() {}
void wlog_func_write(uint8_t, uint16_t, uint16_t, int) {}
void wlog_wram_write_hook(uint32_t, uint8_t, const char*) {}
