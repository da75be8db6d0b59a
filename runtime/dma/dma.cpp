/*
 * Emulates the DMA controller: the per-channel registers $43x0-$43xF, general DMA between the A
 * bus and the B bus, HDMA table loads and per-line unit writes, and the save-state section.
 * dma_start takes MDMAEN and HDMAEN writes. A general transfer then advances either through
 * dma_step, timed by wait_cycles, or through dma_channel_move, paced by its caller; both move
 * bytes with move_one_byte. That path takes decompressed bytes from an S-DD1 chip when the
 * cartridge has one and the channel is armed on it. HDMA runs hdma_frame_init at frame start and
 * hdma_run_line each line. A channel enabled mid-frame gets its table loaded on the next line
 * through hdma_init_pending. Debug traces depend on OSTREL_DMA_DEBUG and are capped per process.
 */
#include "runtime/dma/dma.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "coprocessors/sdd1/sdd1.h"
#include "coprocessors/sdd1/sdd1_dma.h"
#include "persist/stream/state_stream.h"
#include "platform/env.h"
#include "ppu/ppu_ports.h"
#include "runtime/bus/bus.h"
#include "runtime/cart/cart.h"
#include "runtime/dma/hdma_replay.h"
#include "runtime/system/snes_system.h"

// wait_cycles is copied into the record with memcpy, so this pins the stored bytes to
// little-endian order.
static_assert(std::endian::native == std::endian::little, "save-state records are stored as host bytes");

namespace {

// Indexed by mode (DMAP bits 0-2): bytes per unit, and the offset added to BBAD for each byte.
// Example: mode 1 writes BBAD+0 then BBAD+1, and mode 4 writes BBAD+0 to +3. General DMA cycles
// unit_index 0-3 whatever the unit size, so every row has four entries.
constexpr uint8_t unit_bytes[8] = {1, 2, 2, 4, 4, 4, 2, 4};
constexpr uint8_t unit_offsets[8][4] = {
    {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1},
    {0, 1, 2, 3}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1},
};

// dma_step pays these off two cycles per call: 16 at start, 6 per byte, and 8 more when a channel
// finishes.
constexpr uint32_t dma_start_wait = 16;
constexpr uint32_t dma_byte_wait = 6;
constexpr uint32_t dma_channel_end_wait = 8;

// Trace line caps per process.
int trace_cfg_count[3] = {0, 0, 0};
int trace_arm_count = 0;
int trace_sdd1_arm_count = 0;
int trace_sdd1_byte_count = 0;
int trace_cgram_count = 0;
// Keeps the not-ROM warning to at most one per process.
bool not_rom_warned = false;

// 24-bit bus address with the bank in bits 16-23. Example: bank $7E, $2000 gives $7E2000.
inline uint32_t a_address(uint8_t bank, uint16_t address) { return uint32_t(bank) << 16 | address; }

// Gives the unknown type when there is no system or cart, so sdd1_of returns null then.
inline uint8_t cart_type_of(const dma_controller* dma) {
    const snes_cart* cart = dma->system != nullptr ? dma->system->cart : nullptr;
    return cart != nullptr ? cart->type : uint8_t(cart_type_unknown);
}

inline sdd1* sdd1_of(const dma_controller* dma) {
    return cart_type_of(dma) == cart_type_sdd1 ? dma->system->cart->sdd1 : nullptr;
}

