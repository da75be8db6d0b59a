// The bridge's interpreter bus: access accounting, poll detection, the APU
// port hand-over, and the run loop's environment switches.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host_lock.h"
#include "platform/env.h"
#include "runtime/apu/apu.h"
#include "runtime/bus/bus.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/bridge/interp_bridge_internal.h"
#include "runtime/system/snes_system.h"

// Master cycles credited to the APU but not yet converted into APU time; each catch-up converts or
// drops them and then sets this back to zero.
uint64_t apu_pending_cycles = 0;
// Counts write calls, so a word write counts once, not twice.
uint64_t bridge_write_count = 0;
// Counts reads that touch a poll address, so a word read counts once even when both of its bytes
// poll.
uint64_t poll_read_count = 0;
// Counts only byte reads of poll addresses; word reads never add to it.
uint64_t poll_byte_reads = 0;
// Counts poll reads whose value missed the poll cache: the slot was empty, held another address,
// or held another value.
uint64_t poll_change_count = 0;
// Sum of snes_access_cycles over the accesses charged while insn_accounting is nonzero.
uint64_t insn_bus_master = 0;
uint32_t insn_bus_accesses = 0;
int32_t insn_accounting = 0;
// Hashed by address with one entry per slot, so two addresses that share a slot evict each other
// and each such read counts as a change.
poll_cache_entry poll_cache[poll_cache_size];

// The part of the pending share that did not make a whole APU cycle yet,
// over 357,368: carried to the next hand-over so that the APU's count stays
// exactly 17,088 / 357,368 of the master cycles handed over.
static uint64_t apu_share_remainder = 0;
// The largest batch handed over at once: its share (about 3,100 APU cycles)
// stays well below the 10,000 a catch-up runs.
static constexpr uint64_t apu_credit_batch = 65536;

// Set by switches_load; until then interp_switches loads the switches on first use.
static bool switches_read = false;
static interp_bridge_switches switches;

// A variable that is set counts as on, whatever its value.
static bool env_set(const char* name) { return platform_getenv(name) != nullptr; }

// Parses a hex address and keeps its low 24 bits, so "1C08000" gives $C08000; returns false when
// the variable is unset, empty, or begins with no hex digit.
static bool env_hex(const char* name, uint32_t* out) {
    const char* v = platform_getenv(name);
    if (v == nullptr || v[0] == 0) return false;
    char* end = nullptr;
    unsigned long value = strtoul(v, &end, 16);
    if (end == v) return false;
    *out = uint32_t(value) & 0xFFFFFF;
    return true;
}

