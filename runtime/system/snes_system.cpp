/*
 * Builds, resets and clocks the emulated console. snes_system_init creates the parts around a
 * caller's work RAM, and snes_system_reset restores power-on register values. snes_timing_advance
 * walks the beam in pieces split at line ends and at the HDMA point, starting auto-joypad reads,
 * running HDMA and raising H/V IRQs, and stops one cycle past an IRQ it raises; snes_run_cycles
 * and snes_catch_up add what it consumed to master_clock. The CPU context keeps its own clock,
 * which the refresh functions charge with DRAM refresh and dma_clock_to_context charges with DMA
 * time before pulling the bus timing up to it.
 */
#include "runtime/system/snes_system.h"

#include <cstring>
#include <new>

#include "apu/apu_events.h"
#include "platform/crash/host_fatal.h"
#include "persist/stream/state_stream.h"
#include "ppu/ppu.h"
#include "ppu/ppu_ports.h"
#include "runtime/apu/apu.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/dma/dma.h"
#include "runtime/dma/hdma_replay.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/cpu/joypad.h"

// Null until a system exists; bus_hv_position and the header's main_cpu_stopped and main_cpu_stop
// check for that.
snes_system* snes_sys = nullptr;
uint8_t wram[snes_wram_size];

uint8_t irq_timing_disabled = 0;
uint8_t interp_active = 0;
dma_clock_hook_fn dma_clock_hook = nullptr;
bus_write_log_hook_fn bus_write_log_hook = nullptr;

// A refresh_last_clock of 0 means refresh accounting has not started: master_clock_refresh_lines
// then only records the clock.
uint64_t refresh_last_clock = 0;
uint64_t refresh_zero_clock = 0;

namespace {

// 40 of every 1,364 CPU cycles go to DRAM refresh. More than 4,096 lines at once is treated as a
// clock jump and charged nothing. The APU is run for at most 10,000 owed cycles per catch-up.
constexpr uint32_t refresh_cycles_per_line = 40;
constexpr uint64_t refresh_max_lines = 4096;
constexpr double apu_catch_up_cap = 10000.0;

// Frame wrap and V-blank entry, shared by every path that moves the beam
// past a line end.
void timing_next_line(snes_system* sys, uint32_t& line, bool events) {
    line += 1;
    if (line == snes_vblank_line) {
        sys->in_vblank = 1;
        ppu_log_vblank_flip();
    } else if (line == snes_lines_per_frame) {
        line = 0;
        sys->in_vblank = 0;
        if (events) {
            // Frame-start HDMA setup runs here only when HDMA is inline; the display-start take
            // runs on every frame wrap that has events.
            if (!sys->hdma_deferred) hdma_frame_init(sys->dma);
            hdma_display_start_take(sys->dma);
            // An IRQ that was enabled but never fired during the frame counts as one missed frame,
            // and the V target at that moment is kept.
            if ((sys->hirq_enable || sys->virq_enable) && !sys->irq_fired_this_frame) {
                sys->irq_missed_frames += 1;
                sys->irq_missed_vtime = sys->vtime;
            }
        }
        // This is cleared even without events, so every frame starts with no IRQ fired.
        sys->irq_fired_this_frame = 0;
    }
}

}  // namespace

// Returns null on allocation failure, which snes_system_init checks.
snes_cpu_regs* snes_cpu_regs_create() { return new (std::nothrow) snes_cpu_regs{}; }

void snes_cpu_regs_init(snes_cpu_regs* regs) {
    *regs = snes_cpu_regs{};
    // Everything else is zeroed by the assignment above, including stopped, so a reset also ends
    // an STP halt.
    regs->S = 0x0100;
    regs->flag_i = 1;
    regs->flag_x = 1;
    regs->flag_m = 1;
    regs->flag_e = 1;
}

void snes_cpu_regs_serialize(snes_cpu_regs* regs, state_stream* s) { state_transfer(s, regs, sizeof(*regs)); }

