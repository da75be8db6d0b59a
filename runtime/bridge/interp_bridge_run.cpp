// The run loop: executes guest code in the interpreter on the main CPU
// context, keeps the timing, calls compiled bodies out after JSR/JSL, and in
// scheduler mode stops at interrupts, the deadline, WAI and idle spins.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "runtime/bus/bus.h"
#include "runtime/cart/cart.h"
#include "runtime/hooks/coverage_hooks.h"
#include "runtime/recomp/compiled_entry.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/system/frame_driver.h"
#include "runtime/system/game_info.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/bridge/interp_bridge_internal.h"
#include "runtime/recomp/recomp_stack.h"
#include "runtime/system/snes_system.h"
#include "runtime/apu/apu.h"

namespace {

// 65816 instruction lengths with 8-bit immediates.
constexpr uint8_t insn_length[256] = {
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 0x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // 1x
    3, 2, 4, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 2x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // 3x
    1, 2, 2, 2, 3, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 4x
    2, 2, 2, 2, 3, 2, 2, 2, 1, 3, 1, 1, 4, 3, 3, 4,  // 5x
    1, 2, 3, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 6x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // 7x
    2, 2, 3, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // 8x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // 9x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // Ax
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // Bx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // Cx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // Dx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 3, 3, 3, 4,  // Ex
    2, 2, 2, 2, 3, 2, 2, 2, 1, 3, 1, 1, 3, 3, 3, 4,  // Fx
};

uint32_t fall_through(uint32_t pc24, uint8_t op, const interp_cpu* cpu) {
    uint32_t length = insn_length[op];
    switch (op) {
    case 0x09: case 0x29: case 0x49: case 0x69: case 0x89: case 0xA9: case 0xC9: case 0xE9:
        length += cpu->flag_m ? 0 : 1;
        break;
    case 0xA0: case 0xA2: case 0xC0: case 0xE0:
        length += cpu->flag_x ? 0 : 1;
        break;
    default:
        break;
    }
    return (pc24 & 0xFF0000) | ((pc24 + length) & 0xFFFF);
}

uint8_t edge_kind_of(uint8_t op) {
    switch (op) {
    case 0x00: case 0x02: return edge_vector;
    case 0x10: case 0x30: case 0x50: case 0x70: case 0x80: case 0x82: case 0x90: case 0xB0: case 0xD0: case 0xF0:
        return edge_branch;
    case 0x20: case 0x22: case 0xFC: return edge_call;
    case 0x40: case 0x60: case 0x6B: return edge_return;
    case 0x4C: case 0x5C: case 0x6C: case 0x7C: case 0xDC: return edge_jump;
    default: return edge_external;
    }
}

uint32_t cpu_pc24(const interp_cpu* cpu) { return uint32_t(cpu->pb) << 16 | cpu->pc; }

void cpu_set_pc24(interp_cpu* cpu, uint32_t pc24) {
    cpu->pb = uint8_t(pc24 >> 16);
    cpu->pc = uint16_t(pc24);
}

// The opcode the step will fetch, read ahead (uncharged) for the run's
// records: from the page map when it serves the address, as the bus would.
uint8_t opcode_at(snes_cpu_context* ctx, const interp_page_map* pages, uint32_t pc24) {
    if (const uint8_t* base = pages->read[pc24 >> interp_page_bits]) {
        ctx->open_bus = base[pc24 & interp_page_mask];
        return ctx->open_bus;
    }
    return bridge_read8(ctx, pc24);
}

uint8_t coverage_bits(const interp_cpu* cpu) { return uint8_t(cpu->flag_m * 2 + cpu->flag_x + cpu->flag_e * 4); }

// A call or jump gap the coverage capture should learn about: observed.
void coverage_note_site(uint32_t site, uint32_t target, uint8_t bits, int kind) {
    if (const coverage_hooks* coverage = coverage_recording())
        coverage->record_outcome(site, target, bits, kind, tier2_observed);
}

static_assert(offsetof(interp_cpu, stopped) == offsetof(interp_cpu, waiting) + 1);

// Per-run state of interp_run. Plain data: a guest long jump may cross it.
struct run_state {
    snes_cpu_context* ctx;
    interp_cpu cpu;
    bool sched;
    uint16_t entry_s;
    uint32_t entry_address;
    uint32_t entry_path[8];
    int path_length;
    long total_steps;
    uint8_t last_op;
    bool ibr;  // this run is watched (OSTREL_IBRWATCH)
    uint32_t trace_ring[256];  // last: cleared only for the diagnostics that read it
};

// A stop that hands the CPU's place to the frame driver (a scheduler stop or
// the end of an interrupt handler's run): resume record, resume address,
// registers back.
int32_t run_stop(run_state* run, uint8_t reason) {
    const uint32_t stop = cpu_pc24(&run->cpu);
    interp_resume_record_add(bridge_resume_pc, stop, run->cpu.sp, reason, resume_set);
    bridge_resume_pc = stop;
    interp_cpu_to_context(&run->cpu, run->ctx);
    interp_apu_catch_up(run->ctx);
    return interp_result_done;
}

// STP: the run ends, a scheduler run with the resume address after the
// STP; the frame driver makes no run and takes no interrupt while the CPU is
// stopped. Generated code that called out to this run must not go on either:
// a deadline yield unwinds it to the run that made the call-out.
int32_t stp_stop(run_state* run) {
    main_cpu_stop();
    if (run->sched) return run_stop(run, resume_stp);
    interp_cpu_to_context(&run->cpu, run->ctx);
    interp_apu_catch_up(run->ctx);
    if (bounce_owner_depth > 0) {
        deadline_fired = 1;
        interp_trap_yield(run->ctx, cpu_pc24(&run->cpu));
    }
    return interp_result_done;
}

void bail_dump(run_state* run) {
    static int bails_printed = 0;
    if (bails_printed < 32) {
        bails_printed += 1;
        const interp_cpu& c = run->cpu;
        const uint8_t flag = run->sched ? bridge_read8(run->ctx, 0) : 0;
        fprintf(stderr, "[interp_cap] entry=$%06X last=$%06X op=$%02X m=%u x=%u db=$%02X sp=$%04X a=$%04X flag=$%02X\n",
                run->entry_address, cpu_pc24(&c), run->last_op, c.flag_m, c.flag_x, c.db, c.sp, c.a, flag);
        fprintf(stderr, "[interp_cap] head:");
        for (int k = 0; k < run->path_length; k++) {
            fprintf(stderr, " $%06X/%02X", run->entry_path[k] >> 8, run->entry_path[k] & 0xFF);
        }
        fprintf(stderr, "\n[interp_cap] edges:");
        const uint64_t shown = edge_ring_count < 8 ? edge_ring_count : 8;
        for (uint64_t k = shown; k > 0; k--) {
            const interp_edge_record_entry& e = edge_ring[(edge_ring_count - k) % edge_ring_size];
            fprintf(stderr, " $%06X>$%06X(%s x%u)", e.from, e.to, interp_edge_kind_name(e.kind), unsigned(e.hits));
        }
        fprintf(stderr, "\n");
    }
    if (interp_switches().trace) {
        interp_trace(run->entry_address, run->entry_path, run->path_length, run->trace_ring, run->total_steps);
        interp_edges(64, nullptr);
        interp_resume(32, nullptr);
    }
}

int32_t step_cap_bail(run_state* run) {
    bail_dump(run);
    const uint32_t pc24 = cpu_pc24(&run->cpu);
    // An interrupt handler cut here did not return: its code is the CPU's.
    interp_resume_record_add(bridge_resume_pc, pc24, run->cpu.sp, resume_step_cap, resume_set);
    bridge_resume_pc = pc24;
    interp_cpu_to_context(&run->cpu, run->ctx);
    interp_apu_catch_up(run->ctx);
    static uint32_t last_reported = 0xFFFFFFFF;
    if (pc24 != last_reported) {
        last_reported = pc24;
        const interp_cpu& c = run->cpu;
        const uint8_t op = bridge_read8(run->ctx, pc24);
        fprintf(stderr, "[diag] PC=$%06X op=$%02X m=%u x=%u db=$%02X a=$%04X x16=$%04X y16=$%04X sp=$%04X\n", pc24,
                op, c.flag_m, c.flag_x, c.db, c.a, c.x, c.y, c.sp);
        if (op == 0xCD) {
            const uint16_t operand = uint16_t(bridge_read8(run->ctx, (pc24 & 0xFF0000) | ((pc24 + 1) & 0xFFFF)) |
                                              bridge_read8(run->ctx, (pc24 & 0xFF0000) | ((pc24 + 2) & 0xFFFF)) << 8);
            fprintf(stderr, "  -> CMP $%04X mem=$%02X\n", operand,
                    bridge_read8(run->ctx, uint32_t(c.db) << 16 | operand));
        }
    }
    return interp_result_bail;
}

void trap_bad_program_bank(run_state* run, uint32_t pc24, uint8_t op) {
    const uint8_t pb = uint8_t(pc24 >> 16);
    if (!((pb >= 0x40 && pb <= 0x7D) || pb >= 0xC0)) return;
    fprintf(stderr, "[trap-badpb] interp entered PB=$%02X at pc=$%06X op=$%02X frame=%d sp=$%04X \xE2\x80\x94 corrupted control transfer\n",
            pb, pc24, op, int(frame_counter), run->cpu.sp);
    interp_trace(run->entry_address, run->entry_path, run->path_length, run->trace_ring, run->total_steps);
    interp_recent(512, nullptr);
    fflush(stderr);
    exit(43);
}

// What the run does after a call-out.
enum callout_next { callout_continue, callout_return };

// Algorithm of a call-out after the interpreter executed JSR/JSL/JSR (a,X);
// PB:PC is the target. *result is set when the run must return.
callout_next call_out(run_state* run, uint32_t call_pc, uint8_t op, uint32_t* predicted, int32_t* result) {
    snes_cpu_context* ctx = run->ctx;
    interp_cpu* cpu = &run->cpu;
    const interp_bridge_switches& sw = interp_switches();
    interp_cpu_to_context(cpu, ctx);
    const uint32_t target = cpu_pc24(cpu);
    bool interpret = (run->sched && sw.bounce_off) || interp_target_forced(target);
    if (!interpret && !compiled_entry_available(ctx, target)) {
        coverage_note_site(call_pc, target, coverage_bits(cpu), 3);
        interpret = true;
    }
    if (interpret) {
        if (run->ibr) {
            fprintf(stderr, "[ibr] call op=$%02X pc=$%06X -> $%06X (interp into target) sp=$%04X\n", op, call_pc,
                    target, ctx->S);
        }
        return callout_continue;
    }
    const uint16_t sp_pre = ctx->S;
    if (apu_pending_cycles >= apu_flush_threshold()) interp_apu_catch_up(ctx);

    const int32_t saved_owner_frame = bounce_owner_frame;
    const int32_t saved_owner_depth = bounce_owner_depth;
    bounce_owner_frame = recomp_stack.depth;
    bounce_owner_depth = interp_activation_depth;
    const uint8_t saved_active = interp_active;
    interp_active = 0;
    deadline_fired = 0;
    interp_edge_record(call_pc, target, edge_aot_call, op, ctx->S);
    interp_current_pc = 0;

    const int32_t r = compiled_entry_call_value(ctx, target, op == 0x22 ? 3 : 2);

    interp_active = saved_active;
    interp_cpu_from_context(cpu, ctx);
    cpu->pb = ctx->PB;
    bounce_owner_depth = saved_owner_depth;
    bounce_owner_frame = saved_owner_frame;

    const uint32_t resume = (call_pc + compiled_entry_flags(target) + (op == 0x22 ? 4 : 3)) & 0xFFFFFF;
    *predicted = resume;
    if (run->ibr) {
        fprintf(stderr, "[ibr] call op=$%02X pc=$%06X -> $%06X sp_pre=$%04X aot_ret=%d sp_post=$%04X\n", op, call_pc,
                target, sp_pre, r, ctx->S);
    }

    if (!yield_pending) {
        if (r == 0 || (r == 1 && !interp_s_above_entry(ctx->S))) {
            cpu_set_pc24(cpu, resume);
            return callout_continue;
        }
        interp_cpu_to_context(cpu, ctx);
        if (run->sched) {
            static int contained_printed = 0;
            if (contained_printed < 8) {
                contained_printed += 1;
                fprintf(stderr,
                        "[interp_bridge] yield-mode NLR exit (non-unwind) _air=%d target=$%06X frame=%d site=$%06X "
                        "sp_pre=$%04X sp=$%04X s_enter=$%04X - contained bail\n",
                        r, target, int(frame_counter), call_pc, run->entry_s, ctx->S, interp_entry_s);
            }
            interp_apu_catch_up(ctx);
            *result = interp_result_bail;
            return callout_return;
        }
        *result = interp_activation_depth < 2 ? interp_result_done : r + 2;
        return callout_return;
    }
    if (!yield_by_deadline) {
        if (uint32_t(interp_activation_depth) != yield_owner_depth) {
            interp_cpu_to_context(cpu, ctx);
            *result = interp_result_done;
            return callout_return;
        }
        yield_pending = 0;
        if (run->ibr) {
            fprintf(stderr, "[ibr] yield-unwind -> $%06X sp=$%04X yield_pc=$%06X sched=%d depth=%d\n", yield_resume_pc,
                    ctx->S, yield_resume_pc, interp_sched_depth, interp_activation_depth);
        }
        if (sw.yield_stack_diag && frame_counter > 5389) {
            fprintf(stderr, "[yield_stack] frame=%d bounce=$%06X sp_pre=$%04X sp_unwind=$%04X resume=$%06X\n",
                    int(frame_counter), target, sp_pre, ctx->S, yield_resume_pc);
        }
        interp_resume_record_add(call_pc, yield_resume_pc, ctx->S, resume_yield_unwind, resume_unwind_consume);
        interp_cpu_from_context(cpu, ctx);
        cpu_set_pc24(cpu, yield_resume_pc);
        *predicted = yield_resume_pc;
        yield_owner_depth = 0;
        yield_by_deadline = 0;
        interp_edge_record(call_pc, yield_resume_pc, edge_external, op, ctx->S);
        return callout_continue;
    }
    if (run->sched) {
        interp_resume_record_add(bridge_resume_pc, yield_resume_pc, ctx->S, resume_deadline_unwind, resume_set);
        bridge_resume_pc = yield_resume_pc;
        yield_pending = 0;
        yield_owner_depth = 0;
        yield_by_deadline = 0;
    }
    interp_cpu_to_context(cpu, ctx);
    interp_apu_catch_up(ctx);
    *result = interp_result_done;
    return callout_return;
}

}  // namespace

