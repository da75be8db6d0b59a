// Callback lists through which trusted plugins hook the running game. No
// plugin in this program adds to them; the runtime consults them anyway.
#pragma once
#include <cstdint>
#include <vector>

using mod_apu_write_filter = bool (*)(uint16_t address, uint8_t value);
using mod_hook = void (*)();

std::vector<mod_apu_write_filter>& mod_apu_write_filters();
std::vector<mod_hook>& mod_frame_tick_hooks();
std::vector<mod_hook>& mod_activation_hooks();
