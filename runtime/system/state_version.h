// Version of the save-state body being written or read (current: 10).
#pragma once
#include <cstdint>

constexpr uint32_t snes_state_version_current = 10;

uint32_t snes_state_version();
// 0 stands for the current version.
void snes_state_version_set(uint32_t version);