// For B to A, reads the B-bus register and writes the A address. For A to B, an S-DD1 channel that
// reports ready supplies the byte and the A address is not read; otherwise the A bus is read. The
// write source is set to DMA for the transfer, then set back to CPU, not to its earlier value.
void dma_transfer_byte(dma_controller* dma, uint16_t address, uint8_t bank, uint8_t b_address, bool from_b, int channel) {
    snes_system* sys = dma->system;
    ppu_cur_write_source = ppu_write_source_dma;
    if (from_b) {
        snes_write(sys, a_address(bank, address), snes_read_bbus(sys, b_address));
    } else if (sdd1* chip = sdd1_of(dma); chip != nullptr && sdd1_channel_ready(chip, channel)) {
        uint8_t value = sdd1_dma_read_byte(chip, channel);
        if (dma_debug_enabled() && trace_sdd1_byte_count < 30) {
            trace_sdd1_byte_count += 1;
            std::fprintf(stderr, "[SDD1_DMA] ch%d bAdr=$%02X val=$%02X\n", channel, b_address, value);
        }
        snes_write_bbus(sys, b_address, value);
    } else {
        uint8_t value = snes_read(sys, a_address(bank, address));
        if (dma_debug_enabled() && (b_address == 0x21 || b_address == 0x22) && trace_cgram_count < 30) {
            trace_cgram_count += 1;
            std::fprintf(stderr, "[DMA_CGRAM] ch%d bAdr=$%02X val=$%02X src=%02X:%04X fullAddr=%06X\n", channel,
                         b_address, value, bank, address, a_address(bank, address));
        }
        snes_write_bbus(sys, b_address, value);
    }
    ppu_cur_write_source = ppu_write_source_cpu;
}

// A line-count byte of 0 terminates the channel for the rest of the frame. Indirect mode then
// reads a low-high pointer into DAS. A2A wraps within 16 bits, staying in bank A1B. Setting
// hdma_do_transfer means each new entry's first line transfers.
void hdma_load_entry(dma_controller* dma, dma_channel& ch) {
    snes_system* sys = dma->system;
    ch.ntrl = snes_read(sys, a_address(ch.a1b, ch.a2a));
    ch.a2a = uint16_t(ch.a2a + 1);
    ch.hdma_terminated = ch.ntrl == 0;
    if (ch.indirect && ch.ntrl != 0) {
        uint8_t low = snes_read(sys, a_address(ch.a1b, ch.a2a));
        uint8_t high = snes_read(sys, a_address(ch.a1b, uint16_t(ch.a2a + 1)));
        ch.das = uint16_t(low | high << 8);
        ch.a2a = uint16_t(ch.a2a + 2);
    }
    ch.hdma_do_transfer = !ch.hdma_terminated;
}

// One HDMA unit to the B bus, always A to B, from the table or the indirect address.
void hdma_write_unit(dma_controller* dma, dma_channel& ch) {
    snes_system* sys = dma->system;
    // Direct mode reads from A1B:A2A and advances A2A; indirect mode reads from DASB:DAS and
    // advances DAS. Example: mode 1 direct reads A2A and A2A+1 into BBAD and BBAD+1, leaving A2A 2
    // higher.
    for (int i = 0; i < unit_bytes[ch.mode]; i++) {
        uint8_t b_address = uint8_t(ch.bbad + unit_offsets[ch.mode][i]);
        uint32_t source;
        if (ch.indirect) {
            source = a_address(ch.dasb, ch.das);
            ch.das = uint16_t(ch.das + 1);
        } else {
            source = a_address(ch.a1b, ch.a2a);
            ch.a2a = uint16_t(ch.a2a + 1);
        }
        uint8_t value = snes_read(sys, source);
        ppu_cur_write_source = ppu_write_source_hdma;
        snes_write_bbus(sys, b_address, value);
        ppu_cur_write_source = ppu_write_source_cpu;
    }
}

// Registers 2, 3 and 4 map to kinds 0, 1 and 2. The caller passes only these, and each kind prints
// at most 40 lines.
void print_cfg_trace(int channel, uint8_t reg, uint8_t value, const dma_channel& ch, uint8_t old_bank) {
    int kind = reg - 2;  // $43x2, $43x3, $43x4
    if (trace_cfg_count[kind] >= 40) return;
    trace_cfg_count[kind] += 1;
    if (reg == 2) {
        std::fprintf(stderr, "[DMA_CFG] ch%d $43%01X(aAdr_lo)=$%02X -> aAdr=$%04X\n", channel, reg, value, ch.a1t);
    } else if (reg == 3) {
        std::fprintf(stderr, "[DMA_CFG] ch%d $43%01X(aAdr_hi)=$%02X -> aAdr=$%04X\n", channel, reg, value, ch.a1t);
    } else {
        std::fprintf(stderr, "[DMA_CFG] ch%d $43%01X(bank)=$%02X (was $%02X) src=%02X:%04X\n", channel, reg, value,
                     old_bank, ch.a1b, ch.a1t);
    }
}

