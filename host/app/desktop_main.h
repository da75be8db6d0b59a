// The desktop program after main: start-up in a fixed order, then the main
// loop, which also shuts down. Exit codes: 0 normal end (also help shown,
// player quit the launcher), 1 start-up failure or refused ROM, 2 bad
// descriptor or command line, 3 a test script's wait timed out.
#pragma once
#include <cstdint>

#include "host/app/command_line.h"
#include "src/gen/game_descriptor.h"

struct SDL_Window;

int ostrel_desktop_main(const game_descriptor* descriptor, int argc, char** argv);

// What the start-up settles for the rest of the run.
struct desktop_host_state {
    const game_descriptor* descriptor;
    char window_title[128];
    char launcher_title[160];
    cli_options options;
    const char* config_path;     // the --config path, null for "config.ini"
    char current_rom_path[1024];
    const char* program_name;
    known_rom* rom_catalog;
    int rom_catalog_count;
    int mods_ready;
    char mods_state_path[1100];
    SDL_Window* window;
    uint32_t window_flags;
};
extern desktop_host_state desktop_host;

// Loads the battery RAM and makes every way out after it (host_fatal
// included, which leaves by exit()) write it back.
void desktop_sram_load();
// Saves the battery RAM once; the shutdown calls it, and an exit through
// host_fatal does it on the way out when the shutdown never came. False
// when the write failed.
bool desktop_sram_save();

// The check of the first start-up step: 1 when the descriptor names the game
// and its hook record.
int desktop_descriptor_valid(const game_descriptor* descriptor);
// The title texts of the second step (cut to the buffers).
void desktop_titles(const game_descriptor* descriptor, char* window_title, size_t window_size,
                    char* launcher_title, size_t launcher_size);
// The known-dump rows plus a row for the supported dump when its SHA-256 is
// not listed yet. The returned array is the caller's (delete[]).
known_rom* desktop_rom_catalog(const game_descriptor* descriptor, int* count,
                               char* label_buffer, size_t label_size);
// Whether the launcher window is skipped outright (the switches that suppress
// it, checked in order). The environment is read directly.
int desktop_launcher_suppressed(const cli_options& options);
