// The register write and read decoders of $2100-$213F and the VRAM address
// translation.
#include "ppu/ppu_ports.h"

#include "ppu/widescreen/margin_fill.h"
#include "ppu/ppu.h"
#include "ppu/debug/raster_log.h"
#include "ppu/debug/write_log.h"
#include "runtime/system/snes_system.h"

uint8_t ppu_cur_write_source = ppu_write_source_cpu;
ppu_vram_write_hook_fn ppu_vram_write_hook = nullptr;

namespace {

constexpr uint16_t last_write_index = 0x33;

bool is_data_port(uint16_t index) { return index == 0x04 || index == 0x18 || index == 0x19 || index == 0x22; }

void oam_data_write(ppu* p, uint8_t value) {
    if (p->oam_table == 0) {
        if (p->oam_phase == 0) {
            p->oam_latch = value;
        } else {
            p->oam[p->oam_addr] = uint16_t(value << 8 | p->oam_latch);
            p->oam_changes += 1;
            p->oam_addr += 1;
            if (p->oam_addr == 0) p->oam_table = 1;
        }
    } else {
        p->oam_high[(p->oam_addr & 15) * 2 + p->oam_phase] = value;
        p->oam_changes += 1;
        if (p->oam_phase == 1) {
            p->oam_addr += 1;
            if (p->oam_addr == 0) p->oam_table = 0;
        }
    }
    p->oam_phase ^= 1;
}

// Mirrors the write sequencing; a wrap of the high table leaves phase 0.
uint8_t oam_data_read(ppu* p) {
    uint8_t value;
    if (p->oam_table == 0) {
        const uint16_t word = p->oam[p->oam_addr];
        value = p->oam_phase == 0 ? uint8_t(word) : uint8_t(word >> 8);
    } else {
        value = p->oam_high[(p->oam_addr & 15) * 2 + p->oam_phase];
    }
    if (p->oam_phase == 1) {
        p->oam_addr += 1;
        if (p->oam_addr == 0) p->oam_table ^= 1;
    }
    p->oam_phase ^= 1;
    return value;
}

void vram_data_write(ppu* p, bool high, uint8_t value) {
    const uint16_t word_address = ppu_vram_addr(p) & 0x7FFF;
    uint16_t& word = p->vram[word_address];
    word = high ? uint16_t((word & 0x00FF) | value << 8) : uint16_t((word & 0xFF00) | value);
    p->vram_changes += 1;
    if (ppu_vram_write_hook != nullptr) ppu_vram_write_hook(uint32_t(word_address) * 2 + (high ? 1 : 0), value);
    vram_watch_mark_dirty(word_address);
    ws_margin_shadow_write(word_address, word);
    if (high == (p->vram_inc_on_high != 0)) p->vram_addr = uint16_t(p->vram_addr + p->vram_inc);
}

void vram_prefetch_reload(ppu* p) { p->vram_prefetch = p->vram[ppu_vram_addr(p) & 0x7FFF]; }

uint8_t vram_data_read(ppu* p, bool high) {
    const uint8_t value = high ? uint8_t(p->vram_prefetch >> 8) : uint8_t(p->vram_prefetch);
    if (high == (p->vram_inc_on_high != 0)) {
        vram_prefetch_reload(p);
        p->vram_addr = uint16_t(p->vram_addr + p->vram_inc);
    }
    return value;
}

void bg_hscroll_write(ppu* p, int layer, uint8_t value) {
    p->regs.hofs[layer] = uint16_t(((value << 8) | (p->bg_scroll_prev & ~7) | (p->bg_hscroll_latch & 7)) & 0x3FF);
    p->bg_scroll_prev = value;
    p->bg_hscroll_latch = value;
}

void bg_vscroll_write(ppu* p, int layer, uint8_t value) {
    p->regs.vofs[layer] = uint16_t(((value << 8) | p->bg_scroll_prev) & 0x3FF);
    p->bg_scroll_prev = value;
}

uint16_t mode7_pair(ppu* p, uint8_t value) {
    const uint16_t word = uint16_t(value << 8 | p->m7_latch);
    p->m7_latch = value;
    return word;
}

void set_byte(uint32_t& word, int byte, uint8_t value) {
    word = (word & ~(0xFFu << (byte * 8))) | uint32_t(value) << (byte * 8);
}

void set_byte(uint16_t& word, int byte, uint8_t value) {
    word = byte == 0 ? uint16_t((word & 0xFF00) | value) : uint16_t((word & 0x00FF) | value << 8);
}

void decode_write(ppu* p, uint16_t index, uint8_t value) {
    ppu_regs& r = p->regs;
    switch (index) {
        case 0x00: r.inidisp = value; break;
        case 0x01: r.obsel = value; break;
        case 0x02:
            r.oamaddl = value;
            p->oam_addr = value;
            p->oam_table = r.oamaddh & 1;
            p->oam_phase = 0;
            break;
        case 0x03:
            r.oamaddh = value;
            p->oam_addr = r.oamaddl;
            p->oam_table = value & 1;
            p->oam_phase = 0;
            break;
        case 0x04: oam_data_write(p, value); break;
        case 0x05: r.bgmode = value; break;
        case 0x06:
            r.mosaic = value;
            p->mosaic_start_line = 0;
            break;
        case 0x07: case 0x08: case 0x09: case 0x0A: r.bgsc[index - 0x07] = value; break;
        case 0x0B: set_byte(r.bgnba, 0, value); break;
        case 0x0C: set_byte(r.bgnba, 1, value); break;
        case 0x0D:
            r.m7hofs = uint16_t(((value << 8) | p->m7_latch) & 0x1FFF);
            p->m7_latch = value;
            bg_hscroll_write(p, 0, value);
            break;
        case 0x0E:
            r.m7vofs = uint16_t(((value << 8) | p->m7_latch) & 0x1FFF);
            p->m7_latch = value;
            bg_vscroll_write(p, 0, value);
            break;
        case 0x0F: bg_hscroll_write(p, 1, value); break;
        case 0x10: bg_vscroll_write(p, 1, value); break;
        case 0x11: bg_hscroll_write(p, 2, value); break;
        case 0x12: bg_vscroll_write(p, 2, value); break;
        case 0x13: bg_hscroll_write(p, 3, value); break;
        case 0x14: bg_vscroll_write(p, 3, value); break;
        case 0x15: {
            static constexpr uint8_t steps[4] = {1, 32, 128, 128};
            p->vram_inc = steps[value & 3];
            p->vram_inc_on_high = value >> 7;
            p->vram_remap = (value >> 2) & 3;
            break;
        }
        case 0x16:
            p->vram_addr = uint16_t((p->vram_addr & 0xFF00) | value);
            vram_prefetch_reload(p);
            break;
        case 0x17:
            p->vram_addr = uint16_t((p->vram_addr & 0x00FF) | value << 8);
            vram_prefetch_reload(p);
            break;
        case 0x18: vram_data_write(p, false, value); break;
        case 0x19: vram_data_write(p, true, value); break;
        case 0x1A: r.m7sel = value; break;
        case 0x1B: r.m7a = int16_t(mode7_pair(p, value)); break;
        case 0x1C: r.m7b = int16_t(mode7_pair(p, value)); break;
        case 0x1D: r.m7c = int16_t(mode7_pair(p, value)); break;
        case 0x1E: r.m7d = int16_t(mode7_pair(p, value)); break;
        case 0x1F: r.m7x = mode7_pair(p, value) & 0x1FFF; break;
        case 0x20: r.m7y = mode7_pair(p, value) & 0x1FFF; break;
        case 0x21:
            p->cgram_addr = value;
            p->cgram_phase = 0;
            break;
        case 0x22:
            if (p->cgram_phase == 0) {
                p->cgram_latch = value;
            } else {
                p->cgram[p->cgram_addr] = uint16_t(value << 8 | p->cgram_latch);
                p->cgram_addr += 1;
            }
            p->cgram_phase ^= 1;
            break;
        case 0x23: case 0x24: case 0x25: set_byte(r.window_select, index - 0x23, value); break;
        case 0x26: case 0x27: case 0x28: case 0x29: r.wh[index - 0x26] = value; break;
        case 0x2A: set_byte(r.window_logic, 0, value); break;
        case 0x2B: set_byte(r.window_logic, 1, value); break;
        case 0x2C: r.tm = value; break;
        case 0x2D: r.ts = value; break;
        case 0x2E: r.tmw = value; break;
        case 0x2F: r.tsw = value; break;
        case 0x30: r.cgwsel = value; break;
        case 0x31: r.cgadsub = value; break;
        case 0x32: {
            const uint16_t c = value & 0x1F;
            if (value & 0x80) r.fixed_colour = uint16_t((r.fixed_colour & ~(0x1F << 10)) | c << 10);
            if (value & 0x40) r.fixed_colour = uint16_t((r.fixed_colour & ~(0x1F << 5)) | c << 5);
            if (value & 0x20) r.fixed_colour = uint16_t((r.fixed_colour & ~0x1F) | c);
            break;
        }
        case 0x33: r.setini = value; break;
        default: break;
    }
}

void latch_counters(ppu* p) {
    const snes_system* sys = snes_sys;
    p->hcount_latched = sys != nullptr ? uint16_t(sys->hpos / 4) : 0;
    p->vcount_latched = sys != nullptr ? sys->vpos : 0;
    p->hread_phase = 0;
    p->vread_phase = 0;
    p->counter_latched = 1;
}

uint8_t counter_read(uint16_t counter, uint8_t& phase) {
    const uint8_t value = phase == 0 ? uint8_t(counter) : uint8_t((counter >> 8) & 1);
    phase ^= 1;
    return value;
}

}  // namespace