snes_system* snes_system_init(uint8_t* wram_buffer) {
    snes_system* sys = new (std::nothrow) snes_system{};
    if (sys == nullptr) return nullptr;
    sys->wram = wram_buffer;
    sys->cpu_regs = snes_cpu_regs_create();
    sys->apu = apu_create();
    sys->dma = dma_create(sys);
    sys->ppu = ppu_create();
    // Nothing can run without the picture unit, and its record is one large
    // allocation: a failure there ends the program with a reason.
    if (sys->ppu == nullptr) host_fatal("Out of memory: the picture unit could not be created");
    snes_ppu = sys->ppu;
    sys->cart = cart_create(sys);
    if (sys->cpu_regs == nullptr || sys->apu == nullptr || sys->dma == nullptr || sys->cart == nullptr) {
        // Frees every part together, the ones that were created and the null ones that failed
        // alike.
        cart_free(sys->cart);
        ppu_free(sys->ppu);
        delete sys->dma;
        apu_free(sys->apu);
        delete sys->cpu_regs;
        delete sys;
        return nullptr;
    }
    return sys;
}

void snes_system_reset(snes_system* sys, bool clear_wram) {
    cart_reset(sys->cart);
    snes_cpu_regs_init(sys->cpu_regs);
    apu_reset(sys->apu);
    dma_init(sys->dma);
    ppu_reset(sys->ppu);
    ppu_log_reset();
    // With clear_wram false, work RAM keeps its contents across the reset.
    if (clear_wram) std::memset(sys->wram, 0, snes_wram_size);
    // 0x1FF is beyond any target the timing can match (0x1FF × 4 = 2,044 ≥ 1,364 cycles; 511 ≥ 262
    // lines), so no IRQ fires until the timers are written.
    sys->htime = 0x1FF;
    sys->vtime = 0x1FF;
    sys->wram_port = 0;
    sys->hpos = 0;
    sys->vpos = 0;
    sys->apu_debt = 0.0;
    sys->hirq_enable = 0;
    sys->virq_enable = 0;
    sys->nmi_enable = 0;
    sys->nmi_flag = 0;
    sys->irq_flag = 0;
    sys->in_vblank = 0;
    sys->hvbjoy_vblank = 0;
    sys->auto_joypad_enable = 0;
    sys->auto_joypad_busy = 0;
    sys->joy_strobe = 0;
    sys->joy_serial_count[0] = sys->joy_serial_count[1] = 0;
    sys->joy_serial_latch[0] = sys->joy_serial_latch[1] = 0;
    joypad_reset();
    sys->wrio_latch = 0;
    sys->wrmpya = 0xFF;
    sys->rdmpy = 0xFE01;  // $FF x $FF
    sys->wrdiv = 0xFFFF;
    sys->rddiv = 0x0101;  // $FFFF / $FF
}

uint32_t snes_timing_advance(snes_system* sys, uint32_t n, bool events) {
    uint32_t c = sys->hpos;
    uint32_t line = sys->vpos;
    uint32_t consumed = 0;
    while (n > 0) {
        // Each piece ends at the line end at the latest. For example, c = 1,300 and n = 500 gives
        // d = 64.
        uint32_t d = n < snes_line_cycles - c ? n : snes_line_cycles - c;
        // A piece that would cross the HDMA point on a visible line is cut to end exactly there.
        // For example, c = 1,000 and n = 100 gives d = 24. With HDMA deferred, the cut is made
        // only while auto-joypad is busy.
        if (events && line < snes_vblank_line && c < snes_hdma_point && d > snes_hdma_point - c &&
            (!sys->hdma_deferred || sys->auto_joypad_busy != 0)) {
            d = snes_hdma_point - c;
        }
        // Auto-joypad starts only on a piece that begins exactly at cycle 0 of the V-blank line.
        if (sys->auto_joypad_enable && line == snes_vblank_line && c == 0) {
            sys->auto_joypad_busy = snes_auto_joypad_cycles;
            joypad_auto_read(sys);
        }
        // The busy count drops by the piece length and stops at 0. For example, 4,224 − 1,364
        // leaves 2,860.
        if (sys->auto_joypad_busy != 0) sys->auto_joypad_busy = d >= sys->auto_joypad_busy ? 0 : sys->auto_joypad_busy - d;
        uint32_t f = c + d;

        if (events && !irq_timing_disabled && (sys->hirq_enable || sys->virq_enable)) {
            // With H off the target is cycle 0 of the matching line. An htime of 341 or more gives
            // 1,364 or more, which never matches.
            uint32_t target = sys->hirq_enable ? sys->htime * 4u : 0u;
            bool line_matches = !sys->virq_enable || line == sys->vtime;
            if (line_matches && target < snes_line_cycles) {
                // If the piece starts already past the target, nothing fires. While no IRQ has
                // fired this frame, it is logged as late once per position.
                if (target < c) {
                    uint32_t pos = target | line << 16;
                    if (!sys->irq_fired_this_frame && pos != sys->irq_late_pos) {
                        sys->irq_late_count += 1;
                        sys->irq_late_pos = pos;
                        sys->irq_late_line = static_cast<uint16_t>(line);
                        sys->irq_late_by = static_cast<uint16_t>(c - target);
                    }
                } else if (target < f) {
                    sys->irq_count += 1;
                    sys->irq_flag = 1;
                    sys->irq_fired_this_frame = 1;
                    sys->hpos = static_cast<uint16_t>(target + 1);
                    sys->vpos = static_cast<uint16_t>(line);
                    sys->hvbjoy_vblank = line >= snes_vblank_line;
                    return consumed + (target + 1 - c);
                }
            }
        }

        // HDMA runs when a piece ends on the HDMA point. The cut above makes this happen once per
        // visible line.
        if (events && !sys->hdma_deferred && line < snes_vblank_line && f == snes_hdma_point) {
            hdma_run_line(sys->dma);
        } else if (f >= snes_line_cycles) {
            f = 0;
            timing_next_line(sys, line, events);
        }
        consumed += d;
        n -= d;
        c = f;
    }
    // The beam is stored only here, or at the IRQ return above, so a caller sees it after the
    // whole walk.
    sys->hvbjoy_vblank = line >= snes_vblank_line;
    sys->hpos = static_cast<uint16_t>(c);
    sys->vpos = static_cast<uint16_t>(line);
    return consumed;
}

