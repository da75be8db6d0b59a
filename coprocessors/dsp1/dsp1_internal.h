// Steps shared by the DSP-1's files: instruction execution, status word and
// the timing trace.
#pragma once
#include <cstdint>

#include "coprocessors/dsp1/dsp1.h"

// Fills program and data ROM from an 8,192-byte image in either byte order,
// sets the loaded flag and resets the chip. Returns 1 for big-endian ("reversed") order.
int dsp1_decode_firmware(dsp1* chip, const uint8_t* image);
// Executes one instruction word (PC already advanced) and recomputes the multiplier.
void dsp1_execute(dsp1* chip, uint32_t word);
uint16_t dsp1_status_word(const dsp1* chip);
// Clears stack, registers, status, acknowledge and ALU flags, budget,
// remainder and last clock.
void dsp1_clear_state(dsp1* chip);
bool dsp1_timing_trace_enabled();
void dsp1_trace_stage(dsp1* chip);
// Parameter words of a command byte, -1 when the command is not in the table.
int dsp1_command_inputs(uint8_t command);
// Called after an instruction in which RQM rose from 0 to 1.
void dsp1_trace_request(dsp1* chip);