// Diagnostics of a general-DMA start that do not change what it does.
void announce_general_dma(dma_controller* dma, uint8_t value) {
    // Checks only armed A-to-B channels on LoROM or DSP1 carts with bank $80 or above and address
    // below $8000. It reports the first such channel, once per process.
    const uint8_t type = cart_type_of(dma);
    if (!not_rom_warned && (type == cart_type_lorom || type == cart_type_dsp1)) {
        for (int n = 0; n < 8; n++) {
            const dma_channel& ch = dma->channels[n];
            if ((value >> n & 1) && !ch.from_b && ch.a1b >= 0x80 && ch.a1t < 0x8000) {
                not_rom_warned = true;
                std::fprintf(stderr,
                             "[dma] channel %d armed from $%02X:%04X, which is not ROM on this cartridge (%u bytes to "
                             "$21%02X)\n",
                             n, ch.a1b, ch.a1t, unsigned(ch.das), ch.bbad);
                break;
            }
        }
    }
}

}  // namespace

// Read on the first call only; any value set, even an empty one, turns it on.
bool dma_debug_enabled() {
    static const bool enabled = platform_getenv("OSTREL_DMA_DEBUG") != nullptr;
    return enabled;
}

dma_controller* dma_create(snes_system* system) {
    // With nothrow, allocation failure gives null instead of throwing.
    dma_controller* dma = new (std::nothrow) dma_controller{};
    if (dma == nullptr) return nullptr;
    dma->system = system;
    dma_init(dma);
    return dma;
}

void dma_init(dma_controller* dma) {
    for (dma_channel& ch : dma->channels) {
        ch = dma_channel{};
        // Every register starts as all ones (mode 7, all DMAP flags set). armed, hdma_enabled and
        // unit_index stay 0 from the value-initialisation above.
        ch.bbad = ch.a1b = ch.dasb = ch.ntrl = ch.byte_43xb = 0xFF;
        ch.a1t = ch.das = ch.a2a = 0xFFFF;
        ch.mode = 7;
        ch.fixed = ch.decrement = ch.indirect = ch.from_b = ch.dmap_bit5 = 1;
    }
    dma->hdma_init_pending = 0;
    dma->wait_cycles = 0;
    dma->active = 0;
    hdma_display_start_take(dma);
}

uint8_t dma_reg_read(dma_controller* dma, uint16_t address) {
    // Bits 4-6 choose the channel and the low nibble the register. Example: $4325 is channel 2,
    // DAS low byte. $43xB and $43xF share one byte; $43xC-$43xE read 0.
    const dma_channel& ch = dma->channels[(address >> 4) & 7];
    switch (address & 0xF) {
    case 0x0:
        return uint8_t(ch.mode | ch.fixed << 3 | ch.decrement << 4 | ch.dmap_bit5 << 5 | ch.indirect << 6 |
                       ch.from_b << 7);
    case 0x1: return ch.bbad;
    case 0x2: return uint8_t(ch.a1t);
    case 0x3: return uint8_t(ch.a1t >> 8);
    case 0x4: return ch.a1b;
    case 0x5: return uint8_t(ch.das);
    case 0x6: return uint8_t(ch.das >> 8);
    case 0x7: return ch.dasb;
    case 0x8: return uint8_t(ch.a2a);
    case 0x9: return uint8_t(ch.a2a >> 8);
    case 0xA: return ch.ntrl;
    case 0xB:
    case 0xF: return ch.byte_43xb;
    default: return 0;
    }
}

