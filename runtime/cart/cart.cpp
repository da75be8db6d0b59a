// Cartridge record, per-type address maps and coprocessor dispatch.
#include "runtime/cart/cart.h"

#include <cstdlib>
#include <cstring>

#include "coprocessors/cx4/cx4.h"
#include "coprocessors/dsp1/dsp1.h"
#include "coprocessors/sa1/sa1.h"
#include "coprocessors/sdd1/sdd1.h"
#include "coprocessors/superfx/superfx.h"
#include "persist/stream/state_stream.h"
#include "runtime/cart/rom_map_check.h"
#include "runtime/system/snes_system.h"
#include "runtime/system/state_version.h"

// Indexed by the cart_type value, so the order of the names must follow the numbering of those
// constants; index 0 is the fallback name for unknown types.
const char* const cart_type_names[9] = {"unknown", "lorom", "hirom", "superfx", "cx4",
                                        "dsp1",    "dsp1_hirom", "sa1", "sdd1"};

// Any type above 8 falls back to "unknown" rather than reading past the table.
const char* cart_type_name(uint8_t type) { return type <= 8 ? cart_type_names[type] : "unknown"; }

namespace {

// Masking off bit 7 folds banks $80-$BF onto $00-$3F, so both halves of the system area answer
// true.
bool is_system_bank(uint8_t bank) { return (bank & 0x7F) < 0x40; }
// Every SRAM lookup checks this first: with a size of 0 the mask below would be 0xFFFFFFFF, and
// with a null buffer there is nothing to index.
bool has_sram(const snes_cart* cart) { return cart->sram != nullptr && cart->sram_size > 0; }
// For a power-of-two size this wraps offsets inside the buffer: 8 KiB gives 0x1FFF.
uint32_t sram_mask(const snes_cart* cart) { return cart->sram_size - 1; }

// Offsets wrap modulo the ROM size, so a ROM smaller than the mapped area repeats. For example,
// offset 0x380000 on a 1 MiB ROM lands at 0x080000.
uint8_t* rom_at(snes_cart* cart, uint32_t offset) {
    if (cart->rom == nullptr || cart->rom_size == 0) return nullptr;
    return cart->rom + offset % cart->rom_size;
}

uint8_t rom_byte(snes_cart* cart, uint32_t offset) {
    const uint8_t* p = rom_at(cart, offset);
    // A cartridge without ROM reads as 0 instead of dereferencing null.
    return p != nullptr ? *p : 0;
}

// LoROM: SRAM in banks $70-$7D and $F0-$FF below $8000.
bool lorom_sram_window(uint8_t bank, uint16_t address) {
    // Bank $7E/$7F is work RAM, so the upper half of the window is limited to $F0-$FF.
    uint8_t b = bank & 0x7F;
    return b >= 0x70 && address < 0x8000 && (bank < 0x7E || bank >= 0xF0);
}

uint32_t lorom_sram_offset(const snes_cart* cart, uint8_t bank, uint16_t address) {
    // Each bank adds a 32 KiB slice: bank $71 at $1234 gives 0x9234 before masking, and 0x1234
    // with 32 KiB of SRAM.
    return (uint32_t(bank & 0x0F) << 15 | address) & sram_mask(cart);
}

// Overlaps the SRAM window in banks $70-$7D, so callers must test SRAM first.
bool lorom_rom_window(uint8_t bank, uint16_t address) { return address >= 0x8000 || (bank & 0x7F) >= 0x40; }
uint32_t lorom_rom_offset(uint8_t bank, uint16_t address) {
    // Bank $81 at $8123 gives 0x008123; bank $40 at $0000 gives 0x200000. Address bit 15 is
    // dropped, so both halves of a $40+ bank read the same 32 KiB.
    return uint32_t(bank & 0x7F) << 15 | (address & 0x7FFF);
}

bool hirom_sram_window(uint8_t bank, uint16_t address) {
    // In HiROM, SRAM sits in system banks only at $6000-$7FFF.
    return is_system_bank(bank) && address >= 0x6000 && address < 0x8000;
}
uint32_t hirom_sram_offset(const snes_cart* cart, uint8_t bank, uint16_t address) {
    // Each system bank contributes 8 KiB: bank $21 at $6010 gives 0x2010 before the mask.
    return (uint32_t(bank & 0x3F) << 13 | (address & 0x1FFF)) & sram_mask(cart);
}

// Like the LoROM window, but the offset below keeps all 16 address bits.
bool hirom_rom_window(uint8_t bank, uint16_t address) { return address >= 0x8000 || (bank & 0x7F) >= 0x40; }
// Bank $C1 at $1234 gives 0x011234; bank $81 at $8000 gives 0x018000, which is the upper half of
// the same 64 KiB.
uint32_t hirom_rom_offset(uint8_t bank, uint16_t address) { return uint32_t(bank & 0x3F) << 16 | address; }

uint8_t* lorom_rom_ptr(snes_cart* cart, uint8_t bank, uint16_t address) {
    // Null outside the ROM window, or when there is no ROM.
    return lorom_rom_window(bank, address) ? rom_at(cart, lorom_rom_offset(bank, address)) : nullptr;
}
// The LoROM ROM rule where the cartridge map has no SRAM in the way: a ROM
// pointer must never stand for an address the map answers from SRAM.
uint8_t* lorom_rom_ptr_outside_sram(snes_cart* cart, uint8_t bank, uint16_t address) {
    // Without SRAM these addresses really are ROM, so the pointer is returned as usual.
    if (has_sram(cart) && lorom_sram_window(bank, address)) return nullptr;
    return lorom_rom_ptr(cart, bank, address);
}
uint8_t* hirom_rom_ptr(snes_cart* cart, uint8_t bank, uint16_t address) {
    // Null for system-bank addresses below $8000, which hold SRAM or I/O.
    return hirom_rom_window(bank, address) ? rom_at(cart, hirom_rom_offset(bank, address)) : nullptr;
}

// DSP-1 boards: the chip's two ports in banks $00-$1F/$80-$9F, SRAM in
// $20-$3F/$A0-$BF, both at $6000-$7FFF.
bool dsp1_port_window(uint8_t bank, uint16_t address) {
    // Banks $00-$1F and $80-$9F only; bit 12 of the address then selects the port.
    return (bank & 0x7F) < 0x20 && address >= 0x6000 && address < 0x8000;
}
bool dsp1_sram_window(uint8_t bank, uint16_t address) {
    uint8_t b = bank & 0x7F;
    // Banks $20-$3F and their $A0-$BF mirrors.
    return b >= 0x20 && b < 0x40 && address >= 0x6000 && address < 0x8000;
}
// The bank does not take part, so every bank of the window shows the same 8 KiB or less.
uint32_t dsp1_sram_offset(const snes_cart* cart, uint16_t address) { return address & sram_mask(cart) & 0x1FFF; }

bool sdd1_register_window(uint8_t bank, uint16_t address) {
    // Eight register bytes, $4800-$4807, in the system banks.
    return is_system_bank(bank) && address >= 0x4800 && address <= 0x4807;
}

// The whole $6000-$7FFF range of the system banks goes to the chip.
bool cx4_window(uint8_t bank, uint16_t address) {
    return is_system_bank(bank) && address >= 0x6000 && address < 0x8000;
}

// These types run their chip up to the master clock before each cart_read or cart_write. Super FX
// is not in the list.
bool catches_up_on_access(uint8_t type) {
    return type == cart_type_cx4 || type == cart_type_dsp1 || type == cart_type_dsp1_hirom ||
           type == cart_type_sa1 || type == cart_type_sdd1;
}

// With no clock attached, catch-up and reset use time 0.
uint64_t clock_now(const snes_cart* cart) { return cart->clock != nullptr ? *cart->clock : 0; }

// Without a chip, every Super FX address reads 0, ROM included.
uint8_t superfx_map_read(snes_cart* cart, uint8_t bank, uint16_t address) {
    // The branch order matters: banks $70/$71 must be caught before the general bank $40+ ROM rule
    // below.
    superfx* chip = cart->superfx;
    if (chip == nullptr) return 0;
    uint8_t b = bank & 0x7F;
    if (b < 0x40 && address >= 0x3000 && address < 0x3300) return superfx_read(chip, address);
    // Bit 0 of the bank becomes bit 16 of the RAM address, so $70 and $71 give 128 KiB.
    if (b == 0x70 || b == 0x71) return superfx_ram_read(chip, uint32_t(bank & 1) << 16 | address, 0);
    // The system-bank window shows only the first 8 KiB of the chip's RAM.
    if (b < 0x40 && address >= 0x6000 && address < 0x8000) return superfx_ram_read(chip, address & 0x1FFF, 0);
    // LoROM-style ROM: bank $01 at $8000 is ROM offset 0x8000.
    if (b < 0x40 && address >= 0x8000) return superfx_rom_read(chip, uint32_t(b) << 15 | (address & 0x7FFF));
    // HiROM-style ROM from bank $40 on: bank $41 at $0000 is ROM offset 0x10000.
    if (b >= 0x40) return superfx_rom_read(chip, uint32_t(b - 0x40) << 16 | address);
    return 0;
}

// Only registers and RAM accept writes; ROM addresses are ignored.
void superfx_map_write(snes_cart* cart, uint8_t bank, uint16_t address, uint8_t value) {
    superfx* chip = cart->superfx;
    if (chip == nullptr) return;
    uint8_t b = bank & 0x7F;
    if (b < 0x40 && address >= 0x3000 && address < 0x3300)
        superfx_write(chip, address, value);
    else if (b == 0x70 || b == 0x71)
        superfx_ram_write(chip, uint32_t(bank & 1) << 16 | address, value);
    else if (b < 0x40 && address >= 0x6000 && address < 0x8000)
        superfx_ram_write(chip, address & 0x1FFF, value);
}

uint8_t sdd1_map_read(snes_cart* cart, uint8_t bank, uint16_t address) {
    sdd1* chip = cart->sdd1;
    if (chip != nullptr && sdd1_register_window(bank, address)) return sdd1_read_reg(chip, address);
    // Banks $C0-$FF go through the chip's own ROM read.
    if (chip != nullptr && bank >= 0xC0) {
        uint32_t address24 = uint32_t(bank) << 16 | address;
        uint8_t byte = 0;
        // At $8000 and above, the chip may supply a decompressed byte; when it does not, the plain
        // ROM read answers.
        if (address >= 0x8000 && sdd1_cpu_read_decompress(chip, address24, &byte)) return byte;
        return sdd1_rom_read(chip, address24);
    }
    // Everything else, including SRAM, follows the plain LoROM map.
    return cart_lorom_read(cart, bank, address);
}

// What the CPU's writes and state loads move of its view of ROM after the
// load: the SA-1's and the S-DD1's bank registers. The other types map ROM
// the same way until the next load; the SA-1's vector page is switched by
// the SA-1 itself (cart_map_page_switches_itself).
struct rom_map_settings {
    // The SA-1's four switch bytes come first, then its four block bytes, so one memcmp covers
    // both.
    uint8_t sa1_banks[8];  // CXB..FXB: switch bits, then blocks
    // The S-DD1's four bank registers.
    uint8_t sdd1_banks[4];
};

// The value-initialized result leaves the arrays of absent chips at zero, so a before/after
// comparison only sees the chips that exist.
rom_map_settings rom_map_settings_of(const snes_cart* cart) {
    rom_map_settings s{};
    if (cart->sa1 != nullptr) {
        const sa1_regs& r = cart->sa1->regs;
        std::memcpy(s.sa1_banks, r.mmc_switch, 4);
        std::memcpy(s.sa1_banks + 4, r.mmc_block, 4);
    }
    // Only uint8_t arrays, so comparing the bytes has no padding to trip over.
    if (cart->sdd1 != nullptr) std::memcpy(s.sdd1_banks, cart->sdd1->bank, 4);
    return s;
}

// After a change that may have moved the mapping: the ROM-map check's known
// sites go when it did.
void forget_rom_map_if_moved(const snes_cart* cart, const rom_map_settings& before) {
    const rom_map_settings after = rom_map_settings_of(cart);
    // The ROM-map check is only forgotten when some bank register actually changed, not on every
    // register write.
    if (std::memcmp(&before, &after, sizeof before) != 0) rom_map_forget();
}

bool sa1_register_window(uint8_t bank, uint16_t address) {
    // SA-1 registers, $2200-$23FF in the system banks.
    return is_system_bank(bank) && address >= 0x2200 && address < 0x2400;
}

// Leaves the cart empty with type unknown, which is the state every failed load ends in.
void release_contents(snes_cart* cart) {
    // Known ROM-map sites are forgotten first, since the ROM they describe goes away below.
    rom_map_forget();
    // The coprocessors received rom and sram when they were created, so they are freed before
    // those buffers.
    superfx_free(cart->superfx);
    cx4_free(cart->cx4);
    dsp1_free(cart->dsp1);
    sa1_free(cart->sa1);
    sdd1_free(cart->sdd1);
    // Nulling every pointer lets this run again, on cart_free or the next cart_load, without
    // freeing anything twice.
    cart->superfx = nullptr;
    cart->cx4 = nullptr;
    cart->dsp1 = nullptr;
    cart->sa1 = nullptr;
    cart->sdd1 = nullptr;
    std::free(cart->rom);
    std::free(cart->sram);
    cart->rom = nullptr;
    cart->sram = nullptr;
    cart->rom_size = 0;
    cart->sram_size = 0;
    cart->image_length = 0;
    cart->type = cart_type_unknown;
}

// Creates the type's coprocessor; false only when its allocation failed.
bool create_coprocessor(snes_cart* cart) {
    // Each chip is given the cartridge's ROM and SRAM, so cart_load has to set those before
    // calling this.
    switch (cart->type) {
    case cart_type_superfx:
        cart->superfx = superfx_create(cart->rom, cart->rom_size, cart->sram, cart->sram_size);
        return cart->superfx != nullptr;
    case cart_type_cx4:
        cart->cx4 = cx4_create(cart->rom, cart->rom_size, cart->sram, cart->sram_size);
        if (cart->cx4 == nullptr) return false;
        // The firmware loads take nullptr here; what that selects is up to the chip.
        cx4_load_firmware(cart->cx4, nullptr);
        return true;
    case cart_type_dsp1:
    case cart_type_dsp1_hirom:
        cart->dsp1 = dsp1_create();
        if (cart->dsp1 == nullptr) return false;
        dsp1_load_firmware(cart->dsp1, nullptr);
        return true;
    case cart_type_sdd1:
        cart->sdd1 = sdd1_create(cart->rom, cart->rom_size, cart->sram, cart->sram_size);
        return cart->sdd1 != nullptr;
    case cart_type_sa1:
        cart->sa1 = sa1_create(cart->rom, cart->rom_size, cart->sram, cart->sram_size);
        return cart->sa1 != nullptr;
    default:
        // LoROM, HiROM and unknown types have no chip, so they succeed.
        return true;
    }
}

}  // namespace

