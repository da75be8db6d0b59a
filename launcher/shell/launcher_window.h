// The launcher window the host hands over to before the game starts.
#pragma once
#include <cstddef>

struct launcher_settings;
struct launcher_config;

enum launcher_action : int {
    launcher_action_play = 0,       // the ROM path is in the output buffer (may be empty)
    launcher_action_quit = 1,
    launcher_action_no_window = 2,
    launcher_action_rebuild = 3,
    launcher_action_disc_closed = 4,  // like no window, but the settings are applied
};

int dvl_run_window(const char* title, launcher_settings* settings, launcher_config* config,
                   const char* working_directory, const char* rom_hint, char* out_path,
                   size_t out_size);
// 1 while the launcher runs inside a running game, 0 after.
void dvl_set_ingame(int in_game);
