#include "runtime/cart/rom_map_check.h"

#include <cstring>

#include "runtime/cart/cart.h"
#include "runtime/system/snes_system.h"

uint32_t rom_map_last_site = 0;
uint32_t rom_map_page_start[rom_map_pages];
const snes_system* rom_map_pages_system = nullptr;

void rom_map_forget() {
    std::memset(rom_map_page_start, 0, sizeof rom_map_page_start);  // every page unseen
    rom_map_pages_system = nullptr;
}

namespace {

// The walk costs one mapping lookup in the common case: cartridge maps
// switch in units of 4 KiB or more, so an instruction that stays inside the
// 4 KiB page of its first byte maps linearly when its first byte does.
int walk(snes_cart* cart, uint32_t address, uint32_t rom_offset, uint32_t length) {
    if (cart->rom == nullptr || length - 1 > 3) return 0;
    if (rom_offset >= cart->rom_size || cart->rom_size - rom_offset < length) return 0;
    const uint8_t bank = uint8_t(address >> 16);
    const uint16_t offset = uint16_t(address);
    const uint8_t* expected = cart->rom + rom_offset;
    if (cart_map_ptr(cart, bank, offset) != expected) return 0;
    if ((offset & 0x0FFF) + length - 1 <= 0x0FFF) return 1;
    for (uint32_t i = 1; i < length; i++)
        if (cart_map_ptr(cart, bank, uint16_t(offset + i)) != expected + i) return 0;
    return 1;
}

// 1 + the ROM offset of the page's first byte when every byte of the page
// maps to the ROM byte after the one before and will until the mapping is
// known to move; else the mixed mark. Every byte is looked at, so the table
// never claims more than the map says.
uint32_t page_start(snes_cart* cart, uint32_t page) {
    const uint8_t bank = uint8_t(page >> 4);
    const uint16_t start = uint16_t(page << 12);
    if (cart_map_page_switches_itself(cart, bank, start)) return rom_map_page_mixed;
    const uint8_t* first = cart_map_ptr(cart, bank, start);
    const uintptr_t rom = reinterpret_cast<uintptr_t>(cart->rom);
    const uintptr_t at = reinterpret_cast<uintptr_t>(first);
    if (first == nullptr || at < rom || at - rom >= cart->rom_size || cart->rom_size - (at - rom) < 0x1000)
        return rom_map_page_mixed;
    for (uint32_t i = 1; i < 0x1000; i++)
        if (cart_map_ptr(cart, bank, uint16_t(start + i)) != first + i) return rom_map_page_mixed;
    return uint32_t(at - rom) + 1;
}

void look_at_page(snes_cart* cart, uint32_t page) {
    if (rom_map_page_start[page] == rom_map_page_unseen) rom_map_page_start[page] = page_start(cart, page);
}

}  // namespace

int recomp_rom_map_check_walk(uint32_t address, uint32_t rom_offset, uint32_t length) {
    snes_system* sys = snes_sys;
    if (sys == nullptr || sys->cart == nullptr) return 0;
    if (walk(sys->cart, address, rom_offset, length) == 0) return 0;
    if (rom_map_pages_system != sys) {
        rom_map_forget();
        rom_map_pages_system = sys;
    }
    const uint32_t site = address & 0xFFFFFF;
    look_at_page(sys->cart, site >> 12);
    if ((site & 0x0FFF) + length - 1 > 0x0FFF) look_at_page(sys->cart, (site >> 12 & 0xFF0) | ((site >> 12) + 1 & 0x00F));
    return 1;
}