snes_cart* cart_create(snes_system* system) {
    // calloc zeroes every field, so all chip pointers and buffers start null.
    snes_cart* cart = static_cast<snes_cart*>(std::calloc(1, sizeof(snes_cart)));
    if (cart == nullptr) return nullptr;
    cart->system = system;
    // Attached to the system's master clock; cart_set_clock can replace it later.
    cart->clock = system != nullptr ? &system->master_clock : nullptr;
    cart->type = cart_type_unknown;
    return cart;
}

void cart_free(snes_cart* cart) {
    if (cart == nullptr) return;
    release_contents(cart);
    std::free(cart);
}

int cart_load(snes_cart* cart, uint8_t type, const uint8_t* rom, uint32_t rom_size, uint32_t sram_size) {
    if (cart == nullptr) return 0;
    // The old contents are released even if the new load then fails.
    release_contents(cart);
    // After the release, a failed load leaves an empty cart of type unknown, never a half-loaded
    // one.
    if (rom == nullptr || rom_size == 0) return 0;
    cart->rom = static_cast<uint8_t*>(std::malloc(rom_size));
    if (cart->rom == nullptr) return 0;
    // The cart owns its own copy; the caller's buffer is not kept.
    std::memcpy(cart->rom, rom, rom_size);
    cart->rom_size = rom_size;
    // Clamped to the largest int32_t, so a size above 2 GiB does not go negative.
    cart->image_length = int32_t(rom_size > 0x7FFFFFFFu ? 0x7FFFFFFFu : rom_size);
    if (sram_size > 0) {
        // New SRAM starts zeroed; its contents come from a state load.
        cart->sram = static_cast<uint8_t*>(std::calloc(sram_size, 1));
        if (cart->sram == nullptr) {
            release_contents(cart);
            return 0;
        }
    }
    // Set even when 0; has_sram then keeps every SRAM path closed.
    cart->sram_size = sram_size;
    // The type is set before the coprocessor is created, since create_coprocessor switches on it.
    cart->type = type;
    if (!create_coprocessor(cart)) {
        release_contents(cart);
        return 0;
    }
    return 1;
}

