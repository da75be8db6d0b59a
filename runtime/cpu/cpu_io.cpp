/*
 * Serves the CPU's joypad, interrupt-control, arithmetic, timer and DMA registers at $4016/$4017
 * and $4200..$421F. Writes and reads work on fields of snes_system that the beam, IRQ and joypad
 * code share, so reading a status register can clear flags those parts set. Reading HVBJOY from
 * generated code also moves the beam forward by a fixed step, so polling loops make progress.
 * Register tracing depends on an environment variable read once.
 */
#include "runtime/cpu/cpu_io.h"

#include <cstdio>

#include "platform/env.h"
#include "ppu/ppu_ports.h"
#include "runtime/dma/dma.h"
#include "runtime/dma/dma_general.h"
#include "runtime/cpu/joypad.h"
#include "runtime/system/snes_system.h"

// The last value written to HDMAEN, kept outside the switch so other code can see it.
uint8_t hdmaen_last = 0;

namespace {

// hpos units added per HVBJOY read; e.g. from hpos 0 a guest loop needs snes_line_cycles / 64
// reads to reach the next line.
constexpr uint32_t hvbjoy_poll_advance = 64;

// Caps trace output at 20 NMITIMEN and 30 MDMAEN writes per run.
int nmitimen_trace_count = 0;
int mdmaen_trace_count = 0;

// A guest loop polling HVBJOY from generated code sees the beam move without
// a bus catch-up on every read: no clock, no IRQ, no HDMA.
void hvbjoy_poll_advance_beam(snes_system* sys) {
    uint32_t remaining = hvbjoy_poll_advance;
    while (remaining > 0) {
        // The step never crosses a line end, so the line-change code below runs at each boundary.
        uint32_t step = snes_line_cycles - sys->hpos;
        if (step > remaining) step = remaining;
        // Auto-joypad reading starts only when the beam stands exactly at the start of the vblank
        // line.
        if (sys->auto_joypad_enable && sys->vpos == snes_vblank_line && sys->hpos == 0) {
            sys->auto_joypad_busy = snes_auto_joypad_cycles;
            joypad_auto_read(sys);
        }
        // Counts the busy time down by the step, stopping at 0.
        if (sys->auto_joypad_busy != 0) sys->auto_joypad_busy = step >= sys->auto_joypad_busy ? 0 : sys->auto_joypad_busy - step;
        sys->hpos = uint16_t(sys->hpos + step);
        if (sys->hpos >= snes_line_cycles) {
            sys->hpos = 0;
            sys->vpos += 1;
            if (sys->vpos == snes_vblank_line) {
                sys->in_vblank = 1;
                ppu_log_vblank_flip();
            } else if (sys->vpos == snes_lines_per_frame) {
                sys->vpos = 0;
                sys->in_vblank = 0;
                sys->irq_fired_this_frame = 0;
            }
        }
        remaining -= step;
    }
    // Derived from the final line, so a jump past vblank start within one call still shows vblank.
    sys->hvbjoy_vblank = sys->vpos >= snes_vblank_line;
}

// MDMAEN: the transfer runs with its time, between HDMA's line events.
void general_dma(snes_system* sys, uint8_t value) {
    dma_controller* dma = sys->dma;
    // Prints each enabled channel's registers for the first 30 nonzero writes.
    if (reg_trace_enabled() && value != 0 && mdmaen_trace_count < 30) {
        mdmaen_trace_count += 1;
        for (int n = 0; n < 8; n++) {
            if (!(value >> n & 1)) continue;
            const dma_channel& ch = dma->channels[n];
            std::fprintf(stderr, "[DMA_TRIG] ch%d bAdr=$%02X src=%02X:%04X size=$%04X\n", n, ch.bbad, ch.a1b, ch.a1t,
                         ch.das);
        }
    }
    // Runs after the trace, so the printed registers are those before the transfer.
    dma_general_run(sys, value);
}

}  // namespace

bool reg_trace_enabled() {
    // The static lambda runs once, so later changes to the variable are ignored; any nonempty
    // value not starting with '0' enables tracing.
    static const bool enabled = [] {
        const char* value = platform_getenv("OSTREL_REG_TRACE");
        return value != nullptr && value[0] != '\0' && value[0] != '0';
    }();
    return enabled;
}