void dma_reg_write(dma_controller* dma, uint16_t address, uint8_t value) {
    const int channel = (address >> 4) & 7;
    const uint8_t reg = address & 0xF;
    dma_channel& ch = dma->channels[channel];
    // Captured before the switch so the bank trace can show the previous value.
    const uint8_t old_bank = ch.a1b;
    switch (reg) {
    case 0x0:
        ch.mode = value & 7;
        ch.fixed = value >> 3 & 1;
        ch.decrement = value >> 4 & 1;
        ch.dmap_bit5 = value >> 5 & 1;
        ch.indirect = value >> 6 & 1;
        ch.from_b = value >> 7 & 1;
        break;
    case 0x1: ch.bbad = value; break;
    // Each half of a 16-bit register is written alone and the other half is kept.
    case 0x2: ch.a1t = uint16_t((ch.a1t & 0xFF00) | value); break;
    case 0x3: ch.a1t = uint16_t((ch.a1t & 0x00FF) | value << 8); break;
    case 0x4: ch.a1b = value; break;
    case 0x5: ch.das = uint16_t((ch.das & 0xFF00) | value); break;
    case 0x6: ch.das = uint16_t((ch.das & 0x00FF) | value << 8); break;
    case 0x7: ch.dasb = value; break;
    case 0x8: ch.a2a = uint16_t((ch.a2a & 0xFF00) | value); break;
    case 0x9: ch.a2a = uint16_t((ch.a2a & 0x00FF) | value << 8); break;
    case 0xA: ch.ntrl = value; break;
    case 0xB:
    case 0xF: ch.byte_43xb = value; break;
    default: break;
    }
    if (reg >= 2 && reg <= 4 && dma_debug_enabled()) print_cfg_trace(channel, reg, value, ch, old_bank);
}

void dma_start(dma_controller* dma, uint8_t value, bool hdma) {
    // Only a channel not already enabled gets a pending bit, and disabling clears it. Example:
    // writing $03 then $07 leaves only channel 2 pending for the next hdma_run_line.
    if (hdma) {
        for (int n = 0; n < 8; n++) {
            dma_channel& ch = dma->channels[n];
            const uint8_t bit = uint8_t(1 << n);
            if (!(value & bit)) {
                dma->hdma_init_pending &= uint8_t(~bit);
            } else if (!ch.hdma_enabled) {
                dma->hdma_init_pending |= bit;
            }
            ch.hdma_enabled = (value & bit) != 0;
        }
        return;
    }
    announce_general_dma(dma, value);
    // A write of 0 disarms every channel and clears active without adding the start wait.
    for (int n = 0; n < 8; n++) dma->channels[n].armed = value >> n & 1;
    dma->active = value != 0;
    if (value != 0) dma->wait_cycles += dma_start_wait;

    const bool trace = dma_debug_enabled();
    sdd1* chip = sdd1_of(dma);
    for (int n = 0; n < 8; n++) {
        const dma_channel& ch = dma->channels[n];
        if (!ch.armed) continue;
        if (trace && chip != nullptr && trace_sdd1_arm_count < 20) {
            trace_sdd1_arm_count += 1;
            std::fprintf(stderr,
                         "[DMA_SDD1_ARM] ch%d mode=%d bAdr=$%02X src=%02X:%04X size=$%04X r4800=$%02X r4801=$%02X\n", n,
                         ch.mode, ch.bbad, ch.a1b, ch.a1t, ch.das, sdd1_read_reg(chip, 0x4800),
                         sdd1_read_reg(chip, 0x4801));
        }
        // Only A-to-B channels reading banks $C0 and above are armed on the chip;
        // dma_transfer_byte then asks it for their bytes.
        if (chip != nullptr && !ch.from_b && ch.a1b >= 0xC0) sdd1_channel_arm(chip, n, a_address(ch.a1b, ch.a1t), ch.das);
    }
    // The rest only traces.
    if (!trace) return;
    for (int n = 0; n < 8; n++) {
        const dma_channel& ch = dma->channels[n];
        if (!ch.armed || !(ch.bbad == 0x18 || ch.bbad == 0x19 || ch.bbad == 0x21 || ch.bbad == 0x22)) continue;
        if (trace_arm_count >= 50) break;
        trace_arm_count += 1;
        std::fprintf(stderr,
                     "[DMA_CH%d] mode=%d bAdr=$%02X src=%02X:%04X size=$%04X vmadd=$%04X fixed=%d dec=%d fromB=%d\n", n,
                     ch.mode, ch.bbad, ch.a1b, ch.a1t, ch.das,
                     ppu_vram_addr(dma->system != nullptr ? dma->system->ppu : nullptr), ch.fixed, ch.decrement,
                     ch.from_b);
    }
}