uint8_t cart_lorom_read(snes_cart* cart, uint8_t bank, uint16_t address) {
    // SRAM is tested first: bank $70 at $0000 reads SRAM offset 0 when SRAM exists, otherwise ROM
    // offset 0x380000, wrapped to the ROM size.
    if (has_sram(cart) && lorom_sram_window(bank, address)) return cart->sram[lorom_sram_offset(cart, bank, address)];
    if (lorom_rom_window(bank, address)) return rom_byte(cart, lorom_rom_offset(bank, address));
    // Reads outside both windows give 0.
    return 0;
}

void cart_lorom_write(snes_cart* cart, uint8_t bank, uint16_t address, uint8_t value) {
    // ROM addresses ignore writes.
    if (has_sram(cart) && lorom_sram_window(bank, address)) cart->sram[lorom_sram_offset(cart, bank, address)] = value;
}

uint8_t cart_hirom_read(snes_cart* cart, uint8_t bank, uint16_t address) {
    // Same precedence as LoROM: the SRAM window before ROM.
    if (has_sram(cart) && hirom_sram_window(bank, address)) return cart->sram[hirom_sram_offset(cart, bank, address)];
    if (hirom_rom_window(bank, address)) return rom_byte(cart, hirom_rom_offset(bank, address));
    return 0;
}