uint16_t ppu_vram_addr(const ppu* p) {
    const uint16_t a = p != nullptr ? p->vram_addr : 0;
    switch (p != nullptr ? p->vram_remap : 0) {
        case 1: return uint16_t((a & 0xFF00) | ((a << 3) & 0xFF) | ((a >> 5) & 7));
        case 2: return uint16_t((a & 0xFE00) | ((a << 3) & 0x1FF) | ((a >> 6) & 7));
        case 3: return uint16_t((a & 0xFC00) | ((a << 3) & 0x3FF) | ((a >> 7) & 7));
        default: return a;
    }
}

void ppu_write(ppu* p, uint16_t index, uint8_t value) {
    index &= 0xFF;
    if (p == nullptr || index > last_write_index) return;
    const uint16_t address = uint16_t(0x2100 + index);
    if (!is_data_port(index)) ppu_write_log_append(address, value);
    if (snes_sys != nullptr && snes_sys->ppu == p) ppu_log_append(address, snes_sys->vpos, value);
    decode_write(p, index, value);
}

uint8_t ppu_read(ppu* p, uint16_t index) {
    index &= 0xFF;
    if (p == nullptr) return 0;
    switch (index) {
        case 0x34: case 0x35: case 0x36: {
            const int32_t product = int32_t(p->regs.m7a) * int8_t(uint16_t(p->regs.m7b) >> 8);
            return uint8_t(uint32_t(product) >> ((index - 0x34) * 8));
        }
        case 0x37:
            latch_counters(p);
            return 0;
        case 0x38: return oam_data_read(p);
        case 0x39: return vram_data_read(p, false);
        case 0x3A: return vram_data_read(p, true);
        case 0x3B: {
            const uint16_t word = p->cgram[p->cgram_addr];
            uint8_t value;
            if (p->cgram_phase == 0) {
                value = uint8_t(word);
            } else {
                value = uint8_t(word >> 8) & 0x7F;
                p->cgram_addr += 1;
            }
            p->cgram_phase ^= 1;
            return value;
        }
        case 0x3C: return counter_read(p->hcount_latched, p->hread_phase);
        case 0x3D: return counter_read(p->vcount_latched, p->vread_phase);
        case 0x3E: return uint8_t(p->time_over << 7 | p->range_over << 6 | 1);
        case 0x3F: {
            const uint8_t value = uint8_t(p->field << 7 | p->counter_latched << 6 | 3);
            p->hread_phase = 0;
            p->vread_phase = 0;
            p->counter_latched = 0;
            return value;
        }
        default: return 0;
    }
}

void ppu_vram_store_word(ppu* p, uint16_t word) {
    if (p == nullptr) return;
    const uint16_t word_address = p->vram_addr & 0x7FFF;
    p->vram[word_address] = word;
    p->vram_changes += 1;
    ws_margin_shadow_write(word_address, word);
    p->vram_addr = uint16_t(p->vram_addr + p->vram_inc);
}
