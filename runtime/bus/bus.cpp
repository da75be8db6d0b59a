// CPU bus: the generated code's and interpreter's loads and stores.
#include "runtime/bus/bus.h"

#include "runtime/apu/apu.h"
#include "runtime/bus/bus_internal.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"
#include "runtime/hooks/write_log_hooks.h"
#include "runtime/system/snes_system.h"

uint8_t memsel_fast_rom = 0;
uint64_t io_touch_count = 0;

namespace {

// Every I/O-window access adds this amount to io_touch_count, and to apu_touch_count when the
// address is an APU port.
constexpr uint32_t touch_step = 256;

// The APU ports, $2140-$217F.
inline bool in_apu_ports(uint16_t address) { return address >= 0x2140 && address < 0x2180; }

inline void touch_io(uint16_t address) {
    io_touch_count += touch_step;
    if (in_apu_ports(address)) apu_touch_count += touch_step;
}

// Both hooks see the unmapped bank and address, and they run before the write reaches any target.
inline void note_write(uint8_t bank, uint16_t address, uint16_t value, int width) {
    if (bus_trace_hook != nullptr) bus_trace_hook(bank, address, value, width);
    if (cpu_bus_write_log_hook != nullptr) cpu_bus_write_log_hook(bank, address, value, width);
}

}  // namespace

bus_trace_fn bus_trace_hook = nullptr;

// The checks run in a fixed order: WRAM, then I/O in a system bank, chip window, SRAM, LoROM open
// bus, and ROM. SuperFX and SA-1 claim every address as a chip window, so putting WRAM and I/O
// first keeps those served by the CPU bus. The value read becomes the new open bus, except on the
// two paths that return open_bus unchanged.
uint8_t snes_read8(snes_cpu_context* ctx, uint8_t bank, uint16_t address) {
    snes_cart* cart = bus_cart();
    // The cartridge is told the bus address before any branch runs.
    if (cart != nullptr) cart_set_bus_addr(cart, bank, address);
    uint8_t value;
    int32_t index = bus_wram_index(bank, address);
    if (index >= 0) {
        value = ctx->wram[index];
    } else if (bus_is_system_bank(bank) && bus_in_io_window(address)) {
        touch_io(address);
        value = io_dispatch_read(address, ctx->open_bus);
    } else if (bus_in_chip_window(cart, bank, address)) {
        value = cart_read(cart, bank, address);
    } else if (int32_t offset = snes_sram_offset(bank, address); offset >= 0) {
        value = cart->sram[offset];
    } else if (bus_in_lorom_open_bus(cart, bank, address)) {
        return ctx->open_bus;
    } else {
        const uint8_t* p = rom_ptr_fallback(uint32_t(bank) << 16 | address);
        if (p == nullptr) return ctx->open_bus;  // no ROM loaded
        value = *p;
    }
    ctx->open_bus = value;
    return value;
}

// Each branch reads the low byte and then the high byte, setting open_bus to the low byte in
// between, so an open-bus high read sees the low byte. Whatever the path, open_bus ends as the
// high byte.
uint16_t snes_read16(snes_cpu_context* ctx, uint8_t bank, uint16_t address) {
    snes_cart* cart = bus_cart();
    if (cart != nullptr) cart_set_bus_addr(cart, bank, address);
    const uint16_t next = uint16_t(address + 1);
    uint8_t low;
    uint8_t high;
    int32_t index = bus_wram_index(bank, address);
    if (index >= 0) {
        low = ctx->wram[index];
        ctx->open_bus = low;  // the data bus carried the low byte
        int32_t next_index = bus_wram_index(bank, next);
        // The high byte goes through snes_read8 when the next address is not WRAM. For example,
        // $00:1FFF pairs with $00:2000, which is I/O.
        high = next_index >= 0 ? ctx->wram[next_index] : snes_read8(ctx, bank, next);
    } else if (bus_is_system_bank(bank) && bus_in_io_window(address)) {
        touch_io(address);
        // Both APU ports are read as one word through io_dispatch_read16, so the two bytes come
        // from a single APU sync.
        if (in_apu_ports(address)) {
            uint16_t word = io_dispatch_read16(address);
            ctx->open_bus = uint8_t(word >> 8);
            return word;
        }
        low = io_dispatch_read(address, ctx->open_bus);
        // The high byte's open bus is the low byte just read.
        high = io_dispatch_read(next, low);
    } else if (bus_in_chip_window(cart, bank, address)) {
        low = cart_read(cart, bank, address);
        ctx->open_bus = low;
        // At $FFFF the word wraps to $0000 of the bank, which in the system
        // banks is work RAM rather than the chip's window.
        high = next != 0 && bus_in_chip_window(cart, bank, next) ? cart_read(cart, bank, next) : snes_read8(ctx, bank, next);
    } else if (int32_t offset = snes_sram_offset(bank, address); offset >= 0) {
        low = cart->sram[offset];
        ctx->open_bus = low;
        int32_t next_offset = snes_sram_offset(bank, next);
        high = next_offset >= 0 ? cart->sram[next_offset] : snes_read8(ctx, bank, next);
    } else if (bus_in_lorom_open_bus(cart, bank, address)) {
        // Both bytes go through snes_read8, which returns open_bus here, so the word repeats the
        // current open bus.
        low = snes_read8(ctx, bank, address);
        high = snes_read8(ctx, bank, next);
    } else {
        // Inside one 256-byte page every mapping of a power-of-two ROM is
        // contiguous in its host buffer; elsewhere the high byte takes its
        // own mapping, so a word never reads past the end of a buffer.
        const uint8_t* p = bus_rom_ptr_mapped(uint32_t(bank) << 16 | address);
        const uint32_t size = p != nullptr ? cart->rom_size : 0;
        // The fast path needs a mapped pointer, an address not at the end of its page, and a
        // power-of-two ROM of at least 256 bytes. For example, $80:12FF takes the slow path, and
        // its high byte is mapped on its own.
        if (p != nullptr && (address & 0xFF) != 0xFF && size >= 0x100 && (size & (size - 1)) == 0) {
            low = p[0];
            high = p[1];
        } else {
            if (p == nullptr) p = rom_ptr_fallback(uint32_t(bank) << 16 | address);
            // With neither a mapped nor a fallback pointer (no ROM loaded), the low byte is the
            // current open bus.
            low = p != nullptr ? *p : ctx->open_bus;
            ctx->open_bus = low;
            high = snes_read8(ctx, bank, next);
        }
    }
    ctx->open_bus = high;
    return uint16_t(low | high << 8);
}

