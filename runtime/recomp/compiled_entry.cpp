/*
 * Decides whether a guest entry address runs a compiled body or the interpreter.
 * compiled_entry_bind compares the program module's source ROM digest with the loaded ROM's and
 * sets one file-wide binding. Every lookup goes through compiled_entry_active_table, which yields
 * nothing while the binding is off and otherwise prefers a test override table over the module's
 * own. Lookups binary-search the table by 24-bit address, pick the body for the live variant, let
 * ram_guard_check refuse work-RAM bodies whose bytes changed, and retry at the bank-$80 mirror
 * twin. The dispatchers then run a body or hand off to the interpreter, raising one of two
 * counters.
 */
#include "runtime/recomp/compiled_entry.h"

#include <cstdio>
#include <cstring>

#include "runtime/bus/bus.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/program_module.h"
#include "runtime/recomp/ram_guard.h"
#include "runtime/recomp/recomp_stack.h"

// Raised once per compiled body run, always through run_body; its partner counts dispatches that
// found no runnable body.
uint64_t compiled_dispatch_count = 0;
uint64_t interpreted_dispatch_count = 0;

namespace {

// module stays set even when bind refuses, so compiled_entry_policy can tell a refused module from
// none; enabled becomes 1 only after every digest check passes. The override fields survive bind
// and unbind, since neither touches them.
struct compiled_entry_binding {
    const program_module* module;
    int enabled;
    char reason[96];
    const compiled_entry* override_entries;
    uint32_t override_entry_count;
    const ram_guard_record* override_guards;
    uint32_t override_guard_count;
};

// Starts disabled, with the same reason text that compiled_entry_unbind restores.
compiled_entry_binding binding = {nullptr, 0, "not bound to a ROM", nullptr, 0, nullptr, 0};

void sha256_hex(const uint8_t digest[32], char out[65]) {
    // Each call writes two lowercase digits and a NUL into a 3-byte window; the last NUL lands at
    // out[64], so out needs 65 bytes.
    for (int i = 0; i < 32; i++) snprintf(out + 2 * i, 3, "%02x", digest[i]);
}

bool digest_is_zero(const uint8_t digest[32]) {
    for (int i = 0; i < 32; i++)
        if (digest[i] != 0) return false;
    return true;
}

void disable(const char* reason) {
    binding.enabled = 0;
    // Copied through snprintf, so a longer reason is cut to 95 characters plus the NUL.
    snprintf(binding.reason, sizeof binding.reason, "%s", reason);
}

// The twin of a ROM address in bank ^ $80 when both map the same ROM byte.
bool has_mirror_twin(uint32_t address) { return rom_mirror_equal(address); }

int32_t run_body(snes_cpu_context* ctx, compiled_body_fn body) {
    compiled_dispatch_count++;
    return body(ctx);
}

}  // namespace

int compiled_entry_bind(const program_module* module, const uint8_t rom_sha256[32]) {
    // Stored before any check, so every refusal below still leaves the module bound for
    // compiled_entry_policy.
    binding.module = module;
    if (module == nullptr) {
        disable("no program module");
        fprintf(stderr, "[compiled-entry] no program module is registered; every routine runs in the interpreter\n");
        return 0;
    }
    const char* id = module->module_id != nullptr ? module->module_id : "?";
    // The zero-digest test comes before the loaded-ROM test, so a module with no source digest is
    // refused even when no ROM is loaded.
    if (digest_is_zero(module->source_rom_sha256)) {
        disable("module names no source ROM");
        fprintf(stderr,
                "[compiled-entry] module '%s' was built without the supported ROM's SHA-256; every routine runs "
                "in the interpreter\n",
                id);
        return 0;
    }
    if (rom_sha256 == nullptr) {
        disable("no ROM loaded");
        fprintf(stderr, "[compiled-entry] no ROM loaded; every routine runs in the interpreter\n");
        return 0;
    }
    if (memcmp(rom_sha256, module->source_rom_sha256, 32) != 0) {
        char loaded[65];
        char expected[65];
        sha256_hex(rom_sha256, loaded);
        sha256_hex(module->source_rom_sha256, expected);
        disable("ROM digest mismatch");
        fprintf(stderr,
                "[compiled-entry] loaded ROM SHA-256 %s is not the one module '%s' was compiled from (%s); every "
                "routine runs in the interpreter\n",
                loaded, id, expected);
        return 0;
    }
    binding.enabled = 1;
    // An empty reason makes compiled_entry_disabled_reason return "" while bodies are enabled.
    binding.reason[0] = '\0';
    return 1;
}

