// The netplay launch hand-off until it lands (it replaces this file): it
// never handles the start, so the launcher always opens.
#pragma once
#include <cstddef>

struct launcher_settings;
struct launcher_config;

int netplay_launch_handoff(launcher_settings* settings, launcher_config* config, const char* rom_hint,
                           char* out_path, size_t out_size, int* result);