namespace {

// One byte of channel n's general DMA; true when it was the channel's last.
bool move_one_byte(dma_controller* dma, int n) {
    dma_channel& ch = dma->channels[n];
    // A1T steps by one unless fixed and wraps within its bank. DAS counts down, so a starting DAS
    // of 0 wraps to $FFFF and moves 65,536 bytes. Example: DAS 2 takes two calls, and the second
    // returns true and disarms.
    const uint8_t b_address = uint8_t(ch.bbad + unit_offsets[ch.mode][ch.unit_index]);
    ch.unit_index = (ch.unit_index + 1) & 3;
    dma_transfer_byte(dma, ch.a1t, ch.a1b, b_address, ch.from_b, n);
    if (!ch.fixed) ch.a1t = uint16_t(ch.decrement ? ch.a1t - 1 : ch.a1t + 1);
    ch.das = uint16_t(ch.das - 1);
    if (ch.das != 0) return false;
    ch.unit_index = 0;
    ch.armed = 0;
    return true;
}

// HDMA takes the channel: its general DMA stops where it stands (A1T and
// DAS keep the progress) and its remaining bytes are never moved.
void stop_general_dma(dma_channel& ch) {
    ch.armed = 0;
    ch.unit_index = 0;
}

// Does a table starting at `start` still run at line transfer `transfer`
// of the frame (0 = the transfer of line 0)? Walks the entries' line counts.
bool hdma_table_runs_at(dma_controller* dma, const dma_channel& ch, uint16_t start, uint32_t transfer) {
    // Entry size is 2 pointer bytes in indirect mode, a unit per line when bit 7 repeats,
    // otherwise one unit. A count of 0 in the low 7 bits means 128 lines. Example, mode 0 direct
    // with entries $05, $00: transfer 3 gives true, and transfer 5 reaches the terminator and
    // gives false.
    uint16_t at = start;
    uint32_t lines = 0;
    while (lines <= transfer) {
        const uint8_t ntrl = snes_read(dma->system, a_address(ch.a1b, at));
        if (ntrl == 0) return false;
        const uint32_t count = (ntrl & 0x7F) != 0 ? ntrl & 0x7F : 128;
        lines += count;
        const uint32_t data = ch.indirect ? 2 : unit_bytes[ch.mode] * ((ntrl & 0x80) ? count : 1);
        at = uint16_t(at + 1 + data);
    }
    return true;
}

}  // namespace

bool dma_step(dma_controller* dma) {
    // Returns false only when no general DMA is active.
    if (!dma->active) return false;
    if (dma->wait_cycles != 0) {
        // Takes two cycles per call, or the last one when one remains. Example: the start wait of
        // 16 takes 8 calls.
        dma->wait_cycles -= dma->wait_cycles >= 2 ? 2 : dma->wait_cycles;
        return true;
    }
    int n = 0;
    while (n < 8 && !dma->channels[n].armed) n++;
    if (n == 8) {
        dma->active = 0;
        return true;
    }
    dma->wait_cycles += dma_byte_wait;
    if (move_one_byte(dma, n)) dma->wait_cycles += dma_channel_end_wait;
    return true;
}

uint32_t dma_channel_move(dma_controller* dma, int n, uint32_t max_bytes) {
    uint32_t moved = 0;
    // The count includes the final byte, and a max_bytes of 0 moves nothing.
    while (moved < max_bytes && dma->channels[n].armed) {
        moved += 1;
        if (move_one_byte(dma, n)) break;
    }
    return moved;
}

void hdma_frame_start_stops_dma(dma_controller* dma) {
    for (dma_channel& ch : dma->channels) {
        // At frame start, every armed channel with HDMA enabled loses its general DMA.
        if (ch.armed && ch.hdma_enabled) stop_general_dma(ch);
    }
}