// Zeroes every switch first, so a reload drops any switch whose variable has been unset since the
// last load.
static void switches_load() {
    memset(&switches, 0, sizeof switches);
    switches.step_cap = 2000000;
    if (const char* v = platform_getenv("OSTREL_INTERP_STEP_CAP"); v != nullptr && v[0] != 0) {
        // A value with no digits parses as 0 and, like any value below 1000, is raised to 1000.
        long cap = strtol(v, nullptr, 10);
        switches.step_cap = cap < 1000 ? 1000 : uint32_t(cap);
    }
    switches.apu_flush_threshold = 1024;
    if (const char* v = platform_getenv("OSTREL_LLE_APU_FLUSH_THRESH"); v != nullptr && v[0] != 0) {
        // Base 0 takes decimal, 0x hex or leading-zero octal; a negative value is clamped to 0.
        long long t = strtoll(v, nullptr, 0);
        switches.apu_flush_threshold = t < 0 ? 0 : uint64_t(t);
    }
    switches.no_apu = env_set("OSTREL_INTERP_NOAPU");
    // Any value that does not begin with '0' turns the idle skip off.
    if (const char* v = platform_getenv("OSTREL_NO_D9FF"); v != nullptr && v[0] != '0') switches.idle_skip_off = 1;
    // Only a value beginning with '0' turns the bounce off; an unset variable leaves it on.
    if (const char* v = platform_getenv("OSTREL_LLE_BOUNCE"); v != nullptr && v[0] == '0') switches.bounce_off = 1;
    switches.has_target = env_hex("OSTREL_LLE_INTERP_TARGET", &switches.target);
    switches.trace = env_set("OSTREL_INTERP_TRACE");
    switches.trap_badpb = env_set("OSTREL_TRAP_BADPB");
    switches.apu_port_diag = env_set("OSTREL_APU_PORT_DIAG");
    switches.regwrite_diag = env_set("OSTREL_REGWRITE_DIAG");
    switches.deadline_diag = env_set("OSTREL_DEADLINE_DIAG");
    switches.xce_trace = env_set("OSTREL_XCE_TRACE");
    switches.dtrace = env_set("OSTREL_INTERP_DTRACE");
    switches.has_wlog_target = env_hex("OSTREL_WLOG_INTERP_TARGET", &switches.wlog_target);
    if (const char* v = platform_getenv("OSTREL_TRAP_YIELD"); v != nullptr) {
        unsigned long lo = 0, hi = 0;
        // Expects two hex bounds such as "808000-80FFFF"; any other form leaves the trap range
        // off.
        if (sscanf(v, "%lx-%lx", &lo, &hi) == 2) {
            switches.has_trap_yield = 1;
            switches.trap_yield_low = uint32_t(lo);
            switches.trap_yield_high = uint32_t(hi);
        }
    }
    // -1 stands for any frame; the frame variable is read only when OSTREL_IBRWATCH is set, even
    // if its range fails to parse.
    switches.ibr_frame = -1;
    if (const char* v = platform_getenv("OSTREL_IBRWATCH"); v != nullptr) {
        unsigned long lo = 0, hi = 0;
        if (sscanf(v, "%lx-%lx", &lo, &hi) == 2) {
            switches.has_ibr_watch = 1;
            switches.ibr_low = uint32_t(lo);
            switches.ibr_high = uint32_t(hi);
        }
        if (const char* f = platform_getenv("OSTREL_IBRWATCH_FRAME"); f != nullptr && f[0] != 0) {
            switches.ibr_frame = int32_t(strtol(f, nullptr, 0));
        }
    }
    if (const char* v = platform_getenv("OSTREL_CYC_WATCH"); v != nullptr) {
        unsigned long lo = 0, hi = 0;
        if (sscanf(v, "%lx-%lx", &lo, &hi) == 2) {
            switches.has_cyc_watch = 1;
            switches.cyc_low = uint32_t(lo);
            switches.cyc_high = uint32_t(hi);
        }
    }
    switches.c2_watch = env_set("OSTREL_C2WATCH");
    switches.yield_stack_diag = env_set("OSTREL_YIELD_STACK_DIAG");
    // A negative value is clamped to 0, which means off.
    if (const char* v = platform_getenv("OSTREL_INTERP_PCTRACE"); v != nullptr) switches.pctrace = strtol(v, nullptr, 10);
    if (switches.pctrace < 0) switches.pctrace = 0;
    switches.wlog_state = env_set("OSTREL_WLOG_STATE");
    // Gathers the per-step watch switches into one flag, so the run loop tests a single byte per
    // step.
    switches.step_watch = switches.trace || switches.xce_trace || switches.c2_watch || switches.pctrace > 0 ||
                          switches.has_cyc_watch;
    switches_read = true;
    // The inline deadline test does not read the switches: the next test
    // takes the full path and works its flag out again.
    deadline_full_path = 1;
}

// Loads lazily, so switch values come from the environment at first use, not at process start.
const interp_bridge_switches& interp_switches() {
    if (!switches_read) switches_load();
    return switches;
}

// Reloads the targets after the switches.
void interp_switches_reload() {
    switches_load();
    interp_targets_load();
}

