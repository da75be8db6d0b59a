#include "runtime/system/frame_driver.h"

#include <algorithm>

#include "coprocessors/coprocessor_irq.h"
#include "coprocessors/cx4/cx4.h"
#include "ppu/ppu.h"
#include "ppu/debug/raster_log.h"
#include "runtime/bus/bus.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/dma/dma.h"
#include "runtime/dma/hdma_replay.h"
#include "runtime/bridge/interp_bridge.h"
#include "runtime/system/snes_system.h"

uint32_t frame_vector = 0;
uint8_t frame_started = 0;
uint8_t frame_wait = 0;

namespace {

constexpr uint16_t vector_nmi = 0xFFEA;
constexpr uint16_t vector_irq = 0xFFEE;
constexpr uint16_t vector_nmi_emulation = 0xFFFA;
constexpr uint16_t vector_irq_emulation = 0xFFFE;
constexpr uint16_t vector_reset = 0xFFFC;

uint16_t read_vector(snes_system* sys, uint16_t address) {
    return uint16_t(snes_read(sys, address) | snes_read(sys, uint16_t(address + 1)) << 8);
}

// The 65816 takes its interrupt vectors from the emulation table while E is set.
uint16_t interrupt_vector(snes_system* sys, uint16_t native, uint16_t emulation) {
    return read_vector(sys, main_cpu_context.flag_e ? emulation : native);
}

uint8_t pack_p(const snes_cpu_context* ctx) {
    return uint8_t(ctx->flag_c | ctx->flag_z << 1 | ctx->flag_i << 2 | ctx->flag_d << 3 | ctx->flag_x << 4 |
                   ctx->flag_m << 5 | ctx->flag_v << 6 | ctx->flag_n << 7);
}

// One byte on the guest stack; in emulation mode S stays on page 1, as the
// interpreter's pulls expect.
void push8(snes_cpu_context* ctx, uint8_t value) {
    snes_write8(ctx, 0, ctx->S, value);
    ctx->S = ctx->flag_e ? uint16_t(0x0100 | uint8_t(ctx->S - 1)) : uint16_t(ctx->S - 1);
}

void take_resume_address() {
    const uint32_t pc = interp_resume_pc();
    if (pc != 0) frame_vector = pc & 0xFFFFFF;
}

// Time moves to the next IRQ point plus one cycle, or by one line at most.
void advance_time(snes_system* sys, snes_cpu_context* ctx, uint64_t frame_end) {
    if (ctx->master_clock <= sys->master_clock) {
        uint32_t step = snes_cycles_to_irq(sys);
        if (step != 0) step += 1;
        if (step == 0 || step > snes_line_cycles) step = snes_line_cycles;
        const uint64_t before = ctx->master_clock;
        ctx->master_clock = std::min<uint64_t>(ctx->master_clock + step, frame_end);
        master_clock_refresh_sync();
        interp_apu_credit(ctx, ctx->master_clock - before);
    }
    snes_catch_up(sys, ctx->master_clock);
    cart_catch_up(sys->cart, ctx->master_clock);
}

void begin_frame(snes_system* sys) {
    snes_set_hdma_inline(sys, false);
    snes_set_irq_timing(true);
    ppu_log_frame_begin(sys->ppu);
}

}  // namespace

bool frame_driver_irq_line() {
    const snes_system* sys = snes_sys;
    if (sys == nullptr) return false;
    if (sys->irq_flag) return true;
    const snes_cart* cart = sys->cart;
    if (cart == nullptr) return false;
    if (cart->superfx != nullptr && superfx_irq_line(cart->superfx) != 0) return true;
    if (cart->cx4 != nullptr && cx4_busy(cart->cx4)) return true;
    return cart->sa1 != nullptr && sa1_irq_to_scpu_pending(cart->sa1);
}

void frame_driver_interrupt(uint16_t vector, uint64_t frame_end) {
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->P = pack_p(ctx);
    // Emulation mode: PC and P only (3 bytes, what RTI pulls there), with the
    // B bit clear so a handler can tell the interrupt from a BRK.
    if (!ctx->flag_e) push8(ctx, uint8_t(frame_vector >> 16));
    push8(ctx, uint8_t(frame_vector >> 8));
    push8(ctx, uint8_t(frame_vector));
    push8(ctx, ctx->flag_e ? uint8_t(ctx->P & ~0x10) : ctx->P);
    // The handler starts with interrupts masked and binary arithmetic; RTI
    // brings the pushed flags back.
    ctx->flag_i = 1;
    ctx->flag_d = 0;
    ctx->P = pack_p(ctx);
    interp_set_deadline(frame_end);
    interp_run_at(ctx, vector);
    interp_set_deadline(0);
    take_resume_address();
}

