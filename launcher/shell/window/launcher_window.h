// The launcher window the host hands over to before the game starts and from
// inside the running game.
#pragma once
#include <cstddef>
#include <string>

struct launcher_settings;
struct launcher_config;
struct launcher_model;

// dvl_run_window's results.
enum launcher_action : int {
    launcher_action_play = 0,         // the launch path is in the output buffer (may be empty)
    launcher_action_quit = 1,         // settings written back, netplay session cleared
    launcher_action_no_window = 2,    // nothing ran, nothing written back
    launcher_action_rebuild = 3,      // restart into the rebuilt game
    launcher_action_disc_closed = 4,  // the disc callback stopped the launcher; settings not written back
    launcher_action_no_display = 5,   // no window could be seen (the reason is on standard error); nothing ran
};

int dvl_run_window(const char* title, launcher_settings* settings, launcher_config* config,
                   const char* working_directory, const char* rom_hint, char* out_path,
                   size_t out_size);
// The end of a run once the window is closed: settings and config.ini
// written back (not after a disc stop), the out path and the launch record
// of a restart; returns dvl_run_window's result for the loop's action.
int dvl_hand_back(launcher_model* model, int action, launcher_settings* settings, const launcher_settings* baseline,
                  launcher_config* config, const char* rom_hint, char* out_path, size_t out_size);
// 1 while the launcher runs inside a running game, 0 after: the launcher
// then leaves SDL running when it closes.
void dvl_set_ingame(int in_game);
// Copies the launch record a restart left (1), or 0 when none is pending.
int dvl_take_launch_record(char* buffer, size_t size);
// Every visible label passes through here; null gives "".
const char* dvl_tr(const char* text);
// A launcher file (picture, font, list) relative to the executable's folder;
// absolute paths are returned as they are. Backslashes become slashes.
std::string asset_path(const char* path);
