/*
 * Keeps a fixed list of module pointers that program_module_register fills and
 * program_module_lookup searches by id. Registration rejects a missing id, a repeated id or a full
 * list. program_module_parse_sha256 turns 64 hex digits into the raw 32-byte digest that a module
 * stores.
 */
#include "runtime/recomp/program_module.h"

#include <cstdio>
#include <cstring>

program_module_registry program_modules;

int program_module_register(const program_module* module) {
    program_module_registry& reg = program_modules;
    if (module == nullptr || module->module_id == nullptr || module->module_id[0] == '\0') {
        fprintf(stderr, "[program-module] refusing a module with no id\n");
        return 0;
    }
    // The duplicate test runs before the capacity test, so a repeated id is reported as a
    // duplicate even when the registry is full.
    if (program_module_lookup(module->module_id) != nullptr) {
        fprintf(stderr,
                "[program-module] duplicate module id '%s' -- two generated trees claim the same identity; the "
                "second is ignored\n",
                module->module_id);
        return 0;
    }
    if (reg.count >= program_module_capacity) {
        fprintf(stderr, "[program-module] registry full (%u); module '%s' dropped\n", program_module_capacity,
                module->module_id);
        return 0;
    }
    reg.modules[reg.count++] = module;
    return 1;
}

const program_module* program_module_lookup(const char* id) {
    if (id == nullptr) return nullptr;
    for (uint32_t i = 0; i < program_modules.count; i++)
        if (strcmp(program_modules.modules[i]->module_id, id) == 0) return program_modules.modules[i];
    return nullptr;
}

const program_module* program_module_active() { return program_modules.active; }

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int program_module_parse_sha256(const char* hex, uint8_t out[32]) {
    // out is zeroed first, and bytes are copied in only after all 64 digits are valid, so any
    // failure leaves out all zero.
    memset(out, 0, 32);
    if (hex == nullptr || strlen(hex) != 64) return 0;
    uint8_t digest[32];
    for (int i = 0; i < 32; i++) {
        const int high = hex_digit(hex[2 * i]);
        const int low = hex_digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return 0;
        // E.g. "3f" gives high 3 and low 15, so the byte is $3F.
        digest[i] = uint8_t(high << 4 | low);
    }
    memcpy(out, digest, 32);
    return 1;
}
