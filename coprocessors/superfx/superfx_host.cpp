// The SuperFX as the cartridge sees it: creation and reset, the S-CPU's
// register window at $3000-$32FF and its view of the game ROM and RAM.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "coprocessors/coprocessor_irq.h"
#include "coprocessors/superfx/superfx.h"
#include "coprocessors/superfx/superfx_memory.h"

namespace {

// The smallest power of two minus one that covers size (0 for no block).
uint32_t cover_mask(uint32_t size) {
    // Sizes 0 and 1 give 0. Otherwise the shifts of 1, 2, 4, 8 and 16 smear the top set bit of
    // size - 1 into every lower bit: 0x60000 gives 0x5FFFF and then 0x7FFFF, while 0x100000 gives
    // 0xFFFFF.
    if (size <= 1) return 0;
    uint32_t mask = size - 1;
    for (uint32_t shift = 1; shift < 32; shift <<= 1) mask |= mask >> shift;
    return mask;
}

void power_on(superfx* c) {
    // Clears the same span from R0 onward that superfx_serialize transfers, so a reset and a fresh
    // save chunk cover the same fields.
    std::memset(&c->r, 0, superfx_chunk_size);
    c->vcr = 4;
    // A plot offset is at most (0xFF << 5) + 31 = 0x1FFF, so 0xFFFF never matches, and the first
    // PLOT always starts a new cache row.
    c->pixel_cache[0].offset = 0xFFFF;
    c->pixel_cache[1].offset = 0xFFFF;
    c->pipeline = 0x01;
}

// Values the S-CPU reads from ROM while the GSU owns it.
constexpr uint8_t rom_owned_pattern[16] = {0x00, 0x01, 0x00, 0x01, 0x04, 0x01, 0x00, 0x01,
                                           0x00, 0x01, 0x08, 0x01, 0x00, 0x01, 0x0C, 0x01};

}  // namespace

superfx* superfx_create(const uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size) {
    // calloc zeroes the whole record, so fields that power_on leaves alone, such as last_clock and
    // debt, start at 0.
    superfx* c = static_cast<superfx*>(std::calloc(1, sizeof(superfx)));
    if (c == nullptr) return nullptr;
    c->rom = rom;
    // A null block gets size 0 and mask 0, so the "i < size" checks in superfx_ram_byte and
    // superfx_rom_byte reject every access instead of dereferencing null.
    c->rom_size = rom != nullptr ? rom_size : 0;
    c->rom_mask = cover_mask(c->rom_size);
    c->ram = ram;
    c->ram_size = ram != nullptr ? ram_size : 0;
    c->ram_mask = cover_mask(c->ram_size);
    power_on(c);
    return c;
}

void superfx_free(superfx* c) { std::free(c); }

void superfx_reset(superfx* c) {
    if (c != nullptr) power_on(c);
}

void superfx_sync_clock(superfx* c, uint64_t clock) {
    if (c == nullptr) return;
    c->last_clock = clock;
    c->debt = 0;
}

uint8_t superfx_read(superfx* c, uint16_t address) {
    if (c == nullptr) return 0;
    // Offsets 0x00-0x1F are R0-R15, with the even address as the low byte and the odd one as the
    // high byte. Offsets 0x100-0x2FF are the code cache.
    uint32_t a = address & 0x3FF;
    if (a < 0x20) {
        uint16_t value = c->r[(a >> 1) & 15].value;
        return (a & 1) ? uint8_t(value >> 8) : uint8_t(value);
    }
    // The cache window is rotated by CBR and wraps at 512. With cbr 0x120, offset 0x100 reads
    // cache[0x120] and offset 0x2FF reads cache[0x11F].
    if (a >= 0x100) return c->cache[(a - 0x100 + c->cbr) & 0x1FF];
    switch (a) {
    case 0x30: return uint8_t(c->sfr);
    case 0x31: {
        // Reading the high SFR byte acknowledges the interrupt: it clears the IRQ flag and drops
        // the line that superfx_irq_line reports.
        uint8_t high = uint8_t(c->sfr >> 8);
        c->sfr &= ~superfx_sfr_irq;
        c->irq_line = 0;
        return high;
    }
    case 0x34: return c->pbr;
    case 0x36: return c->rombr;
    case 0x3B: return c->vcr;
    case 0x3C: return c->rambr;
    case 0x3E: return uint8_t(c->cbr);
    case 0x3F: return uint8_t(c->cbr >> 8);
    // Unlisted and write-only registers read 0.
    default: return 0;
    }
}