uint32_t interp_step_cap() { return interp_switches().step_cap; }
uint64_t apu_flush_threshold() { return interp_switches().apu_flush_threshold; }

// Clears the counters, the share remainder and the poll cache, but leaves the switches alone.
void interp_run_counters_clear() {
    apu_pending_cycles = 0;
    apu_share_remainder = 0;
    bridge_write_count = 0;
    poll_read_count = 0;
    poll_byte_reads = 0;
    poll_change_count = 0;
    insn_bus_master = 0;
    insn_bus_accesses = 0;
    insn_accounting = 0;
    memset(poll_cache, 0, sizeof poll_cache);
}

// In a system bank only the listed offsets poll; in any other bank every address polls, but only
// on an S-DD1 cart.
int poll_address(uint32_t address24) {
    uint8_t bank = uint8_t(address24 >> 16);
    uint16_t offset = uint16_t(address24);
    if (bridge_system_bank(bank)) {
        return offset <= 0x1FFF || (offset >= 0x2134 && offset <= 0x217F) || (offset >= 0x3000 && offset <= 0x32FF) ||
               offset == 0x4016 || offset == 0x4017 || offset == 0x4212;
    }
    return snes_sys != nullptr && snes_sys->cart != nullptr && snes_sys->cart->type == cart_type_sdd1;
}

// The APU port window, $2140-$217F of a system bank, lies inside the poll ranges of poll_address.
static bool apu_port_address(uint32_t address24) {
    uint16_t offset = uint16_t(address24);
    return bridge_system_bank(uint8_t(address24 >> 16)) && offset >= 0x2140 && offset <= 0x217F;
}

// A word access the bus can take in one go: consecutive, inside the I/O
// window of a system bank.
static bool word_pair_ok(uint32_t low, uint32_t high) {
    // Capping the offset at $5FFE keeps the high byte inside the window and the bank; $00:FFFF
    // paired with $01:0000 fails the test.
    uint16_t offset = uint16_t(low);
    return high == ((low + 1) & 0xFFFFFF) && offset >= 0x2000 && offset <= 0x5FFE &&
           bridge_system_bank(uint8_t(low >> 16));
}

// Does nothing unless insn_accounting is nonzero.
static void charge_access(uint32_t address24) {
    if (!insn_accounting) return;
    insn_bus_accesses += 1;
    insn_bus_master += snes_access_cycles(address24);
}

static void poll_cache_note(uint32_t address24, uint8_t value) {
    // Mixes all three address bytes into the slot index.
    poll_cache_entry& e = poll_cache[((address24 >> 8) ^ (address24 >> 16) ^ address24) % poll_cache_size];
    // Records a change and overwrites the slot whenever the slot does not hold exactly this
    // address and value, so the first read of any address counts as a change.
    if (!e.valid || e.address != address24 || e.value != value) {
        poll_change_count += 1;
        e.address = address24;
        e.value = value;
        e.valid = 1;
    }
}

// Turns the pending master cycles into APU time under the host audio lock; with the no-APU switch
// set they are simply dropped.
void interp_apu_catch_up(snes_cpu_context* ctx) {
    if (interp_switches().no_apu) {
        apu_pending_cycles = 0;
        return;
    }
    if (apu_pending_cycles == 0) return;
    host_audio_lock();
    if (snes_sys != nullptr) {
        bool sa1_cart = snes_sys->cart != nullptr && snes_sys->cart->type == cart_type_sa1;
        bool mapped = snes_sys->apu != nullptr && snes_sys->apu->map_valid;
        // Inside a frame a clock mapping lets the port syncs and the frame
        // target run the APU up to the CPU's time; paying the share as debt
        // too would run it ahead. Without a mapping (no port written yet) the
        // debt is all that moves it, SA-1 carts included.
        const bool sa1_frame_counter = sa1_cart && !apu_guest_clock_enabled();
        // On this path the pending cycles are discarded without adding debt; only the catch-up
        // clock moves to the CPU's time.
        if (apu_frame_active() && (mapped || sa1_frame_counter)) {
            apu_catch_up_clock = ctx->master_clock;
        } else {
            // With the 17,088/357,368 share, 100 pending cycles and no remainder give 1,708,800;
            // that adds 4 cycles of debt and carries 279,328 to the next hand-over.
            const uint64_t scaled = apu_pending_cycles * apu_cycles_per_frame + apu_share_remainder;
            snes_sys->apu_debt += double(scaled / apu_master_cycles_per_frame);
            apu_share_remainder = scaled % apu_master_cycles_per_frame;
            apu_catch_up_clock = ctx->master_clock;
            snes_catch_up_apu(snes_sys);
        }
        // The CPU-side port sync runs after either path, still under the lock.
        apu_sync_cpu_port();
    }
    host_audio_unlock();
    // Cleared even when no system exists, so the cycles never pile up.
    apu_pending_cycles = 0;
}