void hdma_line_stops_dma(dma_controller* dma, uint32_t transfer, const uint16_t table_start[8]) {
    for (int n = 0; n < 8; n++) {
        dma_channel& ch = dma->channels[n];
        // Unlike frame start, only channels whose table still runs at this transfer are stopped.
        if (ch.armed && ch.hdma_enabled && hdma_table_runs_at(dma, ch, table_start[n], transfer)) stop_general_dma(ch);
    }
}

void hdma_frame_init(dma_controller* dma) {
    if (dma == nullptr) return;
    for (int n = 0; n < 8; n++) {
        dma_channel& ch = dma->channels[n];
        if (!ch.hdma_enabled) continue;
        // The frame-start load covers a channel enabled mid-frame, so its pending bit is dropped.
        dma->hdma_init_pending &= uint8_t(~(1 << n));
        ch.a2a = ch.a1t;  // the table starts over at its first entry
        hdma_load_entry(dma, ch);
        ch.unit_index = 0;
    }
}

void hdma_run_line(dma_controller* dma) {
    if (dma == nullptr) return;
    for (int n = 0; n < 8; n++) {
        dma_channel& ch = dma->channels[n];
        if (!ch.hdma_enabled) continue;
        const uint8_t bit = uint8_t(1 << n);
        if (dma->hdma_init_pending & bit) {
            // Enabled mid-frame: this line only loads the table.
            dma->hdma_init_pending &= uint8_t(~bit);
            ch.a2a = ch.a1t;
            hdma_load_entry(dma, ch);
            ch.unit_index = 0;
            continue;
        }
        // After this, transfer follows the entry. Example: $03 transfers on the first of 3 lines
        // and then loads the next entry; $83 transfers on all 3; $80 repeats for 128 lines.
        if (ch.hdma_terminated) continue;
        if (ch.hdma_do_transfer) hdma_write_unit(dma, ch);
        ch.ntrl = uint8_t(ch.ntrl - 1);
        ch.hdma_do_transfer = (ch.ntrl & 0x80) != 0;
        if ((ch.ntrl & 0x7F) == 0) hdma_load_entry(dma, ch);
    }
}

// Both accessors accept null: get gives 0 and set does nothing.
uint8_t hdma_init_pending_get(const dma_controller* dma) { return dma != nullptr ? dma->hdma_init_pending : 0; }

void hdma_init_pending_set(dma_controller* dma, uint8_t mask) {
    if (dma != nullptr) dma->hdma_init_pending = mask;
}

void dma_serialize(dma_controller* dma, state_stream* s) {
    // The section holds 208 channel bytes, then wait_cycles and active at offsets that depend on
    // layout: 210/214 in the 222-byte layout, 208/212 in the older 216-byte one. The older one is
    // recognised by peeking the picture unit's chunk marker right after 216 bytes.
    // hdma_init_pending and display_start are not stored.
    constexpr uint32_t channel_bytes = sizeof(dma->channels);
    static_assert(channel_bytes == 208);
    // A 216-byte section is followed at once by the picture unit's chunk.
    uint8_t marker[8];
    const uint8_t old_marker[8] = {'P', 'P', 'U', '0', 0x60, 0x04, 0x01, 0x00};  // "PPU0", 66,656
    const bool old_layout = state_peek(s, dma_section_size_old, marker, sizeof(marker)) &&
                            std::memcmp(marker, old_marker, sizeof(marker)) == 0;
    const size_t wait_at = old_layout ? 208 : 210;
    const size_t active_at = old_layout ? 212 : 214;

    // Zeroed and filled from live state before the transfer, then copied back afterwards, so one
    // sequence serves whichever direction the stream runs.
    uint8_t scratch[dma_section_size] = {};
    std::memcpy(scratch, dma->channels, channel_bytes);
    std::memcpy(scratch + wait_at, &dma->wait_cycles, sizeof(dma->wait_cycles));
    scratch[active_at] = dma->active;
    state_transfer(s, scratch, old_layout ? dma_section_size_old : dma_section_size);
    std::memcpy(dma->channels, scratch, channel_bytes);
    std::memcpy(&dma->wait_cycles, scratch + wait_at, sizeof(dma->wait_cycles));
    dma->active = scratch[active_at] != 0;
}
