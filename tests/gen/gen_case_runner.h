// Short listings (one instruction, or a push and its pull) run as a body on
// the real helpers and interpreted, from one snapshot, over random states.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/gen/gen_kit.h"
#include "tests/gen/gen_lowering_kit.h"

struct kit_step {
    const asm_form* form;
    uint32_t operand;
};

struct kit_case {
    std::vector<kit_step> steps;
    int m = 1;
    int x = 1;
    uint16_t address = 0;  // the same in bank $00 (slow ROM) and bank $80 (fast)
};

inline bool kit_imm16(const kit_step& s, int m, int x) {
    if (s.form->mode != am::imm) return false;
    const char w = kit_operand_width(s.form->mnemonic);
    return (w == 'm' && m == 0) || (w == 'x' && x == 0);
}

inline uint32_t kit_step_length(const kit_step& s, int m, int x) {
    return 1 + asm_operand_size(s.form->mode, kit_imm16(s, m, x));
}

// Ways to break a helper on purpose, to show the runner notices.
enum class kit_fault { none, extra_cycle, dropped_write };

struct kit_body_setup {
    const kit_case* c = nullptr;
    uint8_t bank = 0;
    kit_fault fault = kit_fault::none;
};
inline kit_body_setup kit_current;

// The body the generator would emit for the case.
inline int32_t kit_case_body(snes_cpu_context* ctx) {
    const kit_case& c = *kit_current.c;
    GEN_ENTER("kit_case_body", c.address);
    uint16_t at = c.address;
    int m = c.m;
    int x = c.x;
    for (const kit_step& s : c.steps) {
        const uint32_t site = uint32_t(kit_current.bank) << 16 | at;
        const uint32_t length = kit_step_length(s, m, x);
        GEN_STEP(site, uint32_t(sa1_rom_offset(site)), length, kit_cycles(s.form->mnemonic, s.form->mode, m, x));
        const bool drop = kit_current.fault == kit_fault::dropped_write && kit_is_store(s.form->mnemonic);
        if (!drop) kit_lower(ctx, s.form->mnemonic, s.form->mode, s.operand, m, x);
        if (kit_current.fault == kit_fault::extra_cycle) gen_charge_more(ctx, 1);
        if (kit_is(s.form->mnemonic, "REP")) {
            if (s.operand & 0x20) m = 0;
            if (s.operand & 0x10) x = 0;
        } else if (kit_is(s.form->mnemonic, "SEP")) {
            if (s.operand & 0x20) m = 1;
            if (s.operand & 0x10) x = 1;
        }
        at = uint16_t(at + length);
    }
    const uint32_t rts = uint32_t(kit_current.bank) << 16 | at;
    GEN_STEP(rts, uint32_t(sa1_rom_offset(rts)), 1, 6);
    GEN_RTS(rts);
}

inline std::vector<uint8_t> kit_case_bytes(const kit_case& c) {
    asm_listing l(c.address);
    for (const kit_step& s : c.steps)
        l.line(s.form->mnemonic, s.form->mode, s.operand, kit_imm16(s, c.m, c.x));
    l.line("RTS");
    return l.bytes;
}

inline std::string kit_case_name(const kit_case& c) {
    std::string name;
    for (const kit_step& s : c.steps) {
        char part[48];
        snprintf(part, sizeof part, "%s%s mode%d $%X; ", name.empty() ? "" : "", s.form->mnemonic,
                 int(s.form->mode), s.operand);
        name += part;
    }
    char widths[24];
    snprintf(widths, sizeof widths, "m%dx%d", c.m, c.x);
    return name + widths;
}

// Random state for a case: registers within the widths, direct page, stack
// and indirect pointers kept in work RAM so no I/O register is touched.
struct kit_state_choice {
    bool d_low_nonzero = false;
    bool fast = false;
    bool emulation = false;
    int s_fixed = -1;  // a chosen S before the return push, or -1
};