void cart_hirom_write(snes_cart* cart, uint8_t bank, uint16_t address, uint8_t value) {
    if (has_sram(cart) && hirom_sram_window(bank, address)) cart->sram[hirom_sram_offset(cart, bank, address)] = value;
}

uint8_t cart_read(snes_cart* cart, uint8_t bank, uint16_t address) {
    if (cart == nullptr) return 0;
    // The chip is run up to the present before the access, so the access sees its state at this
    // moment.
    if (catches_up_on_access(cart->type)) cart_catch_up(cart, clock_now(cart));
    switch (cart->type) {
    case cart_type_lorom:
        return cart_lorom_read(cart, bank, address);
    case cart_type_hirom:
        return cart_hirom_read(cart, bank, address);
    case cart_type_superfx:
        return superfx_map_read(cart, bank, address);
    case cart_type_cx4:
        if (cart->cx4 != nullptr && cx4_window(bank, address)) return cx4_read(cart->cx4, address);
        // In bank $00/$80 at $FFC0 and up, the chip answers only while cx4_pending is true;
        // otherwise the read falls through to LoROM.
        if (cart->cx4 != nullptr && (bank & 0x7F) == 0 && address >= 0xFFC0 && cx4_pending(cart->cx4))
            return cx4_read_reg(cart->cx4, address);
        return cart_lorom_read(cart, bank, address);
    case cart_type_dsp1:
    case cart_type_dsp1_hirom:
        // Address bit 12 picks the port: $6000-$6FFF is port 0, $7000-$7FFF is port 1. A missing
        // chip reads 0.
        if (dsp1_port_window(bank, address)) return cart->dsp1 != nullptr ? dsp1_read(cart->dsp1, address >> 12 & 1) : 0;
        if (has_sram(cart) && dsp1_sram_window(bank, address)) return cart->sram[dsp1_sram_offset(cart, address)];
        // Outside the chip and SRAM windows, the board's ROM layout decides.
        return cart->type == cart_type_dsp1 ? cart_lorom_read(cart, bank, address) : cart_hirom_read(cart, bank, address);
    case cart_type_sa1:
        // Every SA-1 access goes to the chip's own bus logic, with no null check here.
        return sa1_scpu_read(cart->sa1, bank, address, 0xFF);
    case cart_type_sdd1:
        return sdd1_map_read(cart, bank, address);
    default:
        return 0;
    }
}

