// SA-1 lifetime, run loop and H/V timer.
#include "coprocessors/sa1/sa1.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "coprocessors/coprocessor_irq.h"
#include "runtime/hooks/coverage_hooks.h"
#include "runtime/interp/interp_internal.h"  // the process-wide instruction counters

namespace {

void sa1_power_on(sa1* c) {
    std::memset(&c->regs, 0, sizeof c->regs);
    std::memset(c->iram, 0, sizeof c->iram);
    c->clock = 0;
    c->insn_count = 0;
    c->timer_h = 0;
    c->timer_v = 0;
    c->cc2_row = 0;
    c->cc1_active = 0;
    c->wait_cycles = 0;
    c->scpu_bus_addr = 0;
    c->last_bus = 0xFF;
    c->vector_select = 0;
    c->nmi_line = 0;
    c->regs.ccnt_reset = 1;
    for (int i = 0; i < 4; ++i) c->regs.mmc_block[i] = uint8_t(i);
    c->regs.bwpa = 15;
    c->regs.vbd_length = 16;
    interp_cpu_reset(c->cpu);
    interp_cpu_set_report_brk(c->cpu, 0);
    c->last_bus = 0xFF;  // the reset vector fetch passed through the bus
}

// Master cycles of one timer line and the line count, per mode.
inline uint32_t timer_line_length(const sa1* c) { return c->regs.tmc_linear ? 2048 : 1364; }
inline uint32_t timer_line_count(const sa1* c) { return c->regs.tmc_linear ? 512 : 262; }

// sa1_timer_advance for one step: a run that stays inside the line and
// passes no H match only moves the H counter.
inline void timer_step(sa1* c, uint64_t n) {
    const sa1_regs& r = c->regs;
    const uint64_t h = c->timer_h;
    const uint64_t h_target = uint64_t(r.hcnt) * 4;
    if (h + n < timer_line_length(c) && !(r.tmc_h_enable && h_target > h && h_target <= h + n)) {
        c->timer_h = uint32_t(h + n);
        return;
    }
    sa1_timer_advance(c, n);
}

// A loop that comes back to where it started with the same state, having
// written nothing and read nothing with a side effect, runs the same way
// again and again until the S-CPU next catches the SA-1 up: between the two
// nothing else touches its memory or registers. Such a loop (a wait for a
// message, WAI, a branch to itself) is taken in whole turns at once.
//
// The CPU image without the BRK report switch, and the rest a step reads
// that the SA-1 changes without a write.
constexpr size_t loop_cpu_offset = offsetof(interp_cpu, a);
constexpr size_t loop_cpu_bytes = offsetof(interp_cpu, report_brk) - offsetof(interp_cpu, a);
static_assert(loop_cpu_bytes == interp_state_image_size - 1);

struct loop_mark {
    uint32_t at;  // PB:PC of the loop's head
    bool taken;   // the state below was recorded at `at`
    uint8_t cpu[loop_cpu_bytes];
    uint8_t last_bus, nmi_line, timer_irq;
    uint64_t clock, insns, interp_insns, interp_cycles;
};

void loop_mark_take(sa1* c, loop_mark& m, uint32_t at) {
    m.at = at;
    m.taken = true;
    std::memcpy(m.cpu, reinterpret_cast<const uint8_t*>(c->cpu) + loop_cpu_offset, loop_cpu_bytes);
    m.last_bus = c->last_bus;
    m.nmi_line = c->nmi_line;
    m.timer_irq = c->regs.timer_irq;
    m.clock = c->clock;
    m.insns = c->insn_count;
    m.interp_insns = interp_insn_counter;
    m.interp_cycles = interp_cycle_counter;
    c->loop_impure = 0;
}

bool loop_repeats(const sa1* c, const loop_mark& m, uint32_t at) {
    return m.taken && m.at == at && !c->loop_impure && c->last_bus == m.last_bus && c->nmi_line == m.nmi_line &&
           c->regs.timer_irq == m.timer_irq &&
           std::memcmp(m.cpu, reinterpret_cast<const uint8_t*>(c->cpu) + loop_cpu_offset, loop_cpu_bytes) == 0;
}

// Takes as many whole turns as end no later than `target`; a turn of one
// step also the one that starts before `target` and ends past it. The
// timer flag, which the SA-1 can read, must not rise during them.
void loop_skip(sa1* c, const loop_mark& m, uint64_t target) {
    if (c->clock >= target) return;
    const uint64_t period = c->clock - m.clock;
    const uint64_t steps = c->insn_count - m.insns;
    uint64_t turns = (target - c->clock + (steps == 1 ? period - 1 : 0)) / period;
    if (!c->regs.timer_irq) {
        const uint64_t to_flag = sa1_timer_cycles_to_flag(c);
        if (to_flag != UINT64_MAX) turns = std::min(turns, (to_flag - 1) / period);
    }
    if (turns == 0) return;
    c->insn_count += turns * (c->insn_count - m.insns);
    interp_insn_counter += turns * (interp_insn_counter - m.interp_insns);
    interp_cycle_counter += turns * (interp_cycle_counter - m.interp_cycles);
    c->clock += turns * period;
    sa1_timer_advance(c, turns * period);
}

}  // namespace