inline void kit_set_random_state(std::mt19937& rng, const kit_case& c, const kit_state_choice& choice) {
    snes_cpu_context* ctx = &main_cpu_context;
    auto r16 = [&] { return uint16_t(rng()); };
    ctx->flag_e = choice.emulation;
    ctx->flag_m = choice.emulation ? 1 : uint8_t(c.m);
    ctx->flag_x = choice.emulation ? 1 : uint8_t(c.x);
    ctx->A = r16();
    ctx->X = uint16_t(rng() % 0x1000);
    ctx->Y = uint16_t(rng() % 0x1000);
    if (ctx->flag_x) {
        ctx->X &= 0xFF;
        ctx->Y &= 0xFF;
    }
    ctx->D = uint16_t((rng() % 0x0F) << 8);
    if (choice.d_low_nonzero) ctx->D |= uint16_t(1 + rng() % 0xFF);
    ctx->DB = uint8_t(0x7E + (rng() & 1));
    ctx->flag_n = rng() & 1;
    ctx->flag_v = rng() & 1;
    ctx->flag_z = rng() & 1;
    ctx->flag_c = rng() & 1;
    ctx->flag_d = rng() & 1;
    ctx->flag_i = 1;  // no interrupt may start inside the run
    cpu_pack_p(ctx);
    // In emulation mode the return address itself must not wrap in page 1.
    uint16_t s = choice.emulation ? uint16_t(0x0102 + rng() % 0xFE) : uint16_t(0x1000 + rng() % 0x0E00);
    if (choice.s_fixed >= 0) s = uint16_t(choice.s_fixed);
    ctx->S = s;
    ctx->PB = choice.fast ? 0x80 : 0x00;
    memsel_fast_rom = choice.fast ? 1 : 0;
    for (const kit_step& st : c.steps) {
        const am mode = st.form->mode;
        // XCE into emulation mode would move the stack under the return address.
        if (kit_is(st.form->mnemonic, "XCE")) ctx->flag_c = 0;
        if (mode == am::dp_ind_long || mode == am::dp_ind_long_y || mode == am::dp_ind_y) {
            const uint16_t at = uint16_t(ctx->D + (st.operand & 0xFF));
            const uint16_t pointer = r16();
            wram[at] = uint8_t(pointer);
            wram[uint16_t(at + 1)] = uint8_t(pointer >> 8);
            wram[uint16_t(at + 2)] = uint8_t(0x7E + (rng() & 1));
        }
    }
    kit_push_jsr_return(0x8FFD);
}

struct kit_case_outcome {
    bool ran = false;
    std::string difference;
};

// One case from the current state: interpreted, then as a body, compared.
inline kit_case_outcome kit_run_case(const kit_case& c, bool fast, kit_fault fault = kit_fault::none) {
    kit_case_outcome out;
    const uint32_t address = uint32_t(fast ? 0x80 : 0x00) << 16 | c.address;
    const kit_snapshot start = kit_take();
    const kit_end_state interp = kit_run_interpreted(address);
    kit_restore(start);
    kit_current.c = &c;
    kit_current.bank = fast ? 0x80 : 0x00;
    kit_current.fault = fault;
    const kit_end_state body = kit_run_body(kit_case_body, address);
    kit_current.fault = kit_fault::none;
    out.ran = true;
    out.difference = kit_compare(body, interp);
    if (interp.result != interp_result_done) out.difference += "interpreter run did not finish; ";
    if (body.result != 0) out.difference += "body result " + std::to_string(body.result) + "; ";
    if (recomp_stack.depth != 0) out.difference += "depth not balanced; ";
    return out;
}

// Work RAM filled with noise, the same for every run of a process.
inline void kit_fill_wram(uint32_t seed) {
    std::mt19937 rng(seed);
    for (uint32_t i = 0; i < snes_wram_size; i++) wram[i] = uint8_t(rng());
}

// Yield sweep: the case's body yields at each deadline test in turn (frame
// entry, every instruction, the return) and the interpreter finishes; each
// split run must end as the straight interpreted run. Returns the first
// difference, or "".
inline std::string kit_yield_sweep(const kit_case& c, bool fast) {
    const uint32_t address = uint32_t(fast ? 0x80 : 0x00) << 16 | c.address;
    const kit_snapshot start = kit_take();
    const kit_end_state straight = kit_run_interpreted(address);
    kit_current.c = &c;
    kit_current.bank = fast ? 0x80 : 0x00;
    const uint32_t tests = uint32_t(c.steps.size()) + 2;
    uint16_t at = c.address;
    int m = c.m;
    int x = c.x;
    for (uint32_t k = 0; k < tests; k++) {
        kit_restore(start);
        const kit_end_state split = kit_run_with_yield(kit_case_body, address, k);
        std::string d = kit_compare(split, straight);
        // Entry and the first instruction resume at the entry address.
        const uint32_t expected = (address & 0xFF0000) | (k == 0 ? c.address : at);
        if (split.resume != expected) d += "resume address; ";
        if (split.result != interp_result_done) d += "run did not finish; ";
        if (recomp_stack.depth != 0) d += "depth not balanced; ";
        if (!d.empty()) return "yield at test " + std::to_string(k) + ": " + d;
        if (k >= 1 && k <= c.steps.size()) at = uint16_t(at + kit_step_length(c.steps[k - 1], m, x));
    }
    kit_restore(start);
    return "";
}
