// Fingerprints of routines run from work RAM: the first 512 bytes hashed at
// the first hit and re-hashed now and then, so a routine whose bytes change
// is told apart from one copied there once.
#include "diagnostics/coverage/coverage_capture.h"
#include "diagnostics/coverage/coverage_internal.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/snes_system.h"

namespace {

// Bytes read and hashed per routine; the JSON output prints this many when likely_len is zero.
constexpr uint32_t fingerprint_bytes = 512;

// Filled in order of first hit; rows are never removed one by one, only all together by
// tier2_ram_routines_clear.
tier2_ram_routine routines[tier2_max_ram_routines];
int routine_count = 0;
uint64_t routines_overflow = 0;

// Straight from work RAM, wrapping within the bank: a read through the CPU
// bus would change its open-bus byte and so what the game reads later.
void read_routine(uint32_t entry, uint8_t* out) {
    // Bank 0x7F maps to the second 64 KiB of wram and bank 0x7E to the first; e.g. entry 0x7FFFF0
    // reads wram[0x1FFF0] through wram[0x1FFFF], then wraps to wram[0x10000].
    const uint32_t base = (entry >> 16) == 0x7F ? 0x10000u : 0u;
    for (uint32_t i = 0; i < fingerprint_bytes; i++) out[i] = wram[base + ((entry + i) & 0xFFFF)];
}

// 32-bit FNV-1a: each byte is xored in and the hash multiplied by the FNV prime, so a changed hash
// always means changed bytes.
uint32_t fnv1a(const uint8_t* bytes, uint32_t count) {
    uint32_t hash = 0x811C9DC5u;
    for (uint32_t i = 0; i < count; i++) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

void tier2_ram_routine_note(uint32_t entry, uint32_t caller, uint8_t mxe) {
    if (!tier2_capture_on) return;
    const uint32_t bank = entry >> 16;
    // Only work RAM banks are tracked; a row is keyed by entry and mxe together, so one entry run
    // in two modes gets two rows.
    if (bank != 0x7E && bank != 0x7F) return;
    tier2_ram_routine* found = nullptr;
    for (int i = 0; i < routine_count; i++) {
        if (routines[i].entry_pc24 == entry && routines[i].mxe == mxe) {
            found = &routines[i];
            break;
        }
    }
    if (found == nullptr) {
        // With the table full, a new routine is only counted in routines_overflow and its hit is
        // not recorded.
        if (routine_count >= tier2_max_ram_routines) {
            routines_overflow += 1;
            return;
        }
        found = &routines[routine_count++];
        *found = tier2_ram_routine{};
        found->entry_pc24 = entry;
        found->first_caller = caller;
        found->mxe = mxe;
        found->first_frame = frame_counter;
        read_routine(entry, found->bytes);
        found->hash = fnv1a(found->bytes, fingerprint_bytes);
    } else if (!found->nondeterministic && (found->hits < 64 || found->hits % 256 == 0)) {
        uint8_t now[fingerprint_bytes];
        read_routine(entry, now);
        if (fnv1a(now, fingerprint_bytes) != found->hash) found->nondeterministic = 1;
    }
    found->hits += 1;
}

int tier2_ram_routine_count() { return routine_count; }

const tier2_ram_routine* tier2_ram_routine_at(int index) {
    return index >= 0 && index < routine_count ? &routines[index] : nullptr;
}

uint64_t tier2_ram_routines_overflow() { return routines_overflow; }

void tier2_ram_routines_json(std::string* out, const char* indent) {
    static const char* const mx_names[4] = {"M0X0", "M0X1", "M1X0", "M1X1"};
    for (int i = 0; i < routine_count; i++) {
        const tier2_ram_routine& r = routines[i];
        // A row with no likely_len prints all 512 fingerprint bytes and terminated false.
        const unsigned length = r.likely_len != 0 ? r.likely_len : fingerprint_bytes;
        text_out(out,
                 "%s%s{\"entry_pc24\":\"0x%06X\",\"likely_len\":%u,\"terminated\":%s,\"hash\":\"0x%08X\","
                 "\"hits\":%llu,\"first_frame\":%d,\"first_caller\":\"0x%06X\",\"entry_mx\":\"%s\","
                 "\"emulation\":%u,\"nondeterministic\":%s,\"bytes\":\"",
                 i == 0 ? "\n" : ",\n", indent, r.entry_pc24, length, r.likely_len != 0 ? "true" : "false", r.hash,
                 (unsigned long long)r.hits, int(r.first_frame), r.first_caller, mx_names[r.mxe & 3],
                 unsigned(r.mxe >> 2 & 1), r.nondeterministic ? "true" : "false");
        static const char digits[] = "0123456789ABCDEF";
        for (unsigned b = 0; b < length; b++) {
            out->push_back(digits[r.bytes[b] >> 4]);
            out->push_back(digits[r.bytes[b] & 15]);
        }
        out->append("\"}");
    }
}

void tier2_ram_routines_clear() {
    routine_count = 0;
    routines_overflow = 0;
}
