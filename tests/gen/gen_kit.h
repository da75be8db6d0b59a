// Test kit for generated code: one machine with a synthetic SA-1 image, a
// snapshot of everything a body or the interpreter changes, and the
// differential runner that plays one entry as a body and interpreted from
// the same snapshot and compares the end states.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/bus/bus.h"
#include "runtime/cart/cart.h"
#include "runtime/cart/cart_load.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/hash.h"
#include "tests/support/sha256_hex.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/recomp/program_module.h"
#include "runtime/recomp/ram_guard.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"
#include "tests/support/test_machine.h"
#include "src/gen/compiled_entry_table.h"
#include "src/gen/game_program.h"
#include "src/gen/gen_frame.h"
#include "tests/support/asm65816.h"
#include "tests/support/bus_trace.h"
#include "tests/support/sa1_test_image.h"
#include "tests/gen/kit_io_writes.h"
#include "tests/gen/kit_picture.h"
#include "tests/gen/kit_ram_copy.h"

// ---------------------------------------------------------------- machine

// Loads the image into the one machine and resets the runtime state a body
// touches. Returns false when the cartridge refuses the image.
inline bool kit_load(const sa1_test_image& image) {
    snes_system* sys = test_machine();
    if (!snes_load(sys, image.bytes.data(), int32_t(image.bytes.size()))) return false;
    snes_system_reset(sys, true);
    snes_cpu_context_init(&main_cpu_context, wram);
    memsel_fast_rom = 0;
    master_clock_refresh_state_set(0, 0);
    frame_counter = 0;
    recomp_watchdog_reset();
    interp_bridge_reset_activation();
    interp_rings_clear();
    interp_run_counters_clear();
    recomp_fault_counts_reset();
    abandon_audit_reset();
    ram_guard_warn_reset();
    kit_picture_forget();
    return true;
}

inline std::string kit_sha256_hex(const std::vector<uint8_t>& bytes) { return sha256_hex(bytes.data(), bytes.size()); }

// The program's own module (its table, not a copy) under the image's digest.
inline program_module& kit_program_module() {
    static program_module module{};
    return module;
}

inline int kit_bind_program_table(const sa1_test_image& image) {
    const std::string hex = kit_sha256_hex(image.bytes);
    kit_program_module() = mossel3_program_module_make(hex.c_str());
    uint8_t digest[32];
    sha256(image.bytes.data(), image.bytes.size(), digest);
    return compiled_entry_bind(&kit_program_module(), digest);
}

// Interpreter floor: stands in for a callee whose body is not written yet,
// so a caller's body links before its callee's. Its frame hands the whole
// routine to the interpreter from the entry, as a jump without a body does.
template <uint32_t address24>
int32_t kit_interp_floor(snes_cpu_context* ctx) {
    GEN_ENTER("interp_floor", uint16_t(address24));
    return gen_jump_no_body(ctx, &f, address24, address24);
}

// ---------------------------------------------------------------- snapshot

// The cartridge's BW-RAM: bodies reach it at $6000-$7FFF of the low banks.
inline uint8_t* kit_bwram() { return test_machine()->cart->sram; }
inline uint32_t kit_bwram_size() { return kit_bwram() != nullptr ? test_machine()->cart->sram_size : 0; }

struct kit_snapshot {
    snes_cpu_context ctx;
    kit_ram_copy wram_bytes;
    kit_ram_copy bwram_bytes;
    uint8_t fast_rom;
    uint64_t refresh_accum, refresh_last;
    std::shared_ptr<kit_picture_start> picture;
};

inline kit_snapshot kit_take() {
    kit_snapshot s;
    s.ctx = main_cpu_context;
    s.wram_bytes.assign(wram, snes_wram_size);
    s.bwram_bytes.assign(kit_bwram(), kit_bwram_size());
    s.fast_rom = memsel_fast_rom;
    master_clock_refresh_state_get(&s.refresh_accum, &s.refresh_last);
    s.picture = kit_picture_take();
    return s;
}

inline void kit_restore(const kit_snapshot& s) {
    main_cpu_context = s.ctx;
    memcpy(wram, s.wram_bytes.data(), snes_wram_size);
    if (s.bwram_bytes.size() == kit_bwram_size() && !s.bwram_bytes.empty())
        memcpy(kit_bwram(), s.bwram_bytes.data(), s.bwram_bytes.size());
    memsel_fast_rom = s.fast_rom;
    master_clock_refresh_state_set(s.refresh_accum, s.refresh_last);
    kit_picture_restore(s.picture);
    recomp_watchdog_reset();
    interp_bridge_reset_activation();
}

// Refresh neutraliser: refresh time is charged by elapsed master cycles,
// which bodies and the interpreter count differently; pinning the
// accumulator before each step keeps the two clocks comparable.
inline void kit_refresh_neutralise() {
    master_clock_refresh_state_set(0, main_cpu_context.master_clock);
}

// ---------------------------------------------------------------- end state

// What a run leaves: registers, flag bytes, memory, cycles, writes (per
// address, and the I/O register writes in order), the picture unit's
// memories, and for a run split by a yield the address it resumed at
// (compared by the tests).
struct kit_end_state {
    snes_cpu_context ctx;
    kit_ram_copy wram_bytes;
    kit_ram_copy bwram_bytes;
    std::vector<bus_trace_entry> writes;
    std::vector<bus_trace_entry> io_writes;
    kit_picture_end picture;
    int32_t result;
    uint32_t resume;
};