void snes_write_io(snes_system* sys, uint16_t address, uint8_t value) {
    switch (address) {
    case 0x4016:
        joypad_strobe_write(sys, value);
        break;
    case 0x4200:
        sys->auto_joypad_enable = value & 1;
        // Clearing bit 0 cancels an automatic read in progress.
        if (!(value & 1)) sys->auto_joypad_busy = 0;
        sys->hirq_enable = value >> 4 & 1;
        sys->virq_enable = value >> 5 & 1;
        if (reg_trace_enabled() && nmitimen_trace_count < 20) {
            nmitimen_trace_count += 1;
            std::fprintf(stderr, "[CPU_W] $4200=$%02X (NMI=%d IRQ_h=%d IRQ_v=%d AJR=%d)\n", value, value >> 7 & 1,
                         value >> 4 & 1, value >> 5 & 1, value & 1);
        }
        sys->nmi_enable = value >> 7 & 1;
        // With both IRQ sources off, a pending IRQ flag is dropped.
        if (!sys->hirq_enable && !sys->virq_enable) sys->irq_flag = 0;
        break;
    case 0x4201:
        // A 1-to-0 change of bit 7 latches the beam counters through PPU register $37.
        if (!(value & 0x80) && sys->wrio_latch) ppu_read(sys->ppu, 0x37);  // latch the counters
        sys->wrio_latch = value >> 7 & 1;
        joypad_wrio_write(sys, value);
        break;
    case 0x4202:
        sys->wrmpya = value;
        break;
    case 0x4203:
        // Multiplies by the earlier WRMPYA byte, e.g. $FF * $FF gives $FE01 in RDMPY.
        sys->rdmpy = uint16_t(sys->wrmpya * value);
        break;
    case 0x4204:
        sys->wrdiv = uint16_t((sys->wrdiv & 0xFF00) | value);
        break;
    case 0x4205:
        sys->wrdiv = uint16_t((sys->wrdiv & 0x00FF) | value << 8);
        break;
    case 0x4206:
        // Division by zero yields quotient $FFFF with the dividend as the remainder.
        if (value != 0) {
            sys->rddiv = uint16_t(sys->wrdiv / value);
            sys->rdmpy = uint16_t(sys->wrdiv % value);
        } else {
            sys->rddiv = 0xFFFF;
            sys->rdmpy = sys->wrdiv;
        }
        break;
    case 0x4207:
        sys->htime = uint16_t((sys->htime & 0x100) | value);
        break;
    case 0x4208:
        sys->htime = uint16_t((sys->htime & 0xFF) | (value & 1) << 8);
        break;
    case 0x4209:
        sys->vtime = uint16_t((sys->vtime & 0x100) | value);
        // Counts an enabled V-IRQ line set to a line already passed in the visible part of the
        // frame, keeping the latest value and line.
        if (sys->virq_enable && sys->vpos < snes_vblank_line && sys->vtime < sys->vpos) {
            sys->vtime_behind_count += 1;
            sys->vtime_behind_value = sys->vtime;
            sys->vtime_behind_line = sys->vpos;
        }
        break;
    case 0x420A:
        sys->vtime = uint16_t((sys->vtime & 0xFF) | (value & 1) << 8);
        break;
    case 0x420B:
        general_dma(sys, value);
        break;
    case 0x420C:
        hdmaen_last = value;
        ppu_write_log_add(0x420C, value);
        ppu_log_reg_write(0x420C, sys->vpos, value);
        // Recorded and logged first, then the channel mask goes to the HDMA start.
        dma_start(sys->dma, value, true);
        break;
    default:
        break;
    }
}

uint8_t snes_read_io(snes_system* sys, uint16_t address) {
    switch (address) {
    case 0x4016:
        return joypad_serial_read(sys, 0);
    case 0x4017:
        return joypad_serial_read(sys, 1);
    case 0x4210: {
        // Bit 7 reports vblank or a pending NMI; reading clears both, so a second read returns
        // $02.
        const uint8_t value = (sys->in_vblank || sys->nmi_flag) ? 0x82 : 0x02;
        sys->nmi_flag = 0;
        sys->in_vblank = 0;
        return value;
    }
    case 0x4211: {
        // Reading acknowledges the IRQ flag.
        const uint8_t value = sys->irq_flag ? 0x80 : 0x00;
        sys->irq_flag = 0;
        return value;
    }
    case 0x4212:
        // The beam moves only when the interpreter is not running.
        if (!interp_active) hvbjoy_poll_advance_beam(sys);
        // Bit 7 is vblank, bit 6 is the beam past the HDMA point, bit 0 is auto-joypad busy.
        return uint8_t(((sys->hvbjoy_vblank || sys->vpos >= snes_vblank_line) ? 0x80 : 0) |
                       (sys->hpos >= snes_hdma_point ? 0x40 : 0) | (sys->auto_joypad_busy != 0 ? 0x01 : 0));
    case 0x4213:
        return joypad_rdio_bits();
    case 0x4214:
        return uint8_t(sys->rddiv);
    case 0x4215:
        return uint8_t(sys->rddiv >> 8);
    case 0x4216:
        return uint8_t(sys->rdmpy);
    case 0x4217:
        return uint8_t(sys->rdmpy >> 8);
    default:
        // $4218..$421F hold the joypad results; every other unhandled address reads 0.
        if (address >= 0x4218 && address <= 0x421F) return joypad_reg_read(sys, address);
        return 0;
    }
}
