#include "runtime/cart/rom_map_check.h"

#include "runtime/cart/cart.h"
#include "runtime/system/snes_system.h"

// Runs before every compiled instruction, so it costs one mapping lookup in
// the common case: cartridge maps switch in units of 4 KiB or more, so an
// instruction that stays inside the 4 KiB page of its first byte maps
// linearly when its first byte does.
uint32_t rom_map_last_site = 0;

int recomp_rom_map_check(uint32_t address, uint32_t rom_offset, uint32_t length) {
    rom_map_last_site = address & 0xFFFFFF;
    const snes_system* sys = snes_sys;
    if (sys == nullptr || sys->cart == nullptr) return 0;
    snes_cart* cart = sys->cart;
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