// Without an IRQ stop, all cycles are consumed. When an IRQ stops the walk, the clock advances
// only by the part consumed before it.
void snes_run_cycles(snes_system* sys, uint32_t cycles) { sys->master_clock += snes_timing_advance(sys, cycles, true); }

void snes_catch_up(snes_system* sys, uint64_t target) {
    // A target at or behind the clock moves the clock without moving the beam.
    if (target <= sys->master_clock) {
        sys->master_clock = target;
        return;
    }
    uint64_t remaining = target - sys->master_clock;
    while (remaining > 0) {
        // The distance is walked in chunks that fit the 32-bit count of snes_timing_advance.
        uint32_t chunk = remaining < UINT32_MAX ? static_cast<uint32_t>(remaining) : UINT32_MAX;
        uint32_t done = snes_timing_advance(sys, chunk, true);
        sys->master_clock += done;
        // The clock then sits below target; the remaining cycles are left for a later catch-up.
        if (done < chunk) return;  // stopped one cycle past an IRQ point
        remaining -= chunk;
    }
}

// Returns master cycles until the next IRQ match. 0 also stands for no reachable IRQ: an IRQ
// already pending, none enabled, or a target out of range.
uint32_t snes_cycles_to_irq(const snes_system* sys) {
    if (sys == nullptr || sys->irq_flag || (!sys->hirq_enable && !sys->virq_enable)) return 0;
    int64_t hpos = sys->hpos;
    int64_t target = 0;
    if (sys->hirq_enable) {
        target = sys->htime * 4;
        if (target >= snes_line_cycles) return 0;
        // H only: the distance to the target on this line, or on the next line once it has passed.
        // For example, hpos 1,000 and target 200 gives 564.
        if (!sys->virq_enable) return static_cast<uint32_t>(hpos < target ? target - hpos : target - hpos + snes_line_cycles);
    }
    if (sys->vtime >= snes_lines_per_frame) return 0;
    int64_t vtime = sys->vtime;
    int64_t vpos = sys->vpos;
    int64_t lines;
    if (vtime > vpos) {
        lines = vtime - vpos;
    } else if (vtime < vpos) {
        lines = vtime - vpos + snes_lines_per_frame;
    } else {
        // On the V line itself at or past the target, the next match is a whole frame away. For
        // example, V only at hpos 0 gives 262 lines.
        lines = target > hpos ? 0 : snes_lines_per_frame;
    }
    // For example, vpos 10, vtime 12, target 0 and hpos 500 gives 2 × 1,364 − 500 = 2,228.
    int64_t result = lines * snes_line_cycles + target - hpos;
    return result > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(result);
}

