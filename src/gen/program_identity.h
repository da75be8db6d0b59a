// This program's identity: digests of its source tree, computed at build
// time (cmake/program_digests.cmake fixes the byte layout they cover).
#pragma once

// The bodies and the compiled-entry table: 64 lower-case hex digits.
extern const char mossel3_program_digest[65];
// Every file of the game-program tree: 64 lower-case hex digits.
extern const char mossel3_generation_digest[65];