uint64_t interp_apu_share_remainder() { return apu_share_remainder; }

// False only in a frame with the guest clock off on an SA-1 cart.
bool interp_apu_share_counted() {
    const bool sa1_cart = snes_sys != nullptr && snes_sys->cart != nullptr && snes_sys->cart->type == cart_type_sa1;
    return !(!apu_guest_clock_enabled() && apu_frame_active() && sa1_cart);
}

void interp_apu_credit(snes_cpu_context* ctx, uint64_t master_cycles) {
    if (!interp_apu_share_counted()) return;
    // Inside a frame a clock mapping lets the frame target and the port
    // syncs run the APU up to the CPU's time; the credit is for the time no
    // mapping covers, where nothing else would run it.
    if (apu_frame_active() && snes_sys != nullptr && snes_sys->apu != nullptr && snes_sys->apu->map_valid) return;
    // Hands the cycles over in batches of at most 65,536; with a threshold of 1024, 150,000 cycles
    // catch up three times, after 65,536, after 65,536, then after 18,928.
    while (master_cycles > 0) {
        const uint64_t batch = master_cycles < apu_credit_batch ? master_cycles : apu_credit_batch;
        apu_pending_cycles += batch;
        master_cycles -= batch;
        // A threshold of 0 catches up after every batch, and a threshold above 65,536 is never the
        // limit that triggers a catch-up.
        if (apu_pending_cycles >= apu_credit_batch || apu_pending_cycles >= apu_flush_threshold())
            interp_apu_catch_up(ctx);
    }
}

uint8_t bridge_read8(void* user, uint32_t address) {
    snes_cpu_context* ctx = static_cast<snes_cpu_context*>(user);
    address &= 0xFFFFFF;
    // Charged before the read, so the access counts even when the read has side effects.
    charge_access(address);
    bool poll = poll_address(address);
    if (poll) {
        poll_read_count += 1;
        poll_byte_reads += 1;
    }
    // Before a port read the APU is caught up, so the value read reflects the APU at the CPU's
    // time.
    if (apu_port_address(address)) interp_apu_catch_up(ctx);
    uint8_t value = snes_read8(ctx, uint8_t(address >> 16), uint16_t(address));
    // The value is noted after the read so the cache holds what the CPU saw.
    if (poll) poll_cache_note(address, value);
    return value;
}