void cart_write(snes_cart* cart, uint8_t bank, uint16_t address, uint8_t value) {
    if (cart == nullptr) return;
    // Writes catch up the same as reads, so the chip sees the write at the right time.
    if (catches_up_on_access(cart->type)) cart_catch_up(cart, clock_now(cart));
    switch (cart->type) {
    case cart_type_lorom:
        cart_lorom_write(cart, bank, address, value);
        return;
    case cart_type_hirom:
        cart_hirom_write(cart, bank, address, value);
        return;
    case cart_type_superfx:
        superfx_map_write(cart, bank, address, value);
        return;
    case cart_type_cx4:
        if (cart->cx4 != nullptr && cx4_window(bank, address))
            cx4_write(cart->cx4, address, value);
        else
            cart_lorom_write(cart, bank, address, value);
        return;
    case cart_type_dsp1:
    case cart_type_dsp1_hirom:
        if (dsp1_port_window(bank, address)) {
            if (cart->dsp1 != nullptr) dsp1_write(cart->dsp1, address >> 12 & 1, value);
        } else if (has_sram(cart) && dsp1_sram_window(bank, address)) {
            cart->sram[dsp1_sram_offset(cart, address)] = value;
        } else if (cart->type == cart_type_dsp1) {
            cart_lorom_write(cart, bank, address, value);
        } else {
            cart_hirom_write(cart, bank, address, value);
        }
        return;
    case cart_type_sa1:
        // Only register writes can move the SA-1's ROM banks, so only these pay for the
        // before/after snapshot.
        if (sa1_register_window(bank, address)) {
            const rom_map_settings before = rom_map_settings_of(cart);
            sa1_scpu_write(cart->sa1, bank, address, value);
            forget_rom_map_if_moved(cart, before);
        } else {
            sa1_scpu_write(cart->sa1, bank, address, value);
        }
        return;
    case cart_type_sdd1:
        // Register writes may switch banks; everything else follows the LoROM write rule, which
        // only reaches SRAM.
        if (cart->sdd1 != nullptr && sdd1_register_window(bank, address)) {
            const rom_map_settings before = rom_map_settings_of(cart);
            sdd1_write(cart->sdd1, address, value);
            forget_rom_map_if_moved(cart, before);
        } else {
            cart_lorom_write(cart, bank, address, value);
        }
        return;
    default:
        return;
    }
}