void compiled_entry_unbind() {
    binding.module = nullptr;
    disable("not bound to a ROM");
}

int compiled_entry_enabled() { return binding.enabled; }

const char* compiled_entry_disabled_reason() { return binding.reason; }

void compiled_entry_override_set(const compiled_entry* entries, uint32_t entry_count,
                                 const ram_guard_record* guards, uint32_t guard_count) {
    // A null entries pointer means clear, whatever the other arguments are.
    if (entries == nullptr) {
        compiled_entry_override_clear();
        return;
    }
    binding.override_entries = entries;
    binding.override_entry_count = entry_count;
    binding.override_guards = guards;
    // A null guards pointer forces the count to 0, so the override guard table reads as empty.
    binding.override_guard_count = guards != nullptr ? guard_count : 0;
}

void compiled_entry_override_clear() {
    binding.override_entries = nullptr;
    binding.override_entry_count = 0;
    binding.override_guards = nullptr;
    binding.override_guard_count = 0;
}

const compiled_entry* compiled_entry_active_table(uint32_t* count) {
    *count = 0;
    // While enabled, binding.module is non-null: bind sets enabled only after its null check, and
    // unbind disables.
    if (binding.enabled == 0) return nullptr;
    // Entries and guards are replaced together: with an override set, compiled_entry_active_guards
    // also returns the override guards, even when they are null.
    if (binding.override_entries != nullptr) {
        *count = binding.override_entry_count;
        return binding.override_entries;
    }
    *count = binding.module->entries != nullptr ? binding.module->entry_count : 0;
    return binding.module->entries;
}

const ram_guard_record* compiled_entry_active_guards(uint32_t* count) {
    *count = 0;
    if (binding.enabled == 0) return nullptr;
    if (binding.override_entries != nullptr) {
        *count = binding.override_guard_count;
        return binding.override_guards;
    }
    *count = binding.module->guards != nullptr ? binding.module->guard_count : 0;
    return binding.module->guards;
}

const compiled_entry* compiled_entry_find(uint32_t address) {
    uint32_t count = 0;
    const compiled_entry* table = compiled_entry_active_table(&count);
    // find_by_pc24 needs the table sorted ascending by pc24; the mask drops bits above the bank,
    // so $1008000 finds $008000.
    return table != nullptr ? find_by_pc24(table, count, address & 0xFFFFFF) : nullptr;
}

compiled_body_fn compiled_entry_body(snes_cpu_context* ctx, uint32_t address) {
    address &= 0xFFFFFF;
    const compiled_entry* entry = compiled_entry_find(address);
    if (entry == nullptr) return nullptr;
    const compiled_body_fn body = entry->bodies[variant_index(ctx)];
    // A body refused by the RAM guard gives the same null as no body. ram_guard_check returns 0
    // for banks other than $7E/$7F, so those bodies are never refused.
    if (body == nullptr || ram_guard_check(ctx, address) != 0) return nullptr;
    return body;
}

int compiled_entry_available(snes_cpu_context* ctx, uint32_t address) {
    if (binding.enabled == 0) return 0;
    address &= 0xFFFFFF;
    if (compiled_entry_body(ctx, address) != nullptr) return 1;
    // The twin is tried only when the direct address has no usable body, e.g. $00:8000 falls back
    // to $80:8000 when rom_mirror_equal reports both hold the same byte.
    return has_mirror_twin(address) && compiled_entry_body(ctx, address ^ 0x800000) != nullptr ? 1 : 0;
}

uint8_t compiled_entry_flags(uint32_t address) {
    address &= 0xFFFFFF;
    const compiled_entry* entry = compiled_entry_find(address);
    // The twin's flags are used only when the direct address has no entry at all; an entry without
    // bodies still returns its own flags.
    if (entry == nullptr && has_mirror_twin(address)) entry = compiled_entry_find(address ^ 0x800000);
    return entry != nullptr ? entry->flags : 0;
}

