// Steps shared by the CX4's files.
#pragma once
#include <cstdint>

#include "coprocessors/cx4/cx4.h"

// Executes one instruction word (already fetched, PC advanced).
void cx4_execute(cx4* chip, uint16_t word);
void cx4_step_cycles(cx4* chip, uint32_t cycles);
// Loads the cache page for PB; false when both candidate pages are locked.
bool cx4_load_cache(cx4* chip);
void cx4_run_dma(cx4* chip);
// Halts and, unless IRQs are disabled, raises I and the IRQ line.
void cx4_halt(cx4* chip);
uint8_t cx4_bus_read(cx4* chip, uint32_t address);
void cx4_bus_write(cx4* chip, uint32_t address, uint8_t value);
// Register file by window offset (address & 0x3FF); registers live at 0x340-0x3FF.
uint8_t cx4_register_read(cx4* chip, uint32_t offset);
void cx4_register_write(cx4* chip, uint32_t offset, uint8_t value);
// The 1,024 closed-form data ROM entries.
void cx4_synthesize_data_rom(uint32_t* entries);