void superfx_write(superfx* c, uint16_t address, uint8_t value) {
    if (c == nullptr) return;
    uint32_t a = address & 0x3FF;
    if (a < 0x20) {
        superfx_reg* reg = &c->r[(a >> 1) & 15];
        // Only the addressed byte lane changes, and the other byte of the register is kept.
        reg->value = (a & 1) ? uint16_t((reg->value & 0x00FF) | value << 8) : uint16_t((reg->value & 0xFF00) | value);
        reg->written = 1;
        // A write to either byte of R14 raises the R flag and starts the ROM buffer countdown.
        // superfx_consume later fetches from ROMBR:R14 and clears R.
        if ((a >> 1) == 14) {
            c->sfr |= superfx_sfr_r;
            c->rom_buffer_cycles = superfx_access_cost(c);
        }
        // Only a write to R15's high byte sets GO and logs a start, so the S-CPU must write the
        // low byte of R15 first.
        if (a == 0x1F) {
            c->sfr |= superfx_sfr_go;
            superfx_run_log_start(c);
        }
        return;
    }
    if (a >= 0x100) {
        uint32_t index = (a - 0x100 + c->cbr) & 0x1FF;
        c->cache[index] = value;
        if ((index & 15) == 15) c->cache_valid[index >> 4] = 1;
        return;
    }
    switch (a) {
    case 0x30: {
        // When the S-CPU clears a running GO, CBR returns to 0 and every cache line is dropped.
        bool was_going = c->sfr & superfx_sfr_go;
        c->sfr = uint16_t((c->sfr & 0xFF00) | value);
        if (was_going && (value & superfx_sfr_go) == 0) {
            c->cbr = 0;
            superfx_invalidate_cache(c);
        }
        break;
    }
    case 0x31: c->sfr = uint16_t((c->sfr & 0x00FF) | value << 8); break;
    case 0x33: c->bramr = value & 1; break;
    case 0x34:
        c->pbr = value & 0x7F;
        // The cached lines came from the old program bank, so they are all invalidated.
        superfx_invalidate_cache(c);
        break;
    case 0x37: c->cfgr = value & 0xA0; break;
    case 0x38: c->scbr = value; break;
    case 0x39: c->clsr = value & 1; break;
    case 0x3A: c->scmr = value & 0x3F; break;
    default: break;
    }
}

uint8_t superfx_ram_read(superfx* c, uint32_t offset, uint8_t open_bus) {
    if (c == nullptr) return open_bus;
    // While the GSU runs with SCMR bit 3 set, S-CPU RAM reads see open bus. Writes below are not
    // gated this way.
    if ((c->sfr & superfx_sfr_go) && (c->scmr & 0x08)) return open_bus;
    return superfx_ram_byte(c, offset);
}

void superfx_ram_write(superfx* c, uint32_t offset, uint8_t value) {
    if (c != nullptr) superfx_ram_store(c, offset, value);
}

uint8_t superfx_rom_read(superfx* c, uint32_t offset) {
    if (c == nullptr) return 0;
    // The returned value depends only on the low four bits of the offset.
    if ((c->sfr & superfx_sfr_go) && (c->scmr & 0x10)) return rom_owned_pattern[offset & 15];
    return superfx_rom_byte(c, offset);
}

uint8_t superfx_irq_line(const superfx* c) { return c != nullptr ? c->irq_line : 0; }
