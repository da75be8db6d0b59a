// A match negotiated by another process starts this program directly:
// RECOMP_NETPLAY_LAUNCH names its launch record. The hand-off lets the
// netplay provider settle the match without showing the launcher.
#pragma once
#include <cstddef>

struct launcher_settings;
struct launcher_config;

constexpr const char* netplay_launch_variable = "RECOMP_NETPLAY_LAUNCH";

// 0 when the variable is unset or empty (the launcher runs normally). Else
// 1 with *result 0 (play: the session is in the settings, out_path holds
// the ROM hint) or 1 (quit); either way "<record>.status" tells the
// waiting process, and the variable is emptied.
int netplay_launch_handoff(launcher_settings* settings, const launcher_config* config, const char* rom_hint,
                           char* out_path, size_t out_size, int* result);