uint8_t* cart_map_ptr(snes_cart* cart, uint8_t bank, uint16_t address) {
    // No pointer without ROM; callers then use the read and write functions.
    if (cart == nullptr || cart->rom == nullptr || cart->rom_size == 0) return nullptr;
    // Work RAM banks never map to cartridge ROM.
    if (bank == 0x7E || bank == 0x7F) return nullptr;
    switch (cart->type) {
    case cart_type_lorom:
        return lorom_rom_ptr_outside_sram(cart, bank, address);
    case cart_type_hirom:
        return hirom_rom_ptr(cart, bank, address);
    case cart_type_cx4:
        // The C4 chip window lies below $8000 in the system banks, which the LoROM ROM window
        // already leaves out.
        return lorom_rom_ptr(cart, bank, address);
    case cart_type_dsp1:
    case cart_type_dsp1_hirom:
        // Chip ports and SRAM have no ROM pointer, so accesses there keep their side effects.
        if (dsp1_port_window(bank, address)) return nullptr;
        if (has_sram(cart) && dsp1_sram_window(bank, address)) return nullptr;
        return cart->type == cart_type_dsp1 ? lorom_rom_ptr_outside_sram(cart, bank, address)
                                            : hirom_rom_ptr(cart, bank, address);
    case cart_type_sa1:
        // The SA-1 decides its pointers itself through its bank registers.
        return cart->sa1 != nullptr ? sa1_map_ptr(cart->sa1, bank, address) : nullptr;
    case cart_type_sdd1: {
        if (cart->sdd1 == nullptr || sdd1_register_window(bank, address)) return nullptr;
        // In $C0-$FF, the chip's bank registers choose the ROM offset; a negative offset means no
        // pointer.
        if (bank >= 0xC0) {
            int32_t offset = sdd1_map_hirom_offset(cart->sdd1, uint32_t(bank) << 16 | address);
            return offset < 0 ? nullptr : rom_at(cart, uint32_t(offset));
        }
        int32_t offset = sdd1_map_lorom_offset(cart->sdd1, bank, address);
        // Below $C0, a negative chip offset falls back to the plain LoROM rule with its SRAM
        // exclusion.
        return offset < 0 ? lorom_rom_ptr_outside_sram(cart, bank, address) : rom_at(cart, uint32_t(offset));
    }
    default:
        return nullptr;
    }
}