inline std::string kit_compare(const kit_end_state& body, const kit_end_state& interp) {
    std::string out;
    char line[160];
    auto reg = [&](const char* name, uint32_t b, uint32_t i) {
        if (b == i) return;
        snprintf(line, sizeof line, "%s body=%X interp=%X; ", name, b, i);
        out += line;
    };
    const snes_cpu_context& b = body.ctx;
    const snes_cpu_context& i = interp.ctx;
    reg("A", b.A, i.A);
    reg("X", b.X, i.X);
    reg("Y", b.Y, i.Y);
    reg("S", b.S, i.S);
    reg("D", b.D, i.D);
    reg("DB", b.DB, i.DB);
    reg("PB", b.PB, i.PB);
    reg("M", b.flag_m, i.flag_m);
    reg("X flag", b.flag_x, i.flag_x);
    reg("E", b.flag_e, i.flag_e);
    reg("N", b.flag_n, i.flag_n);
    reg("V", b.flag_v, i.flag_v);
    reg("Z", b.flag_z, i.flag_z);
    reg("C", b.flag_c, i.flag_c);
    reg("I", b.flag_i, i.flag_i);
    reg("D flag", b.flag_d, i.flag_d);
    reg("cpu_cycles", uint32_t(b.cpu_cycles), uint32_t(i.cpu_cycles));
    // memcmp first: the sweeps compare thousands of end states, and a byte
    // loop over all of work RAM dominated their time.
    if (std::memcmp(body.wram_bytes.data(), interp.wram_bytes.data(), snes_wram_size) != 0) {
        uint32_t a = 0;
        while (body.wram_bytes[a] == interp.wram_bytes[a]) a++;
        snprintf(line, sizeof line, "wram[%05X] body=%02X interp=%02X; ", a, body.wram_bytes[a],
                 interp.wram_bytes[a]);
        out += line;
    }
    if (body.bwram_bytes != interp.bwram_bytes) {
        uint32_t a = 0;
        while (a < body.bwram_bytes.size() && a < interp.bwram_bytes.size() &&
               body.bwram_bytes[a] == interp.bwram_bytes[a])
            a++;
        snprintf(line, sizeof line, "bwram[%05X] differs; ", a);
        out += line;
    }
    if (body.writes != interp.writes) {
        snprintf(line, sizeof line, "write trace differs (%zu vs %zu writes); ", body.writes.size(),
                 interp.writes.size());
        out += line;
    }
    out += kit_io_compare(body.io_writes, interp.io_writes);
    out += kit_picture_compare(body.picture, interp.picture);
    return out;
}

inline kit_end_state kit_end(int32_t result, uint32_t resume) {
    kit_end_state e;
    e.ctx = main_cpu_context;
    e.wram_bytes.assign(wram, snes_wram_size);
    e.bwram_bytes.assign(kit_bwram(), kit_bwram_size());
    e.io_writes = kit_io_writes(bus_trace_entries());
    e.writes = bus_trace_stop();
    e.picture = kit_picture_finish();
    e.result = result;
    e.resume = resume;
    return e;
}

// ---------------------------------------------------------------- entry runs

// As the interpreter leaves things after a JSR at `caller` (same bank).
inline void kit_push_jsr_return(uint16_t caller) {
    const uint16_t ret = uint16_t(caller + 2);
    gen_push8(&main_cpu_context, uint8_t(ret >> 8));
    gen_push8(&main_cpu_context, uint8_t(ret));
}

// The entry at `address` run interpreted to its return, from the current
// state; the resume address is where the return lands.
inline kit_end_state kit_run_interpreted(uint32_t address) {
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    ctx->PB = uint8_t(address >> 16);
    const int32_t r = interp_bridge_enter(ctx, address, ctx->S, nullptr, nullptr, interp_mode_nested, 0);
    return kit_end(r, 0);
}

// The same entry as a body called like the bridge calls it after a JSR.
inline kit_end_state kit_run_body(compiled_body_fn body, uint32_t address) {
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    ctx->PB = uint8_t(address >> 16);
    ctx->host_return_valid = 2;
    const int32_t r = body(ctx);
    return kit_end(r, 0);
}

// The body with a yield forced at its k-th deadline test (0: frame entry),
// called out from a scheduler run as the bridge has it; the interpreter then
// runs the rest from the resume address to the routine's return. `resume`
// is 0 when the body finished without yielding. `interpreter_only` (may be
// null) is called with true before the interpreter finishes and false after,
// for tests whose tables would let the interpreter call bodies again.
inline kit_end_state kit_run_with_yield(compiled_body_fn body, uint32_t address, uint32_t k,
                                        void (*interpreter_only)(bool) = nullptr) {
    snes_cpu_context* ctx = &main_cpu_context;
    kit_refresh_neutralise();
    bus_trace_start();
    const uint16_t entry_s = ctx->S;
    ctx->PB = uint8_t(address >> 16);
    ctx->host_return_valid = 2;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_test(k);
    int32_t r = body(ctx);
    interp_force_yield_clear();
    const bool yielded = yield_pending != 0;
    const uint32_t resume = yielded ? yield_resume_pc : 0;
    interp_bridge_reset_activation();
    if (yielded) {
        ctx->PB = uint8_t(resume >> 16);
        if (interpreter_only != nullptr) interpreter_only(true);
        r = interp_bridge_enter(ctx, resume, entry_s, nullptr, nullptr, interp_mode_nested, 0);
        if (interpreter_only != nullptr) interpreter_only(false);
    }
    return kit_end(r, resume);
}