bool bridge_read16(void* user, uint32_t low, uint32_t high, uint16_t* out) {
    snes_cpu_context* ctx = static_cast<snes_cpu_context*>(user);
    low &= 0xFFFFFF;
    high &= 0xFFFFFF;
    // Returns false before anything is charged or counted, so a refused pair leaves no trace in
    // the counters.
    if (!word_pair_ok(low, high)) return false;
    charge_access(low);
    charge_access(high);
    bool poll_low = poll_address(low);
    bool poll_high = poll_address(high);
    if (poll_low || poll_high) poll_read_count += 1;
    if (apu_port_address(low) || apu_port_address(high)) interp_apu_catch_up(ctx);
    uint16_t value = snes_read16(ctx, uint8_t(low >> 16), uint16_t(low));
    if (poll_low) poll_cache_note(low, uint8_t(value));
    if (poll_high) poll_cache_note(high, uint8_t(value >> 8));
    // Prints at most 256 changes of the word at $2140; the static copy of the last value holds
    // across calls.
    if (interp_switches().apu_port_diag && uint16_t(low) == 0x2140) {
        static uint16_t last = 0;
        static int printed = 0;
        if (value != last && printed < 256) {
            printed += 1;
            fprintf(stderr, "[apu_port] read $2140=%04X pc-master=%llu pending=%llu\n", value,
                    (unsigned long long)ctx->master_clock, (unsigned long long)apu_pending_cycles);
        }
        last = value;
    }
    *out = value;
    return true;
}

// Syncs the CPU side of the ports under the host audio lock.
static void apu_port_sync() {
    host_audio_lock();
    apu_sync_cpu_port();
    host_audio_unlock();
}

void bridge_write8(void* user, uint32_t address, uint8_t value) {
    snes_cpu_context* ctx = static_cast<snes_cpu_context*>(user);
    address &= 0xFFFFFF;
    const interp_bridge_switches& sw = interp_switches();
    charge_access(address);
    bridge_write_count += 1;
    uint8_t bank = uint8_t(address >> 16);
    uint16_t offset = uint16_t(address);
    // The register range is printed before and after the write, so a write that hangs or crashes
    // shows only its first line.
    bool reg = sw.regwrite_diag && bridge_system_bank(bank) && offset >= 0x2100 && offset <= 0x43FF;
    if (reg) fprintf(stderr, "[regwrite] -> $%04X = %02X\n", offset, value);
    // Before a port write the APU catches up, so it runs up to the write's time under the old
    // value and then sees the new value through the sync.
    if (!apu_port_address(address)) {
        snes_write8(ctx, bank, offset, value);
    } else {
        static uint32_t printed = 0;
        if (sw.apu_port_diag && printed < 131072) {
            printed += 1;
            fprintf(stderr, "[apu_port] write $%04X=%02X master=%llu\n", offset, value,
                    (unsigned long long)ctx->master_clock);
        }
        interp_apu_catch_up(ctx);
        snes_write8(ctx, bank, offset, value);
        apu_port_sync();
    }
    if (reg) fprintf(stderr, "[regwrite]    $%04X done\n", offset);
}

bool bridge_write16(void* user, uint32_t low, uint32_t high, uint16_t value, uint8_t high_first) {
    snes_cpu_context* ctx = static_cast<snes_cpu_context*>(user);
    low &= 0xFFFFFF;
    high &= 0xFFFFFF;
    // Refuses a high-byte-first order and any pair that word_pair_ok rejects, so only a
    // low-then-high write inside the window goes through as a word.
    if (high_first || !word_pair_ok(low, high)) return false;
    charge_access(low);
    charge_access(high);
    // One write call counts once, even though it writes two bytes.
    bridge_write_count += 1;
    uint8_t bank = uint8_t(low >> 16);
    uint16_t offset = uint16_t(low);
    // A word write with neither byte in the port window skips the APU hand-over altogether.
    if (!apu_port_address(low) && !apu_port_address(high)) {
        snes_write16(ctx, bank, offset, value);
        return true;
    }
    static uint32_t printed = 0;
    if (interp_switches().apu_port_diag && printed < 131072) {
        printed += 1;
        fprintf(stderr, "[apu_port] writew $%04X=%04X master=%llu\n", offset, value,
                (unsigned long long)ctx->master_clock);
    }
    // Same order as bridge_write8: catch up, write, then sync.
    interp_apu_catch_up(ctx);
    snes_write16(ctx, bank, offset, value);
    apu_port_sync();
    return true;
}
