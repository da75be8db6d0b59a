// Before each compiled instruction: does the cartridge still map, at the
// instruction's address, the ROM bytes the instruction was compiled from?
//
// Generated code asks this before every guest instruction, so the answer
// comes from a small table of 4 KiB pages instead of a walk of the
// cartridge map: for each page seen, the ROM offset its first byte maps to
// when all of its bytes map to one run of ROM. The table is forgotten
// whenever the mapping may have moved (load, reset, a state load or a write
// that changes a bank register, another system) and filled again as pages
// are checked, so a site checks as it would through the map.
#pragma once
#include <cstdint>

struct snes_system;
extern snes_system* snes_sys;

// The instruction address of the latest check: generated code checks each
// instruction right before its deadline test.
extern uint32_t rom_map_last_site;

// Per page (bank << 4 | address >> 12): 1 + the ROM offset of its first
// byte, 0 for a page not looked at yet, or the mixed mark for a page that
// is not one run of ROM (its sites are checked through the map).
constexpr uint32_t rom_map_page_unseen = 0;
constexpr uint32_t rom_map_page_mixed = 0xFFFFFFFF;
constexpr uint32_t rom_map_pages = 4096;
extern uint32_t rom_map_page_start[rom_map_pages];
// The system whose cartridge the pages were looked at on.
extern const snes_system* rom_map_pages_system;

// The check through the cartridge map; it looks at the pages of a site that
// passes, for the next time.
int recomp_rom_map_check_walk(uint32_t address, uint32_t rom_offset, uint32_t length);

// Forgets every page: the cartridge's mapping may have changed.
void rom_map_forget();

// True when the table shows the instruction's bytes at these ROM offsets;
// false means the walk must answer. Changes nothing.
inline bool rom_map_site_known(uint32_t address, uint32_t rom_offset, uint32_t length) {
    const uint32_t site = address & 0xFFFFFF;
    const uint32_t in_page = site & 0x0FFF;
    const uint32_t first = rom_offset - in_page;  // what the page's first byte must map to
    if (length - 1 > 3 || rom_offset < in_page || first >= rom_map_page_mixed - 0x1001) return false;
    if (rom_map_pages_system != snes_sys || rom_map_page_start[site >> 12] != first + 1) return false;
    if (in_page + length - 1 <= 0x0FFF) return true;
    // The last bytes lie on the next page of the same bank.
    const uint32_t next = ((site >> 12) & 0xFF0) | (((site >> 12) + 1) & 0x00F);
    return rom_map_page_start[next] == first + 0x1001;
}

// 1 when the system has a cartridge with ROM, length is 1..4, the bytes lie
// inside the ROM, and cart_map_ptr of each byte of the instruction is ROM
// base + rom_offset + i; else 0. Its only side effect is noting the address
// in rom_map_last_site, where a forced yield by address looks.
inline int recomp_rom_map_check(uint32_t address, uint32_t rom_offset, uint32_t length) {
    rom_map_last_site = address & 0xFFFFFF;
    if (rom_map_site_known(address, rom_offset, length)) return 1;
    return recomp_rom_map_check_walk(address, rom_offset, length);
}