bool cart_map_page_switches_itself(const snes_cart* cart, uint8_t bank, uint16_t page_start) {
    // True only on SA-1 carts, for the page sa1_vector_page names; no other type switches a page
    // by itself.
    return cart != nullptr && cart->type == cart_type_sa1 && sa1_vector_page(bank, page_start);
}

void cart_catch_up(snes_cart* cart, uint64_t target) {
    if (cart == nullptr) return;
    // Each chip that exists runs up to target; the S-DD1 has no run step here.
    if (cart->superfx != nullptr) superfx_run(cart->superfx, target);
    if (cart->cx4 != nullptr) cx4_run(cart->cx4, target);
    if (cart->dsp1 != nullptr) dsp1_run(cart->dsp1, target);
    if (cart->sa1 != nullptr) {
        // The SA-1 is told the CPU's last bus address before it runs.
        sa1_set_scpu_bus_addr(cart->sa1, cart->bus_addr);
        sa1_run(cart->sa1, target);
    }
}

void cart_reset(snes_cart* cart) {
    if (cart == nullptr) return;
    // A reset may move bank registers, so known ROM-map sites are dropped.
    rom_map_forget();
    // The master clock runs on through a console reset; a chip whose clock
    // restarted at 0 would owe the whole run since power-on at its next
    // catch-up, so each clock is brought to the present.
    uint64_t now = clock_now(cart);
    if (cart->superfx != nullptr) {
        superfx_reset(cart->superfx);
        superfx_sync_clock(cart->superfx, now);
    }
    if (cart->cx4 != nullptr) {
        cx4_reset(cart->cx4);
        cx4_sync_clock(cart->cx4, now);
    }
    if (cart->dsp1 != nullptr) {
        dsp1_reset(cart->dsp1);
        dsp1_sync_clock(cart->dsp1, now);
    }
    if (cart->sa1 != nullptr) {
        sa1_reset(cart->sa1);
        sa1_sync_clock(cart->sa1, now);
    }
    // The S-DD1 is reset without a clock sync, since it has no clock kept here.
    if (cart->sdd1 != nullptr) sdd1_reset(cart->sdd1);
}

void cart_serialize(snes_cart* cart, state_stream* stream) {
    if (cart == nullptr || stream == nullptr) return;
    // A state load puts bank registers back; a save leaves them.
    const rom_map_settings before = rom_map_settings_of(cart);
    // The order of transfers is fixed and must be the same for save and load; SRAM always comes
    // first.
    if (cart->sram != nullptr && cart->sram_size > 0) state_transfer(stream, cart->sram, cart->sram_size);
    // Super FX state is part of the stream only from state version 9 on.
    if (cart->superfx != nullptr && snes_state_version() >= 9) superfx_serialize(cart->superfx, stream);
    if (cart->cx4 != nullptr) cx4_serialize(cart->cx4, stream);
    if (cart->dsp1 != nullptr) dsp1_serialize(cart->dsp1, stream);
    if (cart->sdd1 != nullptr) sdd1_serialize(cart->sdd1, stream);
    if (cart->sa1 != nullptr) {
        // bus_addr goes out as four little-endian bytes and is rebuilt from them, so on a save it
        // comes back unchanged and on a load it takes the stored value.
        uint8_t bytes[4] = {uint8_t(cart->bus_addr), uint8_t(cart->bus_addr >> 8), uint8_t(cart->bus_addr >> 16),
                            uint8_t(cart->bus_addr >> 24)};
        state_transfer(stream, bytes, sizeof bytes);
        cart->bus_addr = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                         uint32_t(bytes[3]) << 24;
        sa1_serialize(cart->sa1, stream);
    }
    forget_rom_map_if_moved(cart, before);
}

void cart_set_clock(snes_cart* cart, uint64_t* clock) {
    // A null clock is allowed; clock_now then reports 0.
    if (cart != nullptr) cart->clock = clock;
}
