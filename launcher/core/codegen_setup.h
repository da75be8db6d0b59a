// The launcher core's toolchain and code-generation jobs, as the host uses them.
#pragma once

struct launcher_config;

// Fills the toolchain and code-generation job entries of the config when the
// program runs inside its project tree. The two digests are the supported
// dump's build settings this program was built with (empty when none).
void codegen_setup_default(launcher_config* config, const char* title, const char* expected_sha256_setting,
                           const char* expected_crc32_setting);
// After the launcher's restart action: remembers the ROM, starts the rebuild
// script (or the program again) in its own session and ends the process.
[[noreturn]] void codegen_exit_relaunch(const char* rom_path);