int32_t interp_run(snes_cpu_context* ctx, uint32_t address, uint16_t entry_s, uint32_t* first_out,
                   uint32_t* return_out, int mode, int rti_flag) {
    const interp_bridge_switches& sw = interp_switches();
    run_state run;
    memset(static_cast<void*>(&run), 0, offsetof(run_state, trace_ring));
    if (sw.trace || sw.trap_badpb || sw.step_watch) memset(run.trace_ring, 0, sizeof run.trace_ring);
    run.cpu.pages = &interp_no_pages;
    run.ctx = ctx;
    run.sched = mode != interp_mode_nested;
    run.entry_s = entry_s;
    run.entry_address = address & 0xFFFFFF;
    interp_cpu* cpu = &run.cpu;
    cpu->user = ctx;
    cpu->read8 = bridge_read8;
    cpu->write8 = bridge_write8;
    cpu->read16 = bridge_read16;
    cpu->write16 = bridge_write16;
    cpu->report_brk = 1;
    interp_cpu_from_context(cpu, ctx);
    // A stopped CPU executes nothing: its first step only idles.
    cpu->stopped = main_cpu_stopped() ? 1 : 0;
    cpu_set_pc24(cpu, run.entry_address);
    bridge_pages_check(ctx);

    interp_edge_record(0, run.entry_address, edge_entry, 0, ctx->S);
    run.ibr = sw.has_ibr_watch && run.entry_address >= sw.ibr_low && run.entry_address <= sw.ibr_high &&
              (sw.ibr_frame < 0 || uint32_t(sw.ibr_frame) == frame_counter);
    if (run.ibr) {
        fprintf(stderr, "[ibr] ENTER frame=%d pc=$%06X s_exit=$%04X cpu->S=$%04X\n", int(frame_counter),
                run.entry_address, entry_s, ctx->S);
    }
    quiescent_ring ring;
    if (run.sched) quiescent_ring_clear(&ring);
    uint64_t write_snapshot = bridge_write_count;
    uint64_t change_snapshot = poll_change_count;
    const bool wlog_state = sw.wlog_state;
    const uint32_t step_cap = sw.step_cap;
    const uint64_t flush_threshold = sw.apu_flush_threshold;
    uint32_t predicted = 0;
    uint32_t previous_pc = 0;
    uint8_t previous_op = 0;
    uint32_t i = 0;
    static uint64_t cost_samples = 0;  // across runs: the flush and checkpoint pace
    static uint64_t last_flush_second = 0;
    static uint64_t last_checkpoint_second = 0;

    for (;;) {
        master_clock_refresh();
        interp_cpu_to_context(cpu, ctx);

        if (run.sched) {
            if (i > 0 && !cpu->flag_i && frame_driver_irq_line()) return run_stop(&run, resume_irq_pending);
            if (bridge_deadline != 0 && ctx->master_clock >= bridge_deadline) return run_stop(&run, resume_deadline);
            const int skip = idle_loop_skip(ctx, cpu);
            if (skip != 0) return run_stop(&run, uint8_t(skip - 1));
            if (quiescent_test(&ring, cpu, i)) return run_stop(&run, resume_quiescent);
        } else if (rti_flag && bridge_deadline != 0 && ctx->master_clock >= bridge_deadline) {
            // An interrupt handler still running at the frame's end has not
            // returned: the CPU goes on in its code next frame.
            return run_stop(&run, resume_deadline);
        }

        cpu->pages = bridge_pages_for_step(ctx);
        const uint32_t pc24 = cpu_pc24(cpu);
        const uint8_t op = opcode_at(ctx, cpu->pages, pc24);
        if (run.path_length < 8) run.entry_path[run.path_length++] = pc24 << 8 | op;
        if (sw.trace) run.trace_ring[uint64_t(run.total_steps) % 256] = pc24 << 8 | op;
        interp_step_record_add(pc24, cpu->sp, op);
        if (run.total_steps > 0 && pc24 != predicted) {
            interp_edge_record(previous_pc, pc24, edge_kind_of(previous_op), previous_op, cpu->sp);
        }
        predicted = fall_through(pc24, op, cpu);
        previous_pc = pc24;
        previous_op = op;
        run.last_op = op;
        if (sw.trap_badpb) trap_bad_program_bank(&run, pc24, op);
        if (sw.step_watch) watch_before_step(ctx, cpu, pc24, op, run.total_steps, run.trace_ring, run.total_steps);
        const uint16_t d_before = cpu->dp;
        const uint16_t s_before = cpu->sp;

        insn_bus_master = 0;
        insn_bus_accesses = 0;
        insn_accounting = 1;
        interp_current_pc = pc24;
        ctx->insn_start_clock = ctx->master_clock;
        int cycles = interp_cpu_step(cpu);
        if (cycles < 1) cycles = 1;
        insn_bus_master += interp_page_cycles(cpu);
        insn_bus_accesses += interp_page_accesses(cpu);
        bridge_write_count += interp_page_writes(cpu);
        insn_accounting = 0;
        if (wlog_state) interp_cpu_to_context(cpu, ctx);
        if (sw.dtrace && cpu->dp != d_before) {
            fprintf(stderr, "[interp_d] f=%d pc=$%06X op=$%02X D=$%04X->$%04X S=$%04X->$%04X\n", int(frame_counter),
                    pc24, op, d_before, cpu->dp, s_before, cpu->sp);
        }

        if (const coverage_hooks* coverage = coverage_recording()) {
            coverage->cost_sample(0, pc24, uint8_t(cpu->flag_m * 2 + cpu->flag_x), cpu->flag_e, uint32_t(cycles));
            if (++cost_samples % 16384 == 0) {
                const uint64_t second = clock_ns() / 1000000000ull;
                if (second != last_flush_second) {
                    last_flush_second = second;
                    coverage->journal_flush();
                }
                if (second > last_checkpoint_second + 4) {
                    last_checkpoint_second = second;
                    coverage->checkpoint(game_name_or_unknown());
                }
            }
        }

        ctx->cpu_cycles += uint64_t(cycles);
        const uint32_t internal = uint32_t(cycles) > insn_bus_accesses ? uint32_t(cycles) - insn_bus_accesses : 0;
        const uint64_t delta = insn_bus_master + 6ull * internal;
        ctx->master_clock += delta;
        master_clock_refresh();
        ctx->insn_start_clock = ctx->master_clock;
        if (snes_sys != nullptr) {
            snes_catch_up(snes_sys, ctx->master_clock);
            cart_catch_up(snes_sys->cart, ctx->master_clock);
        }
        if (sw.step_watch) watch_after_step(ctx, cpu, pc24, op, run.total_steps, cycles, delta);
        if (interp_apu_share_counted()) {
            apu_pending_cycles += delta;
            if (apu_pending_cycles >= flush_threshold) interp_apu_catch_up(ctx);
        }
        if (run.sched && (bridge_write_count != write_snapshot || poll_change_count != change_snapshot)) {
            write_snapshot = bridge_write_count;
            change_snapshot = poll_change_count;
            interp_apu_catch_up(ctx);
            i = 0;
        }
        // WAI or STP, both rare: one test of the two bytes.
        uint16_t waiting_or_stopped;
        memcpy(&waiting_or_stopped, &cpu->waiting, sizeof waiting_or_stopped);
        if (waiting_or_stopped != 0) {
            if (cpu->stopped) return stp_stop(&run);
            cpu->waiting = 0;
            if (run.sched) {
                bridge_pending_yield = 1;
                return run_stop(&run, resume_wai);
            }
        }
        // The handler's RTI: the CPU goes on at the PB:PC it pulled, which
        // the handler may have rewritten.
        if (op == 0x40 && rti_flag) return run_stop(&run, resume_rti);
        if (i == 0 && first_out != nullptr) *first_out = cpu_pc24(cpu);
        if (op == 0x6C || op == 0x7C || op == 0xDC) {
            interp_cpu_to_context(cpu, ctx);
            const uint32_t target = cpu_pc24(cpu);
            if (!compiled_entry_available(ctx, target)) coverage_note_site(pc24, target, coverage_bits(cpu), 4);
        }
        if (op == 0x20 || op == 0x22 || op == 0xFC) {
            int32_t result = 0;
            if (call_out(&run, pc24, op, &predicted, &result) == callout_return) return result;
        }
        if ((op == 0x60 || op == 0x6B) && !run.sched && !rti_flag && run.ibr) {
            fprintf(stderr, "[ibr] ret  op=$%02X pc=$%06X sp=$%04X (s_enter=$%04X exit=%d)\n", op, pc24,
                    cpu->sp, entry_s, cpu->sp > entry_s ? 1 : 0);
        }
        if ((op == 0x60 || op == 0x6B) && !run.sched && !rti_flag && cpu->sp > entry_s) {
            if (return_out != nullptr) *return_out = cpu_pc24(cpu);
            interp_cpu_to_context(cpu, ctx);
            interp_apu_catch_up(ctx);
            return interp_result_done;
        }
        run.total_steps += 1;
        i += 1;
        if (i >= step_cap) return step_cap_bail(&run);
    }
}
