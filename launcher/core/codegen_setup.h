// The launcher core's toolchain and code-generation jobs, as the host uses them.
#pragma once

struct launcher_config;

// Fills the toolchain and code-generation job entries of the config.
void codegen_setup_default(launcher_config* config, const char* title);
// After the launcher asked for a rebuild: remembers the ROM, starts the
// rebuild or relaunches, and ends the process. Returns only when it cannot.
void codegen_exit_relaunch(const char* rom_path);
