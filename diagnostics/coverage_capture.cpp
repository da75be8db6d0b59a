// Minimal form of the coverage capture until the diagnostics subsystem is
// built: the capture is off, so no row is ever found and nothing is written.
#include "diagnostics/coverage_capture.h"

uint8_t tier2_enabled = 0;

int tier2_record_site(uint32_t, uint32_t, uint8_t, int, int) { return -1; }
void tier2_record_outcome(uint32_t, uint32_t, uint8_t, int, int) {}
uint32_t tier2_next_sequence() { return 0; }
int tier2_row_hit(int, uint32_t, uint32_t) { return 0; }
void tier2_ram_routine_note(uint32_t, uint32_t, uint8_t) {}
void tier2_journal_append(int) {}
void tier2_journal_flush() {}
void tier2_cost_sample(uint32_t, uint8_t, uint8_t, uint32_t) {}
void tier2_cost_sample_proc(uint8_t, uint32_t, uint8_t, uint8_t, uint32_t) {}
