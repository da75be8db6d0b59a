// The CPU's register block $4200-$421F and the joypad ports $4016/$4017.
#pragma once
#include <cstdint>

struct snes_system;

extern uint8_t hdmaen_last;  // last value written to HDMAEN

void snes_write_io(snes_system* sys, uint16_t address, uint8_t value);
uint8_t snes_read_io(snes_system* sys, uint16_t address);
bool reg_trace_enabled();
