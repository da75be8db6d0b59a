// The DMA controller: general DMA between the A bus and the B bus, run
// inside the MDMAEN write (runtime/dma/dma_general.h paces it against the line
// events), and table-driven HDMA per line.
#pragma once
#include <cstddef>
#include <cstdint>

struct snes_system;
struct state_stream;

// One channel's registers and progress; stored byte for byte in save states.
struct dma_channel {
    uint8_t bbad;  // $43x1
    uint8_t gap1;
    uint16_t a1t;  // $43x2/3: A-bus address, HDMA table start
    uint8_t a1b;   // $43x4
    uint8_t gap5;
    uint16_t das;  // $43x5/6: byte count (0 = 65,536), HDMA indirect address
    uint8_t dasb;  // $43x7: HDMA indirect bank
    uint8_t gap9;
    uint16_t a2a;  // $43x8/9: HDMA table address
    uint8_t ntrl;  // $43xA: HDMA line counter, bit 7 repeat
    uint8_t byte_43xb;
    uint8_t armed;
    uint8_t hdma_enabled;
    uint8_t mode;       // DMAP bits 0-2
    uint8_t fixed;      // DMAP bit 3
    uint8_t decrement;  // DMAP bit 4
    uint8_t indirect;   // DMAP bit 6
    uint8_t from_b;     // DMAP bit 7
    uint8_t dmap_bit5;
    uint8_t hdma_do_transfer;
    uint8_t hdma_terminated;
    uint8_t unit_index;  // 0-3 inside the transfer unit
    uint8_t gap25;
};
static_assert(sizeof(dma_channel) == 26);
static_assert(offsetof(dma_channel, a1t) == 2);
static_assert(offsetof(dma_channel, das) == 6);
static_assert(offsetof(dma_channel, a2a) == 10);
static_assert(offsetof(dma_channel, ntrl) == 12);
static_assert(offsetof(dma_channel, armed) == 14);
static_assert(offsetof(dma_channel, mode) == 16);
static_assert(offsetof(dma_channel, from_b) == 20);
static_assert(offsetof(dma_channel, unit_index) == 24);

// The registers HDMA reads of one channel.
struct hdma_channel_setup {
    uint16_t a1t;
    uint8_t a1b;
    uint8_t bbad;
    uint8_t dasb;
    uint8_t mode;
    uint8_t indirect;
};

// What a frame's HDMA starts from: the channels enabled when its display
// started and the registers they had then. The picture is drawn after the
// frame, when the CPU may have changed both for the next one.
struct hdma_display_start {
    uint8_t enabled;
    hdma_channel_setup channels[8];
};

struct dma_controller {
    snes_system* system;
    uint8_t hdma_init_pending;  // bit n: channel n enabled mid-frame, table not loaded
    dma_channel channels[8];
    uint32_t wait_cycles;
    uint8_t active;
    hdma_display_start display_start;  // not saved: every frame takes it anew at line 0
};

constexpr uint32_t dma_section_size = 222;
constexpr uint32_t dma_section_size_old = 216;

dma_controller* dma_create(snes_system* system);
void dma_init(dma_controller* dma);
uint8_t dma_reg_read(dma_controller* dma, uint16_t address);
void dma_reg_write(dma_controller* dma, uint16_t address, uint8_t value);
// Effect of a write to MDMAEN (hdma false) or HDMAEN (hdma true).
void dma_start(dma_controller* dma, uint8_t value, bool hdma);
// One step of a general DMA; false when none is in progress. The MDMAEN
// write itself paces the channels with dma_general_run instead.
bool dma_step(dma_controller* dma);
// Moves up to max_bytes of channel n's general DMA; returns the bytes moved.
uint32_t dma_channel_move(dma_controller* dma, int n, uint32_t max_bytes);
// HDMA has priority over general DMA on the same channel: the frame-start
// table load stops the general DMA of every HDMA channel, and a line
// transfer (0 = line 0's) stops it on each channel whose table, started at
// table_start[n] this frame, still runs.
void hdma_frame_start_stops_dma(dma_controller* dma);
void hdma_line_stops_dma(dma_controller* dma, uint32_t transfer, const uint16_t table_start[8]);
void hdma_frame_init(dma_controller* dma);
void hdma_run_line(dma_controller* dma);
uint8_t hdma_init_pending_get(const dma_controller* dma);
void hdma_init_pending_set(dma_controller* dma, uint8_t mask);
void dma_serialize(dma_controller* dma, state_stream* s);
bool dma_debug_enabled();
