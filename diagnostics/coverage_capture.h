// Coverage capture: discovery rows of sites that fell back to the
// interpreter, their outcomes, and the per-instruction cost table.
#pragma once
#include <cstdint>

// The capture is recording (read by the interpreter's run loop).
extern uint8_t tier2_enabled;

// Finds or adds the row of (site, target, bits); -1 when the capture is off
// or the table is full. With mode < 0 the capture counts and journals itself.
int tier2_record_site(uint32_t site, uint32_t target, uint8_t bits, int kind, int mode);
// Outcome of a fallback: 0 bail, 1 completed, 3 yielded or pending.
void tier2_record_outcome(uint32_t site, uint32_t target, uint8_t bits, int goto_flag, int outcome);
uint32_t tier2_next_sequence();
// Mode-1 bookkeeping of a row: adds 1 to its count and stores the sequence
// and frame. Returns 1 when the row was not journaled yet (and marks it).
int tier2_row_hit(int row, uint32_t sequence, uint32_t frame);
void tier2_ram_routine_note(uint32_t target, uint32_t site, uint8_t bits);
void tier2_journal_append(int row);
void tier2_journal_flush();
void tier2_cost_sample(uint32_t address, uint8_t variant, uint8_t e, uint32_t cycles);
// The same for another processor (1: the SA-1).
void tier2_cost_sample_proc(uint8_t processor, uint32_t address, uint8_t variant, uint8_t e, uint32_t cycles);