void frame_driver_run() {
    snes_system* sys = snes_sys;
    snes_cpu_context* ctx = &main_cpu_context;
    if (sys == nullptr) return;
    const snes_cpu_regs* regs = sys->cpu_regs;  // its stopped byte: STP's halt

    uint32_t to_vblank = snes_cycles_to_line(sys, snes_vblank_line);
    if (to_vblank == 0) to_vblank = snes_frame_cycles;
    const uint64_t frame_end = sys->master_clock + to_vblank;

    if (!frame_started) {
        frame_vector = read_vector(sys, vector_reset);
        frame_started = 1;
        begin_frame(sys);
    } else {
        ppu_latch_overscan(sys->ppu);
        ppu_vblank_reload(sys->ppu);
        begin_frame(sys);
        // A CPU stopped by STP takes no interrupt and runs nothing: time
        // alone moves to the frame end.
        if (sys->nmi_enable && !regs->stopped) {
            sys->nmi_flag = 1;
            frame_wait = 0;
            frame_driver_interrupt(interrupt_vector(sys, vector_nmi, vector_nmi_emulation), frame_end);
            sys->nmi_flag = 0;
        }
    }

    for (uint32_t pass = 0; pass < frame_driver_pass_limit && ctx->master_clock < frame_end && !regs->stopped; pass++) {
        if (frame_wait && frame_driver_irq_line()) frame_wait = 0;
        if (!frame_wait && (ctx->flag_i || !frame_driver_irq_line())) {
            interp_set_deadline(frame_end);
            interp_run_sched(ctx, frame_vector);
            interp_set_deadline(0);
            take_resume_address();
            if (interp_take_pending_yield() != 0) frame_wait = 1;
            if (regs->stopped) break;
        }
        if (ctx->master_clock >= frame_end) break;
        if (!ctx->flag_i && frame_driver_irq_line()) {
            frame_wait = 0;
            frame_driver_interrupt(interrupt_vector(sys, vector_irq, vector_irq_emulation), frame_end);
        } else {
            advance_time(sys, ctx, frame_end);
        }
    }

    if (ctx->master_clock < frame_end) {
        interp_apu_credit(ctx, frame_end - ctx->master_clock);
        ctx->master_clock = frame_end;
        master_clock_refresh_sync();
        snes_catch_up(sys, ctx->master_clock);
        cart_catch_up(sys->cart, ctx->master_clock);
    }
    for (uint32_t i = 0; i < frame_driver_run_limit && sys->master_clock < frame_end; i++) {
        const uint64_t before = sys->master_clock;
        snes_run_cycles(sys, uint32_t(std::min<uint64_t>(frame_end - sys->master_clock, UINT32_MAX)));
        if (sys->master_clock == before) break;
    }
    cart_catch_up(sys->cart, ctx->master_clock);
    interp_apu_catch_up(ctx);
}

void frame_driver_render_lines() {
    snes_system* sys = snes_sys;
    if (sys == nullptr) return;
    snes_set_hdma_inline(sys, false);
    ppu_render_begin(sys->ppu);
    // HDMA starts from the display start: an HDMAEN write replayed from the
    // V-blank before it changes nothing there.
    hdma_replay replay = hdma_replay_begin(sys->dma);
    // HDMA writes in the H-blank of line n - 1, after that line's CPU writes,
    // and line n is drawn with them; so line 0's transfer is the first entry's
    // first line and an entry of k lines covers exactly k display lines.
    for (int line = 1; line <= ppu_visible_lines; line++) {
        ppu_replay_to_line(sys->ppu, line - 1);
        uint8_t hdmaen = 0;
        if (ppu_take_hdmaen(&hdmaen)) hdma_replay_hdmaen(sys->dma, &replay, hdmaen);
        hdma_run_line(sys->dma);
        ppu_run_line(sys->ppu, line);
    }
    hdma_replay_end(sys->dma, replay);
    ppu_render_end(sys->ppu);
}

void frame_driver_reset() {
    frame_vector = 0;
    frame_started = 0;
    frame_wait = 0;
}
