// The frame driver draws a frame's picture after the frame and replays its
// HDMA while it does (runtime/system/frame_driver.h). The replay starts
// from the display start, which the bus timing records at the start of
// line 0: by the time the picture is drawn the CPU may have changed HDMAEN
// and the channels' registers for the next frame.
#pragma once
#include <cstdint>

#include "runtime/dma/dma.h"

// Records the display start; the bus timing calls it at the start of line 0
// (dma_init records the power-on one).
void hdma_display_start_take(dma_controller* dma);

// The frame's HDMA replayed after the frame, while its picture is drawn.
struct hdma_replay {
    uint8_t display_start_channels;  // running on the display start's registers
    uint8_t cpu_enabled;             // HDMAEN and the init mask as the CPU left them
    uint8_t cpu_init_pending;
};
// Starts from the display start: the channels enabled then take the
// registers they had then, and their tables load.
hdma_replay hdma_replay_begin(dma_controller* dma);
// An HDMAEN write of the display, replayed at its line: a channel it enables
// loads its table from the registers the CPU left at the frame's end.
void hdma_replay_hdmaen(dma_controller* dma, hdma_replay* replay, uint8_t value);
// Gives every channel back the registers, HDMAEN bit and init bit the CPU
// left; the tables' progress stays.
void hdma_replay_end(dma_controller* dma, const hdma_replay& replay);
