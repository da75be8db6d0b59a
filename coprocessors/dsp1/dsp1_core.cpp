// DSP-1 instruction execution and the run loop that follows the master clock.
#include <cstdio>

#include "coprocessors/dsp1/dsp1_internal.h"

namespace {

// Together these convert master clock to DSP cycles: every 21,477,272 master cycles yield
// 7,600,000 DSP cycles.
constexpr uint64_t dsp1_cycles_per_unit = 7600000;
constexpr uint64_t master_cycles_per_unit = 21477272;

// Source 8 reads DR and raises RQM as a side effect, while source 9 reads DR without it. Source 6
// reads data ROM at RP, and any source above 14 reads data RAM at DP.
uint16_t dsp1_read_source(dsp1* chip, uint32_t source) {
    switch (source) {
    case 0: return chip->trb;
    case 1: return chip->a;
    case 2: return chip->b;
    case 3: return chip->tr;
    case 4: return chip->dp;
    case 5: return chip->rp;
    case 6: return chip->data_rom[chip->rp & 0x3FF];
    // Gives 0x8000 when accumulator A's S1 is 0 and 0x7FFF when it is 1.
    case 7: return uint16_t(0x8000 - chip->flags[0].s1);
    case 8: chip->rqm = 1; return chip->dr;
    case 9: return chip->dr;
    case 10: return dsp1_status_word(chip);
    case 11:
    case 12: return chip->si;
    case 13: return chip->k;
    case 14: return chip->l;
    default: return chip->data_ram[chip->dp & 0xFF];
    }
}

// Computes the ALU function on the selected accumulator and sets its flags.
void dsp1_alu(dsp1* chip, uint32_t function, uint32_t p_select, uint32_t acc, uint16_t bus) {
    // The carry used by functions 6, 7 and 12 comes from the other accumulator's C flag, not from
    // this accumulator's.
    uint16_t& q = acc != 0 ? chip->b : chip->a;
    dsp1_alu_flags& f = chip->flags[acc];
    uint32_t carry_in = chip->flags[acc ^ 1].c;
    uint32_t p;
    switch (p_select) {
    case 0: p = chip->data_ram[chip->dp & 0xFF]; break;
    case 1: p = bus; break;
    case 2: p = chip->m; break;
    default: p = chip->n; break;
    }
    uint32_t qv = q;
    uint32_t r = 0;
    switch (function) {
    case 1: r = qv | p; break;
    case 2: r = qv & p; break;
    case 3: r = qv ^ p; break;
    case 4: r = qv - p; break;
    case 5: r = qv + p; break;
    case 6: r = qv - p - carry_in; break;
    case 7: r = qv + p + carry_in; break;
    // Increment and decrement set P to 1, so the overflow and carry tests below treat them as an
    // add or subtract of 1.
    case 8: p = 1; r = qv - 1; break;
    case 9: p = 1; r = qv + 1; break;
    case 10: r = ~qv; break;
    // Arithmetic right shift that keeps the sign bit; C below takes the bit shifted out.
    case 11: r = (qv >> 1) | (qv & 0x8000); break;
    case 12: r = (qv << 1) | carry_in; break;
    // Shifts left by 2 or 4 and fills the vacated low bits with ones: 0x0001 becomes 0x0007 or
    // 0x001F.
    case 13: r = (qv << 2) | 3; break;
    case 14: r = (qv << 4) | 15; break;
    // Function 15, the default, swaps the two bytes.
    default: r = (qv >> 8) | (qv << 8); break;
    }
    r &= 0xFFFF;
    uint8_t old_ov1 = f.ov1;
    f.z = r == 0;
    f.s0 = (r >> 15) & 1;
    // S1 follows S0 only while OV1 was clear before this operation, so after an overflow S1 keeps
    // the earlier sign.
    if (old_ov1 == 0) f.s1 = f.s0;
    switch (function) {
    case 11:
        f.c = qv & 1;
        f.ov0 = f.ov1 = 0;
        break;
    case 12:
        f.c = (qv >> 15) & 1;
        f.ov0 = f.ov1 = 0;
        break;
    // Worked add: A=0x7FFF plus P=1 gives 0x8000. The overflow term has bit 15 set, so OV0=1. C is
    // bit 15 of 0x7FFF^1^0x8000 (which is 1) xor OV0, giving 0. OV1 becomes 1 because it was clear
    // before.
    case 4: case 5: case 6: case 7: case 8: case 9: {
        bool adds = function == 5 || function == 7 || function == 9;
        uint32_t overflow = adds ? (~(qv ^ p) & (qv ^ r)) : ((qv ^ p) & (qv ^ r));
        f.ov0 = (overflow >> 15) & 1;
        f.c = (((qv ^ p ^ r) >> 15) & 1) ^ f.ov0;
        // OV1 changes only when OV0 is set. A first overflow sets it to 1; with OV1 already set,
        // it becomes 1 when S0 equals S1 and 0 otherwise.
        if (f.ov0 != 0) f.ov1 = old_ov1 == 0 ? 1 : (f.s0 == f.s1 ? 1 : 0);
        break;
    }
    default:
        // Logic, not, and the byte swap and ones-filling shifts clear C, OV0 and OV1.
        f.c = f.ov0 = f.ov1 = 0;
        break;
    }
    q = uint16_t(r);
}

// Destination 0 discards the value. Destinations 11 and 12 load K and L as a pair, taking the
// partner from data ROM at RP or from data RAM at DP | 0x40. DP keeps 8 bits and RP 10, and
// destination 6 raises RQM.
void dsp1_lle_load(dsp1* chip, uint32_t destination, uint16_t value) {
    switch (destination) {
    case 0: break;
    case 1: chip->a = value; break;
    case 2: chip->b = value; break;
    case 3: chip->tr = value; break;
    case 4: chip->dp = value & 0xFF; break;
    case 5: chip->rp = value & 0x3FF; break;
    case 6: chip->dr = value; chip->rqm = 1; break;
    case 7:  // RQM and DRS are the port handshake's own; the firmware cannot set them
        chip->usf1 = (value >> 14) & 1;
        chip->usf0 = (value >> 13) & 1;
        chip->dma = (value >> 11) & 1;
        chip->drc = (value >> 10) & 1;
        chip->soc = (value >> 9) & 1;
        chip->sic = (value >> 8) & 1;
        chip->ei = (value >> 7) & 1;
        chip->p1 = (value >> 1) & 1;
        chip->p0 = value & 1;
        break;
    case 8:
    case 9: chip->so = value; break;
    case 10: chip->k = value; break;
    case 11: chip->k = value; chip->l = chip->data_rom[chip->rp & 0x3FF]; break;
    case 12: chip->l = value; chip->k = chip->data_ram[(chip->dp | 0x40) & 0xFF]; break;
    case 13: chip->l = value; break;
    case 14: chip->trb = value; break;
    default: chip->data_ram[chip->dp & 0xFF] = value; break;
    }
}

// Field layout of the 24-bit word: bits 20-21 P select, 16-19 ALU function, 15 accumulator, 13-14
// DP low-nibble step, 9-12 DP high-nibble xor, 8 RP decrement, 4-7 source, 0-3 destination.
void dsp1_lle_op(dsp1* chip, uint32_t word) {
    uint32_t p_select = (word >> 20) & 3;
    uint32_t function = (word >> 16) & 15;
    uint32_t acc = (word >> 15) & 1;
    uint32_t dp_low = (word >> 13) & 3;
    uint32_t dp_high = (word >> 9) & 15;
    uint32_t rp_dec = (word >> 8) & 1;
    uint32_t source = (word >> 4) & 15;
    uint32_t destination = word & 15;

    // The source is read first, the ALU runs next and the load comes last. The ALU therefore sees
    // the accumulator before the load, and a load into that same accumulator replaces the ALU
    // result.
    uint16_t bus = dsp1_read_source(chip, source);
    if (function != 0) dsp1_alu(chip, function, p_select, acc, bus);
    dsp1_lle_load(chip, destination, bus);
    // The DP and RP steps are skipped when the instruction loaded that register, so the loaded
    // value stands. For example, with DP=0x3F, low step 1 and high 2, the low nibble wraps to 0
    // and 0x30 xor 0x20 gives DP=0x10.
    if (destination != 4) {
        uint32_t low = chip->dp & 15;
        if (dp_low == 1) low = (low + 1) & 15;
        if (dp_low == 2) low = (low - 1) & 15;
        if (dp_low == 3) low = 0;
        chip->dp = uint16_t(((chip->dp & 0xF0) | low) ^ (dp_high << 4)) & 0xFF;
    }
    if (destination != 5 && rp_dec != 0) chip->rp = (chip->rp - 1) & 0x3FF;
}

// Codes that are not listed, including the odd ones from 0x081 to 0x0AF, never branch.
bool dsp1_condition(const dsp1* chip, uint32_t code) {
    const dsp1_alu_flags& fa = chip->flags[0];
    const dsp1_alu_flags& fb = chip->flags[1];
    uint32_t dp_low = chip->dp & 15;
    switch (code) {
    case 0x080: return fa.c == 0;
    case 0x082: return fa.c == 1;
    case 0x084: return fb.c == 0;
    case 0x086: return fb.c == 1;
    case 0x088: return fa.z == 0;
    case 0x08A: return fa.z == 1;
    case 0x08C: return fb.z == 0;
    case 0x08E: return fb.z == 1;
    case 0x090: return fa.ov0 == 0;
    case 0x092: return fa.ov0 == 1;
    case 0x094: return fb.ov0 == 0;
    case 0x096: return fb.ov0 == 1;
    case 0x098: return fa.ov1 == 0;
    case 0x09A: return fa.ov1 == 1;
    case 0x09C: return fb.ov1 == 0;
    case 0x09E: return fb.ov1 == 1;
    case 0x0A0: return fa.s0 == 0;
    case 0x0A2: return fa.s0 == 1;
    case 0x0A4: return fb.s0 == 0;
    case 0x0A6: return fb.s0 == 1;
    case 0x0A8: return fa.s1 == 0;
    case 0x0AA: return fa.s1 == 1;
    case 0x0AC: return fb.s1 == 0;
    case 0x0AE: return fb.s1 == 1;
    case 0x0B0: return dp_low == 0;
    case 0x0B1: return dp_low != 0;
    case 0x0B2: return dp_low == 15;
    case 0x0B3: return dp_low != 15;
    case 0x0B4: return chip->si_ack == 0;
    case 0x0B6: return chip->si_ack == 1;
    case 0x0B8: return chip->so_ack == 0;
    case 0x0BA: return chip->so_ack == 1;
    case 0x0BC: return chip->rqm == 0;
    case 0x0BE: return chip->rqm == 1;
    case 0x100:
    case 0x101: return true;
    default: return false;
    }
}

// The 9-bit code sits in bits 13-21 and the 11-bit target in bits 2-12. Code 0 jumps to SO. Codes
// 0x140 and 0x141 call, pushing the already advanced PC onto the 16-entry stack, whose pointer
// wraps.
void dsp1_lle_jump(dsp1* chip, uint32_t word) {
    uint32_t code = (word >> 13) & 0x1FF;
    uint16_t target = (word >> 2) & 0x7FF;
    if (code == 0x000) {
        chip->pc = chip->so & 0x7FF;
    } else if (code == 0x140 || code == 0x141) {
        chip->stack[chip->sp & 15] = chip->pc;
        chip->sp = (chip->sp + 1) & 15;
        chip->pc = target;
    } else if (dsp1_condition(chip, code)) {
        chip->pc = target;
    }
}

}  // namespace