sa1* sa1_create(const uint8_t* rom, uint32_t rom_size, uint8_t* bwram, uint32_t bwram_size) {
    sa1* c = static_cast<sa1*>(std::calloc(1, sizeof(sa1)));
    if (c == nullptr) return nullptr;
    c->cpu = interp_cpu_create(c, sa1_cpu_read, sa1_cpu_write);
    if (c->cpu == nullptr) {
        std::free(c);
        return nullptr;
    }
    interp_cpu_set_report_brk(c->cpu, 0);
    c->rom = rom;
    c->rom_size = rom_size;
    c->bwram = bwram;
    c->bwram_size = bwram != nullptr ? bwram_size : 0;
    sa1_power_on(c);
    return c;
}

void sa1_free(sa1* c) {
    if (c == nullptr) return;
    interp_cpu_destroy(c->cpu);
    std::free(c);
}

void sa1_reset(sa1* c) {
    if (c != nullptr) sa1_power_on(c);
}

void sa1_sync_clock(sa1* c, uint64_t clock) {
    if (c != nullptr) c->clock = clock;
}

void sa1_set_scpu_bus_addr(sa1* c, uint32_t address) {
    if (c != nullptr) c->scpu_bus_addr = address & 0xFFFFFF;
}

bool sa1_irq_to_scpu_pending(const sa1* c) {
    if (c == nullptr) return false;
    return (c->regs.sie_irq && c->regs.irq_to_scpu) || (c->regs.sie_cc_irq && c->regs.cc_irq_to_scpu);
}

// Advances in runs up to the next line end, checking each run for the one H
// position that can match in it, so long stretches (a held SA-1 over a whole
// frame) cost one pass per line.
void sa1_timer_advance(sa1* c, uint64_t n) {
    const sa1_regs& r = c->regs;
    const uint32_t line_length = timer_line_length(c);
    const uint32_t line_count = timer_line_count(c);
    const uint32_t h_target = uint32_t(r.hcnt) * 4;
    // Whole frames bring the counters back where they were: after the first
    // one has shown every match, the rest need no visit.
    const uint64_t frame = uint64_t(line_length) * line_count;
    if (n > 2 * frame) {
        uint64_t rest = n % frame;
        sa1_timer_advance(c, frame);
        n = rest;
    }
    while (n > 0) {
        uint32_t h = c->timer_h;
        uint64_t step = line_length - h;
        if (step > n) step = n;
        n -= step;
        bool wraps = h + step == line_length;
        uint16_t next_v = c->timer_v;
        if (wraps) next_v = uint16_t((c->timer_v + 1) % line_count);
        // Positions visited: h+1 .. h+step, the last one being 0 of the next
        // line when the run wraps.
        bool match = false;
        if (r.tmc_h_enable) {
            if (h_target == 0) {
                match = wraps && (!r.tmc_v_enable || next_v == r.vcnt);
            } else if (h_target > h && h_target <= h + step && h_target < line_length) {
                match = !r.tmc_v_enable || c->timer_v == r.vcnt;
            }
        } else if (r.tmc_v_enable) {
            match = wraps && next_v == r.vcnt;
        }
        if (match) c->regs.timer_irq = 1;
        c->timer_h = wraps ? 0 : uint32_t(h + step);
        c->timer_v = next_v;
    }
}