uint32_t snes_cycles_to_line(const snes_system* sys, uint32_t line) {
    if (sys == nullptr || line >= snes_lines_per_frame) return 0;
    // Only the exact start of the line counts as already there. Any later point on that line waits
    // a full frame.
    if (sys->vpos == line && sys->hpos == 0) return 0;
    int64_t lines = line > sys->vpos ? int64_t(line) - sys->vpos : int64_t(line) - sys->vpos + snes_lines_per_frame;
    return static_cast<uint32_t>(lines * snes_line_cycles - sys->hpos);
}

// Both setters store the inverse of the flag they are given.
void snes_set_hdma_inline(snes_system* sys, bool on) { sys->hdma_deferred = on ? 0 : 1; }
void snes_set_irq_timing(bool on) { irq_timing_disabled = on ? 0 : 1; }
void snes_set_dma_clock_hook(dma_clock_hook_fn fn) { dma_clock_hook = fn; }
void snes_set_write_log_hook(bus_write_log_hook_fn fn) { bus_write_log_hook = fn; }

void snes_catch_up_apu(snes_system* sys) {
    // Debt above the cap is dropped, not carried over.
    if (sys->apu_debt > apu_catch_up_cap) sys->apu_debt = apu_catch_up_cap;
    uint32_t n = sys->apu_debt > 0.0 ? static_cast<uint32_t>(sys->apu_debt) : 0;
    apu_stats_set_context(1);
    if (sys->apu != nullptr) apu_run_cycles_entry(sys->apu, n);
    apu_stats_set_context(0);
    // Only whole cycles are run; the fraction stays owed. For example, a debt of 7.75 runs 7 and
    // keeps 0.75.
    sys->apu_debt -= n;
    if (sys->apu_debt < 0.0) sys->apu_debt = 0.0;
}

namespace {

// The uncharged cycles are stored as the gap between the two clocks.
uint64_t refresh_accum() { return refresh_last_clock - refresh_zero_clock; }

void refresh_state_put(uint64_t accum, uint64_t last) {
    refresh_last_clock = last;
    refresh_zero_clock = last - accum;
}

}  // namespace

void master_clock_refresh_lines() {
    uint64_t now = main_cpu_context.master_clock;
    uint64_t last = refresh_last_clock;
    uint64_t accum = refresh_accum();
    // On the first call or after the clock went back, only the new clock is recorded, and the
    // carried accumulator is kept.
    if (last == 0 || now < last) {
        refresh_state_put(accum, now);
        return;
    }
    accum += now - last;
    uint64_t k = accum / snes_line_cycles;
    if (k > refresh_max_lines) {
        accum = 0;  // a jump, not elapsed time: charge nothing
    } else if (k >= 1) {
        accum -= k * snes_line_cycles;
        // For example, an accumulator of 1,300 plus 200 elapsed gives k = 1, leaves 136, and adds
        // 40 to the CPU clock and the APU credit.
        main_cpu_context.master_clock += k * refresh_cycles_per_line;
        interp_apu_credit(&main_cpu_context, k * refresh_cycles_per_line);
    }
    // last becomes the clock after the charge, so the added refresh cycles are not counted as
    // elapsed time.
    refresh_state_put(accum, main_cpu_context.master_clock);
}

// Cycles since the last refresh are dropped uncharged; the accumulator is kept.
void master_clock_refresh_sync() { refresh_state_put(refresh_accum(), main_cpu_context.master_clock); }

void master_clock_refresh_state_get(uint64_t* accum, uint64_t* last) {
    if (accum != nullptr) *accum = refresh_accum();
    if (last != nullptr) *last = refresh_last_clock;
}

void master_clock_refresh_state_set(uint64_t accum, uint64_t last) { refresh_state_put(accum, last); }

// The DMA time goes to the CPU clock and the APU credit first, then the bus timing catches up to
// the new clock.
void dma_clock_to_context(snes_system* sys, uint64_t cycles) {
    main_cpu_context.master_clock += cycles;
    interp_apu_credit(&main_cpu_context, cycles);
    snes_catch_up(sys, main_cpu_context.master_clock);
}

// The frame and sample arguments are not used.
void bus_hv_position(int* line, int* h, uint32_t, uint64_t) {
    *line = snes_sys != nullptr ? snes_sys->vpos : 0;
    *h = snes_sys != nullptr ? snes_sys->hpos : 0;
}
