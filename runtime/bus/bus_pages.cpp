// Classifies the CPU bus's 4 KiB pages the way snes_read8 and snes_write8
// route their bytes. Every routing boundary of the bus lies on a page
// boundary, so one address decides the kind of a whole page.
#include "runtime/bus/bus_pages.h"

#include <cstring>

#include "runtime/bus/bus.h"
#include "runtime/bus/bus_internal.h"
#include "runtime/cart/cart.h"
#include "runtime/cpu/cpu_context.h"

namespace {

bus_page_source source_of(const snes_cpu_context* ctx) {
    bus_page_source s;
    memset(&s, 0, sizeof s);
    const snes_cart* cart = bus_cart();
    s.ctx = ctx;
    s.cart = cart;
    if (cart != nullptr) {
        s.rom = cart->rom;
        s.rom_size = cart->rom_size;
        s.sram = cart->sram;
        s.sram_size = cart->sram_size;
        s.type = cart->type;
    }
    s.wram = ctx->wram;
    s.fast_rom = memsel_fast_rom;
    return s;
}

// The host address of the page's ROM bytes when they lie contiguously in one
// buffer; null otherwise. Checked at every 256th byte and the last one.
uint8_t* rom_page(uint32_t first) {
    const uint8_t* base = bus_rom_ptr_mapped(first);
    if (base == nullptr) return nullptr;
    for (uint32_t k = 0x100; k <= interp_page_mask + 1; k += 0x100) {
        const uint32_t offset = k > interp_page_mask ? interp_page_mask : k;
        if (bus_rom_ptr_mapped(first + offset) != base + offset) return nullptr;
    }
    return const_cast<uint8_t*>(base);
}

// The host address of the page's battery RAM when it is contiguous.
uint8_t* sram_page(snes_cart* cart, uint8_t bank, uint16_t address) {
    const int32_t offset = snes_sram_offset(bank, address);
    if (offset < 0 || snes_sram_offset(bank, uint16_t(address + interp_page_mask)) != offset + int32_t(interp_page_mask))
        return nullptr;
    return cart->sram + offset;
}

// Where a page's bytes live when the bus serves them plainly.
struct page_memory {
    uint8_t* read;
    uint8_t* write;
};

// The page starting at `first`, routed as snes_read8 and snes_write8 route
// its bytes.
page_memory route_page(snes_cart* cart, snes_cpu_context* ctx, uint32_t first) {
    const uint8_t bank = uint8_t(first >> 16);
    const uint16_t address = uint16_t(first);
    // The SA-1 follows the address of every CPU access (ROM contention).
    if (cart != nullptr && cart->type == cart_type_sa1) return {};
    if (int32_t index = bus_wram_index(bank, address); index >= 0) {
        if (ctx->wram == nullptr) return {};
        return {ctx->wram + index, ctx->wram + index};
    }
    if (bus_is_system_bank(bank) && bus_in_io_window(address)) return {};
    if (bus_in_chip_window(cart, bank, address)) return {};
    if (snes_sram_offset(bank, address) >= 0) {
        uint8_t* sram = sram_page(cart, bank, address);
        return {sram, sram};
    }
    if (bus_in_lorom_open_bus(cart, bank, address)) return {};
    // S-DD1 carts switch their ROM banks at run time.
    if (cart == nullptr || cart->type == cart_type_sdd1) return {};
    return {rom_page(first), nullptr};
}

// The access cycles of every page at the present ROM speed.
void set_costs(interp_page_map* map) {
    for (uint32_t page = 0; page < interp_page_count; page++)
        map->cost[page] = interp_page_cost(snes_access_cycles(page << interp_page_bits));
}

}  // namespace

void bus_pages_build(bus_pages* pages, snes_cpu_context* ctx) {
    interp_page_map& map = pages->map;
    pages->source = source_of(ctx);
    snes_cart* cart = bus_cart();
    for (uint32_t page = 0; page < interp_page_count; page++) {
        const page_memory memory = route_page(cart, ctx, page << interp_page_bits);
        map.read[page] = memory.read;
        map.write[page] = memory.write;
    }
    set_costs(&map);
    map.open_bus = &ctx->open_bus;
}

bool bus_pages_refresh(bus_pages* pages, snes_cpu_context* ctx) {
    bus_page_source now = source_of(ctx);
    if (memcmp(&now, &pages->source, sizeof now) == 0) return false;
    now.fast_rom = pages->source.fast_rom;
    if (memcmp(&now, &pages->source, sizeof now) != 0) {
        bus_pages_build(pages, ctx);
        return true;
    }
    set_costs(&pages->map);
    pages->source.fast_rom = memsel_fast_rom;
    return false;
}
