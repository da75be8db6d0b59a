#include "runtime/dma/dma_general.h"

#include "runtime/dma/dma.h"
#include "runtime/system/snes_system.h"

namespace {

constexpr uint32_t dma_base_cost = 12;
constexpr uint32_t dma_channel_cost = 8;
constexpr uint32_t dma_byte_cost = 8;

// The beam as the transfer sees it, kept here because the bus timing may
// stop short at an IRQ point and catch up later.
struct dma_beam {
    snes_system* sys;
    uint32_t line;
    uint32_t h;
    bool charge_stopped;  // no clock hook: an IRQ ended the charge, the rest is free
    uint16_t table_start[8];
};

void charge(dma_beam& beam, uint32_t cycles) {
    beam.h += cycles;
    while (beam.h >= snes_line_cycles) {
        beam.h -= snes_line_cycles;
        beam.line = beam.line + 1 == snes_lines_per_frame ? 0 : beam.line + 1;
    }
    if (dma_clock_hook != nullptr) {
        dma_clock_hook(beam.sys, cycles);
    } else if (!beam.charge_stopped) {
        const uint32_t done = snes_timing_advance(beam.sys, cycles, true);
        beam.sys->master_clock += done;
        if (done < cycles) beam.charge_stopped = true;
    }
}

// Cycles to the next HDMA event after the beam: the frame-start table load
// at the start of line 0, or a visible line's transfer at its HDMA point.
uint32_t cycles_to_event(const dma_beam& beam, bool* frame_start) {
    const uint32_t to_frame = beam.line == 0 && beam.h == 0
                                  ? snes_frame_cycles
                                  : (snes_lines_per_frame - beam.line) * snes_line_cycles - beam.h;
    uint32_t to_transfer;
    if (beam.line < snes_vblank_line && beam.h < snes_hdma_point) {
        to_transfer = snes_hdma_point - beam.h;
    } else if (beam.line + 1 < snes_vblank_line) {
        to_transfer = snes_line_cycles - beam.h + snes_hdma_point;
    } else {
        to_transfer = to_frame + snes_hdma_point;
    }
    *frame_start = to_frame < to_transfer;
    return *frame_start ? to_frame : to_transfer;
}

void hdma_event(dma_beam& beam, bool frame_start) {
    dma_controller* dma = beam.sys->dma;
    if (frame_start) {
        // The tables start over from A1T as it stands now.
        for (int n = 0; n < 8; n++) beam.table_start[n] = dma->channels[n].a1t;
        hdma_frame_start_stops_dma(dma);
    } else {
        hdma_line_stops_dma(dma, beam.line, beam.table_start);
    }
}

// Spends time, running the HDMA events it passes (an event exactly at the
// end included).
void spend(dma_beam& beam, uint32_t cycles) {
    while (cycles > 0) {
        bool frame_start = false;
        const uint32_t to_event = cycles_to_event(beam, &frame_start);
        if (cycles < to_event) {
            charge(beam, cycles);
            return;
        }
        charge(beam, to_event);
        hdma_event(beam, frame_start);
        cycles -= to_event;
    }
}

}  // namespace

void dma_general_run(snes_system* sys, uint8_t value) {
    dma_controller* dma = sys->dma;
    if (dma_clock_hook != nullptr) dma_clock_hook(sys, 0);  // the bus catches up to the write
    dma_beam beam{sys, sys->vpos, sys->hpos, false, {}};
    // The frame's tables started where A1T points unless a frame start
    // passes during the transfer.
    for (int n = 0; n < 8; n++) beam.table_start[n] = dma->channels[n].a1t;
    dma_start(dma, value, false);
    spend(beam, dma_base_cost);
    for (int n = 0; n < 8; n++) {
        if (!dma->channels[n].armed) continue;
        spend(beam, dma_channel_cost);
        while (dma->channels[n].armed) {
            // The bytes that start before the next event move, then their time passes.
            bool frame_start = false;
            const uint32_t to_event = cycles_to_event(beam, &frame_start);
            const uint32_t moved = dma_channel_move(dma, n, (to_event + dma_byte_cost - 1) / dma_byte_cost);
            spend(beam, moved * dma_byte_cost);
        }
    }
    dma->active = 0;
    dma->wait_cycles = 0;
}
