// Diagnostic prints of the run loop, each behind its environment switch:
// program-counter traces, D and XCE changes, a cycle watch, a watch of one
// S-DD1 code range, and the low-memory execution and COP traces.
#include <cstdio>

#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/system/frame_counter.h"
#include "runtime/interp/interp.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/bridge/interp_bridge_internal.h"
#include "runtime/system/snes_system.h"

namespace {

// Prints up to count of the newest packed entries from a 256-entry history ring, oldest first.
// steps is the total step count, so fewer entries appear when fewer steps have run.
void print_history(const uint32_t* history, long steps, long count) {
    const long shown = steps < count ? steps : count;
    for (long k = shown; k > 0; k--) {
        const uint32_t e = history[uint64_t(steps - k) % 256];
        fprintf(stderr, " $%06X/%02X", e >> 8, e & 0xFF);
    }
    fprintf(stderr, "\n");
}

// Returns 0xFF unless an S-DD1 cartridge is loaded. Otherwise the register is read through
// cart_read in bank 0.
uint8_t sdd1_register(uint16_t address) {
    if (snes_sys == nullptr || snes_sys->cart == nullptr || snes_sys->cart->type != cart_type_sdd1) return 0xFF;
    return cart_read(snes_sys->cart, 0, address);
}

// The PC of the last step seen while tracing. It is updated only when the trace switch is on.
uint32_t previous_pc = 0;

}  // namespace

void watch_before_step(snes_cpu_context* ctx, const interp_cpu* cpu, uint32_t pc24, uint8_t op, long step,
                       const uint32_t* history, long steps) {
    const interp_bridge_switches& sw = interp_switches();
    if (sw.trace) {
        static int low_printed = 0;
        // Fires when a step goes from $8000-$FFFF of a bank to $0000-$7FFF (bit 15 set, then
        // clear). The static counter limits this to 8 prints per run. The "from" opcode is taken
        // from the history entry at steps - 1.
        if ((previous_pc & 0x8000) != 0 && (pc24 & 0x8000) == 0 && low_printed < 8) {
            low_printed += 1;
            fprintf(stderr, "[interp_low_exec] from=$%06X/%02X to=$%06X m=%u x=%u db=$%02X sp=$%04X a=$%04X prior:",
                    previous_pc, history[uint64_t(steps > 0 ? steps - 1 : 0) % 256] & 0xFF, pc24, cpu->flag_m,
                    cpu->flag_x, cpu->db, cpu->sp, cpu->a);
            print_history(history, steps, 64);
        }
        static int cop_printed = 0;
        // Opcode $02 is COP. It is capped at 8 prints, each with the 16 prior steps.
        if (op == 0x02 && cop_printed < 8) {
            cop_printed += 1;
            fprintf(stderr, "[interp_cop] pc=$%06X m=%u x=%u db=$%02X sp=$%04X a=$%04X prior:", pc24, cpu->flag_m,
                    cpu->flag_x, cpu->db, cpu->sp, cpu->a);
            print_history(history, steps, 16);
        }
        previous_pc = pc24;
    }
    // XCE swaps C and E. Printed before the step runs, e and c are the old and new emulation flag.
    if (sw.xce_trace && op == 0xFB) {
        fprintf(stderr, "[xce] f=%d pc=$%06X e=%d->%d sp=$%04X\n", int(frame_counter), pc24, cpu->flag_e, cpu->flag_c,
                cpu->sp);
    }
    // Covers $C2FD40 through $C30000 and is capped at 3000 prints. The four code bytes are read
    // with a 16-bit offset, so a PC near $FFFF wraps within its bank.
    if (sw.c2_watch && pc24 >= 0xC2FD40 && pc24 <= 0xC30000) {
        static int c2_printed = 0;
        if (c2_printed < 3000) {
            c2_printed += 1;
            const uint8_t bank = uint8_t(pc24 >> 16);
            uint8_t b[4];
            for (int k = 0; k < 4; k++) b[k] = bridge_read8(ctx, uint32_t(bank) << 16 | uint16_t(pc24 + k));
            fprintf(stderr,
                    "[c2w] f=%d pc=$%06X m=%u x=%u e=%u db=$%02X sp=$%04X a=$%04X b=%02X %02X %02X %02X "
                    "r4804=%02X r4805=%02X r4806=%02X r4807=%02X\n",
                    int(frame_counter), pc24, cpu->flag_m, cpu->flag_x, cpu->flag_e, cpu->db, cpu->sp, cpu->a, b[0], b[1],
                    b[2], b[3], sdd1_register(0x4804), sdd1_register(0x4805), sdd1_register(0x4806),
                    sdd1_register(0x4807));
        }
    }
    // Prints every pctrace-th step, plus the full register state before each of the first four
    // steps.
    if (sw.pctrace > 0) {
        if (step % sw.pctrace == 0) fprintf(stderr, "[pctrace] step=%ld pc=%06X op=%02X\n", step, pc24, op);
        if (step < 4) {
            fprintf(stderr, "[pctrace] pre step=%ld pc=%06X op=%02X a=%04X x=%04X y=%04X sp=%04X\n", step, pc24, op,
                    cpu->a, cpu->x, cpu->y, cpu->sp);
        }
    }
}

void watch_after_step(snes_cpu_context* ctx, const interp_cpu* cpu, uint32_t pc24, uint8_t op, long step, int cycles,
                      uint64_t delta) {
    const interp_bridge_switches& sw = interp_switches();
    // The post-step PC is rebuilt from pb:pc, so it shows where the step left the CPU rather than
    // pc24.
    if (sw.pctrace > 0 && step < 4) {
        fprintf(stderr, "[pctrace] post step=%ld pc=%06X a=%04X x=%04X y=%04X sp=%04X master=%llu\n", step,
                uint32_t(cpu->pb) << 16 | cpu->pc, cpu->a, cpu->x, cpu->y, cpu->sp,
                (unsigned long long)ctx->master_clock);
    }
    if (sw.has_cyc_watch && pc24 >= sw.cyc_low && pc24 <= sw.cyc_high) {
        // Internal cycles are the instruction's cycles minus its bus accesses, clamped at zero
        // when the accesses exceed the cycles.
        const uint32_t internal = uint32_t(cycles) > insn_bus_accesses ? uint32_t(cycles) - insn_bus_accesses : 0;
        fprintf(stderr, "[cyc] f=%d pc=$%06X op=$%02X cyc=%d bus_xfers=%u bus_master=%llu internal=%u master_delta=%llu\n",
                int(frame_counter), pc24, op, cycles, insn_bus_accesses, (unsigned long long)insn_bus_master, internal,
                (unsigned long long)delta);
    }
}
