// The HDMA of a frame replayed after the frame, from its display start.
#include "runtime/dma/hdma_replay.h"

namespace {

// Only the six registers the record holds are copied; every other field of the channel stays with
// the channel.
hdma_channel_setup setup_of(const dma_channel& ch) {
    return hdma_channel_setup{ch.a1t, ch.a1b, ch.bbad, ch.dasb, ch.mode, ch.indirect};
}

// Swaps the registers HDMA reads between a channel and a record, so a
// second swap puts both back.
void exchange_setup(dma_channel& ch, hdma_channel_setup& setup) {
    // The record is copied first because the next line overwrites it with the channel's values,
    // and the copy is what the channel receives.
    const hdma_channel_setup held = setup;
    setup = setup_of(ch);
    ch.a1t = held.a1t;
    ch.a1b = held.a1b;
    ch.bbad = held.bbad;
    ch.dasb = held.dasb;
    ch.mode = held.mode;
    ch.indirect = held.indirect;
}

}  // namespace

// With a null controller nothing is recorded. Bit n of enabled mirrors channel n's hdma_enabled,
// and every channel's registers are taken whether it is enabled or not.
void hdma_display_start_take(dma_controller* dma) {
    if (dma == nullptr) return;
    hdma_display_start& start = dma->display_start;
    start.enabled = 0;
    for (int n = 0; n < 8; n++) {
        const dma_channel& ch = dma->channels[n];
        if (ch.hdma_enabled) start.enabled |= uint8_t(1 << n);
        start.channels[n] = setup_of(ch);
    }
}

// The CPU's enable bits are saved before being overwritten with the display start's. Only channels
// enabled at the display start swap registers, so their records then hold the CPU's registers
// until a second swap returns them.
hdma_replay hdma_replay_begin(dma_controller* dma) {
    hdma_replay replay{};
    if (dma == nullptr) return replay;
    replay.display_start_channels = dma->display_start.enabled;
    replay.cpu_init_pending = dma->hdma_init_pending;
    for (int n = 0; n < 8; n++) {
        dma_channel& ch = dma->channels[n];
        if (ch.hdma_enabled) replay.cpu_enabled |= uint8_t(1 << n);
        ch.hdma_enabled = replay.display_start_channels >> n & 1;
        if (ch.hdma_enabled) exchange_setup(ch, dma->display_start.channels[n]);
    }
    // The CPU's init bit is already held in replay.cpu_init_pending, so it can be cleared here
    // before hdma_frame_init; hdma_replay_end puts it back.
    dma->hdma_init_pending = 0;
    hdma_frame_init(dma);
    return replay;
}

void hdma_replay_hdmaen(dma_controller* dma, hdma_replay* replay, uint8_t value) {
    if (dma == nullptr) return;
    for (int n = 0; n < 8; n++) {
        dma_channel& ch = dma->channels[n];
        const uint8_t bit = uint8_t(1 << n);
        // A channel that still holds display-start registers but has been disabled swaps back to
        // the CPU's registers before dma_start. Clearing its bit stops hdma_replay_end from
        // swapping it a second time.
        if ((value & bit) && !ch.hdma_enabled && (replay->display_start_channels & bit)) {
            exchange_setup(ch, dma->display_start.channels[n]);
            replay->display_start_channels &= uint8_t(~bit);
        }
    }
    dma_start(dma, value, true);
}

void hdma_replay_end(dma_controller* dma, const hdma_replay& replay) {
    if (dma == nullptr) return;
    for (int n = 0; n < 8; n++) {
        dma_channel& ch = dma->channels[n];
        // Only channels still on display-start registers swap, which restores both the CPU's
        // registers and the display-start record.
        if (replay.display_start_channels >> n & 1) exchange_setup(ch, dma->display_start.channels[n]);
        ch.hdma_enabled = replay.cpu_enabled >> n & 1;
    }
    dma->hdma_init_pending = replay.cpu_init_pending;
}
