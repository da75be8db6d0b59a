// The coverage capture's session set-up, as start-up and the frame runner
// use it: the entry resolver, the flush hook, the session identity, the
// per-frame tick and the per-run checkpoint.
#pragma once
#include <cstdint>

// Reason text for a 24-bit address and variant bits (M x 2 + X + E x 4).
using tier2_entry_resolver_fn = const char* (*)(uint32_t address, uint32_t variant_bits);
using tier2_flush_hook_fn = void (*)();

void tier2_set_entry_resolver(tier2_entry_resolver_fn resolver);
void tier2_set_flush_hook(tier2_flush_hook_fn hook);
void tier2_shutdown();
void tier2_begin_session(const char* rom_sha256_hex, const char* module_id, const char* program_digest,
                         const char* cart_type_name);
// At most 64 characters are kept.
void tier2_set_module_id(const char* generation_digest);
void tier2_set_config_flag(int on);
void tier2_tick();
void tier2_checkpoint(const char* game_name);