uint64_t sa1_timer_cycles_to_flag(const sa1* c) {
    const sa1_regs& r = c->regs;
    const uint64_t line_length = timer_line_length(c);
    const uint64_t line_count = timer_line_count(c);
    const uint64_t h = c->timer_h;
    const uint64_t h_target = uint64_t(r.hcnt) * 4;
    // A position past the line's end (the mode changed under it) never
    // wraps and never matches.
    if (h >= line_length || (r.tmc_h_enable && h_target >= line_length)) return UINT64_MAX;
    const uint64_t to_next_line = line_length - h;
    if (!r.tmc_v_enable) {
        if (!r.tmc_h_enable) return UINT64_MAX;
        if (h_target == 0) return to_next_line;
        return h_target > h ? h_target - h : to_next_line + h_target;
    }
    if (r.vcnt >= line_count) return UINT64_MAX;
    // H position 0 (arrived at by wrapping) when only V is enabled.
    const uint64_t at = r.tmc_h_enable ? h_target : 0;
    if (c->timer_v == r.vcnt && at > h) return at - h;
    const uint64_t next_line = (uint64_t(c->timer_v) + 1) % line_count;
    const uint64_t lines_between = (r.vcnt + line_count - next_line) % line_count;
    return to_next_line + lines_between * line_length + at;
}

void sa1_run(sa1* c, uint64_t target) {
    if (c == nullptr) return;
    interp_cpu* cpu = c->cpu;
    sa1_regs& r = c->regs;
    // The cost-sampling switch follows the host's settings, never a step.
    const coverage_hooks* sampling = coverage_recording();
    // The state the S-CPU left is a turn's start as good as any: a loop
    // standing at its head is known after one turn.
    if (c->clock >= target) return;
    loop_mark mark;
    loop_mark_take(c, mark, uint32_t(cpu->pb) << 16 | cpu->pc);
    while (c->clock < target) {
        if (r.ccnt_reset || r.ccnt_wait) {
            // A held or paused SA-1 only lets time pass: take the whole debt
            // at once, in whole SA-1 cycles.
            uint64_t owed = (target - c->clock + 1) & ~uint64_t(1);
            c->clock += owed;
            sa1_timer_advance(c, owed);
            break;
        }
        uint8_t nmi = r.cie_nmi && r.nmi_from_scpu;
        if (nmi && !c->nmi_line) cpu->nmi_pending = 1;
        c->nmi_line = nmi;
        // The IRQ line is a level: it drops once the handler clears its flag,
        // so the return from the handler does not take it again.
        bool irq = (r.cie_irq && r.irq_from_scpu) || (r.cie_timer && r.timer_irq) || (r.cie_dma && r.dma_irq);
        cpu->irq_pending = irq;
        if (cpu->nmi_pending)
            c->vector_select = 1;
        else if (irq && !cpu->flag_i)
            c->vector_select = 2;
        else
            c->vector_select = 0;
        c->wait_cycles = 0;
        const uint32_t pc = uint32_t(cpu->pb) << 16 | cpu->pc;
        uint8_t variant = 0, e = 0;
        if (sampling) {
            variant = uint8_t(cpu->flag_m << 1 | cpu->flag_x);
            e = cpu->flag_e;
        }
        int cycles = interp_cpu_step(cpu);
        if (cycles < 1) cycles = 1;
        if (sampling) sampling->cost_sample(1, pc, variant, e, uint32_t(cycles));
        uint64_t spent = 2 * (uint64_t(cycles) + c->wait_cycles);
        c->clock += spent;
        timer_step(c, spent);
        c->insn_count += 1;
        c->vector_select = 0;
        // A jump back (or a step that stays put) closes a possible loop;
        // the sampled costs need every step taken one by one.
        const uint32_t next = uint32_t(cpu->pb) << 16 | cpu->pc;
        if (next <= pc && !sampling) {
            if (loop_repeats(c, mark, next)) {
                loop_skip(c, mark, target);
                loop_mark_take(c, mark, next);
            } else if (c->loop_impure) {
                // A turn that wrote cannot repeat unchanged; the next turn
                // is measured from here without copying the state now.
                mark.at = next;
                mark.taken = false;
                c->loop_impure = 0;
            } else {
                loop_mark_take(c, mark, next);
            }
        }
    }
}