uint16_t dsp1_status_word(const dsp1* chip) {
    // DRS appears in bit 12 only while DRC is 0.
    uint32_t drs = chip->drc == 0 ? chip->drs : 0;
    return uint16_t(chip->rqm << 15 | chip->usf1 << 14 | chip->usf0 << 13 | drs << 12 | chip->dma << 11 |
                    chip->drc << 10 | chip->soc << 9 | chip->sic << 8 | chip->ei << 7 | chip->p1 << 1 | chip->p0);
}

void dsp1_execute(dsp1* chip, uint32_t word) {
    // Bits 22-23 pick the form: 0 is an ALU op, 1 an ALU op followed by a return, 2 a jump or
    // call, and 3 an immediate load of bits 6-21 into the destination in bits 0-3.
    switch ((word >> 22) & 3) {
    case 0:
        dsp1_lle_op(chip, word);
        break;
    case 1:
        dsp1_lle_op(chip, word);
        // The return pops the stack into PC only after the op has run.
        chip->sp = (chip->sp - 1) & 15;
        chip->pc = chip->stack[chip->sp] & 0x7FF;
        break;
    case 2:
        dsp1_lle_jump(chip, word);
        break;
    default:
        dsp1_lle_load(chip, word & 15, uint16_t(word >> 6));
        break;
    }
    // The product is recomputed after every instruction from signed K and L. For example,
    // K=L=0x4000 gives product 0x10000000, so M=0x2000 and N=0x0000.
    int32_t product = int32_t(int16_t(chip->k)) * int32_t(int16_t(chip->l));
    chip->m = uint16_t(product >> 15);
    chip->n = uint16_t(uint32_t(product) << 1);
}

