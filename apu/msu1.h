// MSU-1 registers $2000-$2007 as the bus reaches them.
#pragma once
#include <cstdint>

bool msu1_active();
uint8_t msu1_read(uint16_t address);
void msu1_write(uint16_t address, uint8_t value);
