// The bridge to the launcher: describe the game and the current settings in
// the two fixed-layout records before the launcher runs, and copy the
// settings back afterwards.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/rom/launcher_records.h"
#include "src/gen/game_descriptor.h"

struct launcher_file_verdict;

// The game being run and its catalog of known dumps (the descriptor's rows
// plus the supported dump). Both must outlive every describe.
void launcher_bridge_bind(const game_descriptor* descriptor, const known_rom* catalog,
                          int catalog_count);

// Fills both records. config_path null means "config.ini".
void launcher_describe(launcher_settings* settings, launcher_config* config,
                       const char* config_path, int in_game);
// The launcher's verdict on a game file for the bound game, as its home page
// would give it; for starts that do not show the launcher.
void launcher_judge_rom(const char* path, launcher_file_verdict* verdict);
// Copies the settings back into host_config, rewrites config.ini and reloads
// the binding tables.
void launcher_settings_apply(const launcher_settings* settings, const char* config_path);

// Whether the launcher should list a known dump as accepted.
int known_dump_matches(const known_rom* row);
// The header description of a file the launcher inspects.
int launcher_header_describe(void* user, const uint8_t* image, size_t length, char* buffer,
                             size_t size);

// Fills the console profile fields of the config; 1 when the id is known.
int system_profile_apply(const char* console_id, launcher_config* config);
int console_id_is_gb(const char* id);
int console_id_is_gbc(const char* id);
int console_id_is_genesis(const char* id);
int console_id_is_nds(const char* id);
int console_id_is_nes(const char* id);
int console_id_is_psx(const char* id);
int console_id_is_snes(const char* id);