void dsp1_run(dsp1* chip, uint64_t target) {
    // running blocks re-entry, so a nested call made during a run returns at once.
    if (chip == nullptr || chip->running != 0) return;
    if (target <= chip->last_clock) {
        chip->last_clock = target;  // time that goes backwards runs nothing
        return;
    }
    // Fractions of a DSP cycle carry forward. For example, 3 master cycles give 3×7,600,000 =
    // 22,800,000, which adds 1 DSP cycle and leaves a remainder of 1,322,728 for the next call.
    uint64_t x = (target - chip->last_clock) * dsp1_cycles_per_unit + chip->clock_remainder;
    chip->cycle_budget += int64_t(x / master_cycles_per_unit);
    chip->clock_remainder = uint32_t(x % master_cycles_per_unit);
    chip->last_clock = target;
    if (chip->cycle_budget <= 0) return;

    static uint32_t guard_reports = 0;  // one report per process
    chip->running = 1;
    // Allows 4,096 passes beyond the budget; each pass executes one word and costs one cycle.
    int64_t passes = chip->cycle_budget + 4096;
    while (chip->cycle_budget > 0 && passes > 0) {
        --passes;
        if (chip->firmware_loaded == 0) {
            // The missing-firmware message is printed once per chip through missing_reports. The
            // budget is dropped on every call, so time without firmware is never owed.
            if (chip->missing_reports++ == 0)
                std::fprintf(stderr,
                             "[dsp1] firmware missing; DSP-1 will not execute. Set OSTREL_DSP1_ROM or place "
                             "dsp1b.rom/dsp1.rom nearby.\n");
            chip->cycle_budget = 0;
            break;
        }
        uint32_t word = chip->program_rom[chip->pc & 0x7FF];
        chip->pc = (chip->pc + 1) & 0x7FF;
        uint8_t rqm_before = chip->rqm;
        dsp1_execute(chip, word);
        chip->executed_cycles++;
        // The trace sees the request only on the instruction in which RQM rose from 0 to 1.
        if (rqm_before == 0 && chip->rqm == 1) dsp1_trace_request(chip);
        chip->cycle_budget--;
    }
    // Any budget left after the pass limit is reported once per process and then dropped, so a
    // later call does not inherit it.
    if (chip->cycle_budget > 0) {
        if (guard_reports++ == 0) std::fprintf(stderr, "[dsp1] sync guard tripped; DSP is not converging\n");
        chip->cycle_budget = 0;
    }
    chip->running = 0;
}
