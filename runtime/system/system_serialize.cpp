/*
 * Transfers the whole console through one state stream in a fixed order: CPU registers, APU, DMA,
 * PPU, cartridge, timing block, work RAM, WMADD, joypad serial state, joypad module and in_vblank.
 * The version from snes_state_version decides which pieces are present. States of version 7 or
 * lower whose PPU chunk head appears right after an old-size DMA section are read with the old DMA
 * and timing layouts. Afterwards the emulation flag is cleared and values that index tables or
 * name beam positions are forced into range.
 */
#include "runtime/system/system_serialize.h"

#include <bit>
#include <cstring>

#include "persist/stream/state_stream.h"
#include "ppu/ppu.h"
#include "runtime/apu/apu.h"
#include "runtime/cart/cart.h"
#include "runtime/dma/dma.h"
#include "runtime/cpu/joypad.h"
#include "runtime/system/snes_system.h"
#include "runtime/system/state_version.h"

static_assert(std::endian::native == std::endian::little, "body fields are stored as the object's bytes");

namespace {

constexpr uint8_t ppu_chunk_head[8] = {'P', 'P', 'U', '0', 0x60, 0x04, 0x01, 0x00};  // "PPU0", 66,656
// Ties the three little-endian length bytes of the marker to snes_ppu_chunk_length.
static_assert((ppu_chunk_head[4] | ppu_chunk_head[5] << 8 | ppu_chunk_head[6] << 16) == snes_ppu_chunk_length);

uint16_t get16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

// The marker is peeked at the offset where the PPU chunk would begin if the DMA section had the
// old size.
bool old_layout_marker(state_stream* s) {
    uint8_t marker[8];
    return state_peek(s, dma_section_size_old, marker, sizeof marker) &&
           std::memcmp(marker, ppu_chunk_head, sizeof marker) == 0;
}

// The 216-byte DMA section of old states: the channel records, then the
// controller's wait count and active flag four and two bytes earlier than now.
void read_old_dma(dma_controller* dma, state_stream* s) {
    uint8_t scratch[dma_section_size_old] = {};
    state_transfer(s, scratch, sizeof scratch);
    std::memcpy(dma->channels, scratch, sizeof dma->channels);
    std::memcpy(&dma->wait_cycles, scratch + 208, sizeof dma->wait_cycles);
    dma->active = scratch[212] != 0;
    // Old states hold no pending HDMA init, so it is cleared.
    hdma_init_pending_set(dma, 0);
}

// The 40-byte timing block of old states; fields it lacks become 0.
void read_old_timing(snes_system* sys, state_stream* s) {
    uint8_t t[snes_timing_block_size_old] = {};
    state_transfer(s, t, sizeof t);
    // Zeroes every field from hirq_enable to the end of the object, including the IRQ statistics,
    // reserved bytes and the latches the old block never held.
    std::memset(&sys->hirq_enable, 0, sizeof(snes_system) - offsetof(snes_system, hirq_enable));
    sys->hpos = get16(t + 0);
    sys->vpos = get16(t + 2);
    std::memcpy(&sys->apu_debt, t + 8, sizeof sys->apu_debt);
    sys->hirq_enable = t[16];
    sys->virq_enable = t[17];
    sys->nmi_enable = t[18];
    sys->htime = get16(t + 20);
    sys->vtime = get16(t + 22);
    sys->nmi_flag = t[24];
    sys->irq_flag = t[25];
    // The old flags are reduced to 0 or 1.
    sys->hvbjoy_vblank = t[26] != 0;
    sys->auto_joypad_enable = t[27] != 0;
    sys->auto_joypad_busy = get16(t + 28);
    sys->rdmpy = get16(t + 32);
    sys->wrdiv = get16(t + 34);
    sys->rddiv = get16(t + 36);
}

void transfer_joypad_serial(snes_system* sys, state_stream* s) {
    state_transfer(s, &sys->joy_strobe, 1);
    state_transfer(s, &sys->joy_serial_count[0], 1);
    state_transfer(s, &sys->joy_serial_count[1], 1);
    state_transfer(s, &sys->joy_serial_latch[0], 2);
    state_transfer(s, &sys->joy_serial_latch[1], 2);
}

uint8_t bit(uint8_t value) { return value & 1; }

// A state read from a file may be damaged or crafted: values that index
// arrays or name beam positions are brought into range, so nothing can reach
// outside the machine's tables. Values a healthy machine holds pass unchanged.
void bring_into_range(snes_system* sys) {
    snes_cpu_regs* r = sys->cpu_regs;
    // flag_c through flag_e are nine consecutive bytes (offsets 14 to 22), each reduced to its low
    // bit. For example, 2 becomes 0.
    for (uint8_t* flag = &r->flag_c; flag <= &r->flag_e; flag++) *flag = bit(*flag);
    r->stopped = bit(r->stopped);

    for (dma_channel& ch : sys->dma->channels) {
        ch.mode &= 7;
        ch.unit_index &= 3;
    }
    sys->dma->active = sys->dma->active != 0;

    // An out-of-range beam position is reset to 0, not masked.
    if (sys->hpos >= snes_line_cycles) sys->hpos = 0;
    if (sys->vpos >= snes_lines_per_frame) sys->vpos = 0;
    // After masking, a timer can still be up to 0x1FF, which the timing code treats as never
    // matching.
    sys->htime &= 0x1FF;
    sys->vtime &= 0x1FF;
    // WMADD is limited to 17 bits, so it always indexes inside the 128 KiB work RAM.
    sys->wram_port &= snes_wram_size - 1;
    sys->in_vblank = bit(sys->in_vblank);
    sys->joy_strobe = bit(sys->joy_strobe);

    for (uint8_t& on : joypad.multitap) on = bit(on);
    for (uint8_t& on : joypad.io_select) on = bit(on);
    for (uint8_t& on : joypad.seat_connected) on = bit(on);
}

}  // namespace

void snes_system_serialize(snes_system* sys, state_stream* s) {
    const uint32_t version = snes_state_version();
    snes_cpu_regs_serialize(sys->cpu_regs, s);
    apu_serialize(sys->apu, s);

    const bool old_layout = version <= 7 && old_layout_marker(s);
    if (old_layout) {
        read_old_dma(sys->dma, s);
    } else {
        dma_serialize(sys->dma, s);
    }
    ppu_serialize(sys->ppu, s);
    cart_serialize(sys->cart, s);

    // States of version 5 or lower have no timing block, so the timing fields keep their current
    // values.
    if (version > 5) {
        if (old_layout) {
            read_old_timing(sys, s);
        } else {
            state_transfer(s, &sys->hpos, snes_timing_block_size);
        }
    }
    state_transfer(s, sys->wram, snes_wram_size);
    state_transfer(s, &sys->wram_port, sizeof sys->wram_port);

    // States older than version 7 carry no serial joypad state, so it starts cleared.
    if (version >= 7) {
        transfer_joypad_serial(sys, s);
    } else {
        sys->joy_strobe = 0;
        sys->joy_serial_count[0] = sys->joy_serial_count[1] = 0;
        sys->joy_serial_latch[0] = sys->joy_serial_latch[1] = 0;
    }
    if (version >= 8) joypad_serialize(s);
    if (version >= 10) {
        state_transfer(s, &sys->in_vblank, 1);
    } else {
        sys->in_vblank = 0;
    }
    // Every transfer leaves the CPU in native mode, whatever the stream held.
    sys->cpu_regs->flag_e = 0;
    bring_into_range(sys);
}
