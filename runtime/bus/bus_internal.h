// Helpers shared by the bus's source files.
#pragma once
#include <cstdint>

#include "runtime/cart/cart.h"
#include "runtime/system/snes_system.h"

// Banks $00-$3F and $80-$BF.
inline bool bus_is_system_bank(uint8_t bank) { return (bank & 0x40) == 0; }

inline snes_cart* bus_cart() { return snes_sys != nullptr ? snes_sys->cart : nullptr; }

inline bool bus_is_wram_bank(uint8_t bank) { return (bank & 0xFE) == 0x7E; }

inline bool bus_in_io_window(uint16_t address) { return address >= 0x2000 && address < 0x6000; }

// The WRAM index of a byte that the CPU bus serves from work RAM, or -1.
inline int32_t bus_wram_index(uint8_t bank, uint16_t address) {
    if (bus_is_wram_bank(bank)) return int32_t((bank & 1) << 16 | address);
    if (bus_is_system_bank(bank) && address < 0x2000) return address;
    return -1;
}

// The coprocessor windows that the CPU bus hands to the cartridge itself.
inline bool bus_in_chip_window(const snes_cart* cart, uint8_t bank, uint16_t address) {
    if (cart == nullptr) return false;
    switch (cart->type) {
    case cart_type_superfx:
    case cart_type_sa1:
        return true;
    case cart_type_cx4:
        return bus_is_system_bank(bank) && address >= 0x6000 && address < 0x8000;
    case cart_type_dsp1:
    case cart_type_dsp1_hirom:
        return (bank & 0x7F) < 0x20 && address >= 0x6000 && address < 0x8000;
    default:
        return false;
    }
}

inline bool bus_in_lorom_open_bus(const snes_cart* cart, uint8_t bank, uint16_t address) {
    return cart != nullptr && cart->type == cart_type_lorom && (bank & 0x7F) < 0x40 && address >= 0x6000 &&
           address < 0x8000;
}

// Host pointer of a ROM-area byte, or null where it maps nowhere.
const uint8_t* bus_rom_ptr_mapped(uint32_t address24);