int32_t compiled_entry_call(snes_cpu_context* ctx, uint32_t target, uint16_t s_after, uint32_t site) {
    target &= 0xFFFFFF;
    // Read once so the direct and twin attempts index the same body slot.
    const int variant = variant_index(ctx);
    const compiled_entry* entry = compiled_entry_find(target);
    // The direct body runs only if the RAM guard accepts the target; the twin attempt below skips
    // that check.
    if (entry != nullptr && entry->bodies[variant] != nullptr && ram_guard_check(ctx, target) == 0) {
        // PB becomes the target's bank, not the twin's, on every path below, the no-entry path
        // included.
        ctx->PB = uint8_t(target >> 16);
        ctx->host_return_valid = 0;
        return run_body(ctx, entry->bodies[variant]);
    }
    // The twin is a ROM address: no guard applies to it.
    const compiled_entry* twin = has_mirror_twin(target) ? compiled_entry_find(target ^ 0x800000) : nullptr;
    if (twin != nullptr && twin->bodies[variant] != nullptr) {
        ctx->PB = uint8_t(target >> 16);
        ctx->host_return_valid = 0;
        return run_body(ctx, twin->bodies[variant]);
    }
    // Reached when neither address has a runnable body, whether or not an entry exists.
    interpreted_dispatch_count++;
    ctx->PB = uint8_t(target >> 16);
    // An entry without a runnable body, at either address, goes to the interpreter with target,
    // site and s_after; host_return_valid is cleared first, as before a body.
    if (entry != nullptr || twin != nullptr) {
        ctx->host_return_valid = 0;
        return interp_call_fallback(ctx, target, site, s_after);
    }
    // With no entry at either address, S is set to s_after, the no-entry fault is counted, and 0
    // is returned as if the routine had returned.
    ctx->S = s_after;
    recomp_fault_no_entry(target, site);
    return 0;
}

int32_t compiled_entry_call_value(snes_cpu_context* ctx, uint32_t target, uint8_t value) {
    target &= 0xFFFFFF;
    compiled_body_fn body = compiled_entry_body(ctx, target);
    // Both tries go through compiled_entry_body, so here the RAM guard also runs on the twin; PB
    // is left unchanged.
    if (body == nullptr && has_mirror_twin(target)) body = compiled_entry_body(ctx, target ^ 0x800000);
    // No body: counted as an interpreted dispatch, and 0 is returned without running anything.
    if (body == nullptr) {
        interpreted_dispatch_count++;
        return 0;
    }
    // The body sees the caller's value in host_return_valid, where compiled_entry_call stores 0.
    ctx->host_return_valid = value;
    return run_body(ctx, body);
}

const char* compiled_entry_policy(uint32_t address, uint32_t variant_bits) {
    // Bodies exist but may not run on this ROM; with no module nothing was
    // compiled at all.
    if (binding.enabled == 0) return binding.module != nullptr ? "rom_digest_mismatch" : "missing_entry";
    address &= 0xFFFFFF;
    const compiled_entry* entry = compiled_entry_find(address);
    if (entry == nullptr && has_mirror_twin(address)) entry = compiled_entry_find(address ^ 0x800000);
    if (entry == nullptr) return "missing_entry";
    // The mask keeps the index within the four body slots, e.g. variant_bits 6 picks slot 2.
    if (entry->bodies[variant_bits & 3] == nullptr) return "missing_exact_variant";
    const uint8_t bank = uint8_t(entry->pc24 >> 16);
    // Entries outside work RAM have no guard to test; they get the same generic text as a matching
    // guard.
    if (bank != 0x7E && bank != 0x7F) return "compiled_entry_available_check_policy";
    const ram_guard_record* guard = ram_guard_find(entry->pc24);
    if (guard == nullptr) return "ram_guard_missing";
    // Hashes main_cpu_context's work-RAM array directly, not through snes_read8 or a passed
    // context.
    const uint8_t* wram_base = main_cpu_context.wram;
    if (wram_base == nullptr) return "ram_guard_mismatch";
    uint32_t hash = fnv1a32_basis;
    for (uint32_t i = 0; i < guard->byte_count; i++) {
        // Bank $7E maps to the first 64 KiB and $7F to the next, and the offset wraps within the
        // bank: pc24 $7F1234 with i = 2 gives index $11236, while offset $FFFF + 1 becomes $0000
        // of the same bank.
        const uint32_t index = (uint32_t(bank - 0x7E) << 16) + uint16_t(entry->pc24 + i);
        hash = fnv1a32_step(hash, wram_base[index]);
    }
    // The same FNV-1a 32 fold as ram_guard_check: it starts from the basis and folds the bytes in
    // address order.
    return hash == guard->fnv_hash ? "compiled_entry_available_check_policy" : "ram_guard_mismatch";
}