// The written value becomes the open bus, and the hooks run, before the target is chosen. A
// dropped ROM write still updates the open bus and is still logged.
void snes_write8(snes_cpu_context* ctx, uint8_t bank, uint16_t address, uint8_t value) {
    snes_cart* cart = bus_cart();
    if (cart != nullptr) cart_set_bus_addr(cart, bank, address);
    ctx->open_bus = value;
    note_write(bank, address, value, 1);
    int32_t index = bus_wram_index(bank, address);
    if (index >= 0) {
        ctx->wram[index] = value;
    } else if (bus_is_system_bank(bank) && bus_in_io_window(address)) {
        touch_io(address);
        io_dispatch_write(address, value);
    } else if (bus_in_chip_window(cart, bank, address)) {
        cart_write(cart, bank, address, value);
    } else if (int32_t offset = snes_sram_offset(bank, address); offset >= 0) {
        cart->sram[offset] = value;
    }
    // Anything else is ROM or unmapped: the write is dropped.
}

void snes_write16(snes_cpu_context* ctx, uint8_t bank, uint16_t address, uint16_t value) {
    snes_cart* cart = bus_cart();
    if (cart != nullptr) cart_set_bus_addr(cart, bank, address);
    const uint16_t next = uint16_t(address + 1);
    const uint8_t low = uint8_t(value);
    const uint8_t high = uint8_t(value >> 8);
    ctx->open_bus = low;
    note_write(bank, address, value, 2);
    int32_t index = bus_wram_index(bank, address);
    if (index >= 0) {
        // The two bytes are stored directly only when they are adjacent in WRAM. $7E:FFFF pairs
        // with $7E:0000 (index 0, not $10000), and $00:1FFF pairs with I/O at $2000, so both go
        // through snes_write8.
        if (bus_wram_index(bank, next) == index + 1) {
            ctx->wram[index] = low;
            ctx->wram[index + 1] = high;
        } else {
            snes_write8(ctx, bank, address, low);
            snes_write8(ctx, bank, next, high);
        }
    } else if (bus_is_system_bank(bank) && bus_in_io_window(address)) {
        touch_io(address);
        // I/O words go whole to io_dispatch_write16, which chooses the byte order by register.
        io_dispatch_write16(address, value);
    } else if (bus_in_chip_window(cart, bank, address)) {
        cart_write(cart, bank, address, low);
        // As with reads, the word wraps at $FFFF to $0000, which is not treated as the chip's
        // window.
        if (next != 0 && bus_in_chip_window(cart, bank, next)) {
            cart_write(cart, bank, next, high);
        } else {
            snes_write8(ctx, bank, next, high);
        }
    } else if (int32_t offset = snes_sram_offset(bank, address); offset >= 0) {
        cart->sram[offset] = low;
        int32_t next_offset = snes_sram_offset(bank, next);
        if (next_offset >= 0) {
            cart->sram[next_offset] = high;
        } else {
            snes_write8(ctx, bank, next, high);
        }
    }
    // After a word write, the open bus holds the high byte.
    ctx->open_bus = high;
}

// The offset is masked with sram_size - 1. For LoROM, bank $71 at $1234 gives $9234, which a 32
// KiB SRAM masks to $1234. Banks $F0-$FF use the same low nibble as $70-$7F.
int32_t snes_sram_offset(uint8_t bank, uint16_t address) {
    const snes_cart* cart = bus_cart();
    if (cart == nullptr || cart->sram == nullptr || cart->sram_size == 0) return -1;
    const uint32_t mask = cart->sram_size - 1;
    switch (cart->type) {
    case cart_type_lorom:
        // Banks $70-$7D and $F0-$FF, as the cartridge map has it, so the CPU
        // and DMA see the same bytes.
        if (address < 0x8000 && ((bank >= 0x70 && bank <= 0x7D) || bank >= 0xF0))
            return int32_t((uint32_t(bank & 0x0F) << 15 | address) & mask);
        return -1;
    case cart_type_dsp1:
    case cart_type_dsp1_hirom:
        // DSP-1 SRAM sits at $6000-$7FFF of banks $20-$3F and $A0-$BF. Each of those banks gives
        // the same 8 KiB offsets, address & $1FFF.
        if ((bank & 0x7F) >= 0x20 && (bank & 0x7F) < 0x40 && address >= 0x6000 && address < 0x8000)
            return int32_t((address & 0x1FFF) & mask);
        return -1;
    case cart_type_hirom:
        // For HiROM, the bank's low six bits select an 8 KiB block. For example, $21:6000 gives
        // $2000 before the mask.
        if (bus_is_system_bank(bank) && address >= 0x6000 && address < 0x8000)
            return int32_t((uint32_t(bank & 0x3F) << 13 | (address & 0x1FFF)) & mask);
        return -1;
    default:
        return -1;
    }
}

int32_t snes_wram_index(uint8_t bank, uint16_t address) { return bus_wram_index(bank, address); }
