/*
 * Stores key and pad-chord bindings in vectors linked by 1-based next indices, with 0 ending a
 * chain. Keys hash into buckets by code. Pad chords sit in one chain per player-button, sorted so
 * that a lookup meets chords with more buttons first. The clear functions empty both the entries
 * and the heads.
 */
#include "host/input/key_pad_bindings.h"

#include "platform/crash/host_fatal.h"
#include "host/input/sdl_key_names.h"

key_binding g_key_bindings;
pad_binding g_pad_bindings;

namespace {

constexpr uint16_t command_save_state_menu = 77;
constexpr uint16_t command_rewind = 78;

bool is_slot_command(uint16_t command) { return command >= 25 && command <= 64; }
bool is_browser_command(uint16_t command) {
    return command == command_save_state_menu || command == command_rewind;
}

// Grows in fixed steps, and the host exits once a full vector already holds more than limit
// entries, which keeps the 1-based indices within uint16_t.
template <typename Entry>
void grow_if_full(std::vector<Entry>& entries, size_t step, size_t limit, const char* message) {
    if (entries.size() < entries.capacity()) return;
    if (entries.size() > limit) host_fatal(message);
    entries.reserve(entries.capacity() + step);
}

}  // namespace

void key_bindings_clear() {
    g_key_bindings.entries.clear();
    for (uint16_t& head : g_key_bindings.heads) head = 0;
}

// Returns 0 for code 0, and for a duplicate code whose first binding is kept. On a duplicate, the
// save-state menu or rewind replaces a slot load/save command, while a slot command added after
// one of them is dropped but still reported as 1.
int key_binding_add(uint16_t code, uint16_t command) {
    if (code == 0) return 0;
    key_binding& t = g_key_bindings;
    grow_if_full(t.entries, 256, 10000, "Too many keys");
    t.entries.push_back({code, command, 0});
    const uint16_t added = (uint16_t)t.entries.size();
    uint16_t* link = &t.heads[code % key_binding_bucket_count];
    while (*link) {
        key_binding_entry& existing = t.entries[*link - 1];
        if (existing.key_code == code) {
            // The new entry is the last one, so removing it leaves every earlier index valid.
            t.entries.pop_back();
            if (is_browser_command(command) && is_slot_command(existing.command)) {
                existing.command = command;
                return 1;
            }
            return is_browser_command(existing.command) && is_slot_command(command) ? 1 : 0;
        }
        link = &existing.next;
    }
    *link = added;
    return 1;
}

uint16_t key_code_from_sdl(int32_t sdl_key, uint16_t modifier_bits) {
    const int32_t scancode_bit = 0x40000000;
    // Only values of up to 9 bits, optionally with SDL's scancode mask bit, are bindable; others
    // give 0, which lookup treats as unbound.
    if (sdl_key & ~(0x1FF | scancode_bit)) return 0;
    uint16_t code = (uint16_t)(sdl_key & 0x1FF);
    if (sdl_key & scancode_bit) code |= key_code_scancode_bit;
    return (uint16_t)(code | modifier_bits);
}

uint16_t key_binding_lookup(int32_t sdl_key, uint16_t sdl_modifiers) {
    uint16_t code = key_code_from_sdl(sdl_key, sdl_key_modifier_bits(sdl_key, sdl_modifiers));
    if (!code) return 0;
    for (uint16_t i = g_key_bindings.heads[code % key_binding_bucket_count]; i;) {
        const key_binding_entry& e = g_key_bindings.entries[i - 1];
        if (e.key_code == code) return e.command;
        i = e.next;
    }
    return 0;
}

void pad_bindings_clear() {
    g_pad_bindings.entries.clear();
    for (uint16_t& head : g_pad_bindings.heads) head = 0;
}

void pad_binding_add(int chain, uint32_t chord, uint16_t command) {
    if (chain < 0 || chain >= pad_chain_count) return;
    pad_binding& t = g_pad_bindings;
    grow_if_full(t.entries, 64, 1000, "Too many joypad keys");
    t.entries.push_back({chord, command, 0});
    const uint16_t added = (uint16_t)t.entries.size();
    const int buttons = __builtin_popcount(chord);
    uint16_t* link = &t.heads[chain];
    // Out-of-range chains were ignored above. The walk stops at the first entry with no more
    // buttons, so a new chord goes ahead of equal-sized ones and later additions win ties.
    while (*link && __builtin_popcount(t.entries[*link - 1].chord) > buttons)
        link = &t.entries[*link - 1].next;
    t.entries[added - 1].next = *link;
    *link = added;
}

uint16_t pad_binding_lookup(int chain, uint32_t held) {
    if (chain < 0 || chain >= pad_chain_count) return 0;
    for (uint16_t i = g_pad_bindings.heads[chain]; i;) {
        const pad_binding_entry& e = g_pad_bindings.entries[i - 1];
        // The first fully held chord wins: with L bound alone and L+R bound, holding both returns
        // the L+R command.
        if ((e.chord & held) == e.chord) return e.command;
        i = e.next;
    }
    return 0;
}

bool pad_stick_in_deadzone(int32_t x, int32_t y, int32_t deadzone) {
    // Squared in 64 bits because two squares of -32768 sum past the 32-bit int range. Points
    // exactly on the radius count as outside.
    const int64_t x64 = x, y64 = y, d64 = deadzone;
    return x64 * x64 + y64 * y64 < d64 * d64;
}
