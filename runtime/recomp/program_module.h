// Identity records of generated program trees, registered from static
// initialisers before main runs.
#pragma once
#include <cstddef>
#include <cstdint>

struct compiled_entry;
struct ram_guard_record;

struct program_module {
    const char* module_id;  // "main" for the game's program
    const char* module_label;
    const compiled_entry* entries;
    uint32_t entry_count;
    const ram_guard_record* guards;
    uint32_t guard_count;
    uint32_t rom_size;
    // Raw SHA-256 of the ROM image the bodies were generated from; all zero
    // when the build named no supported dump (then no body ever runs).
    uint8_t source_rom_sha256[32];
    const char* program_digest;     // 64 hex digits
    const char* generation_digest;  // 64 hex digits
};
static_assert(offsetof(program_module, entries) == 16);
static_assert(offsetof(program_module, guards) == 32);
static_assert(offsetof(program_module, rom_size) == 44);
static_assert(offsetof(program_module, source_rom_sha256) == 48);
static_assert(offsetof(program_module, program_digest) == 80);
static_assert(sizeof(program_module) == 96);

constexpr uint32_t program_module_capacity = 16;

struct program_module_registry {
    const program_module* modules[program_module_capacity];
    uint32_t count;
    const program_module* active;  // nothing sets it
};
extern program_module_registry program_modules;

// Stores the pointer (no copy). Refuses, with a "[program-module]" line on
// standard error and result 0, a null module or id, an empty id, a duplicate
// id, and any module once 16 are registered.
int program_module_register(const program_module* module);
const program_module* program_module_lookup(const char* id);
const program_module* program_module_active();

// Parses 64 hexadecimal digits (either case) into 32 bytes. Returns 1, or 0
// (out zeroed) for null, empty or malformed text; the build's empty
// MOSSEL_EXPECTED_SHA256 gives 0.
int program_module_parse_sha256(const char* hex, uint8_t out[32]);
