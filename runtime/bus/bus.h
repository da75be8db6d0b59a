// The two bus families. The CPU bus (snes_read8 and friends) serves generated
// code and the interpreter on the CPU context; the system bus (snes_read,
// snes_write and the B-bus pair) serves DMA, HDMA and the frame driver on the
// system object.
#pragma once
#include <cstdint>

struct snes_cpu_context;
struct snes_system;

// MEMSEL bit 0: ROM in banks $80-$FF runs at 6 master cycles an access.
extern uint8_t memsel_fast_rom;
// 256 per CPU-bus access to the I/O window of a system bank.
extern uint64_t io_touch_count;

// Test seam: sees every CPU-bus write (generated code and the interpreter
// alike) before it is mapped; width 1 or 2. Null: off.
using bus_trace_fn = void (*)(uint8_t bank, uint16_t address, uint16_t value, int width);
extern bus_trace_fn bus_trace_hook;

// CPU bus.
uint8_t snes_read8(snes_cpu_context* ctx, uint8_t bank, uint16_t address);
uint16_t snes_read16(snes_cpu_context* ctx, uint8_t bank, uint16_t address);
void snes_write8(snes_cpu_context* ctx, uint8_t bank, uint16_t address, uint8_t value);
void snes_write16(snes_cpu_context* ctx, uint8_t bank, uint16_t address, uint16_t value);
// Master cycles of one access at a 24-bit address: 6, 8 or 12. Inline: the
// interpreter's bus callbacks charge it on every access.
inline uint32_t snes_access_cycles(uint32_t address24) {
    const uint8_t bank = uint8_t(address24 >> 16);
    const uint16_t address = uint16_t(address24);
    const uint32_t rom_speed = memsel_fast_rom ? 6 : 8;
    if ((bank & 0x40) == 0) {  // banks $00-$3F and $80-$BF
        if (address < 0x2000) return 8;
        if (address < 0x4000) return 6;
        if (address < 0x4200) return 12;
        if (address < 0x6000) return 6;
        if (address < 0x8000) return 8;
    }
    return bank < 0x80 ? 8 : rom_speed;
}

// The CPU bus's I/O window, $2000-$5FFF (bank ignored).
uint8_t io_dispatch_read(uint16_t address, uint8_t open_bus);
uint16_t io_dispatch_read16(uint16_t address);
void io_dispatch_write(uint16_t address, uint8_t value);
void io_dispatch_write16(uint16_t address, uint16_t value);
uint8_t snes_read_io_fwd(uint16_t address);
void snes_write_io_fwd(uint16_t address, uint8_t value);

// System bus.
uint8_t snes_read(snes_system* sys, uint32_t address24);
void snes_write(snes_system* sys, uint32_t address24, uint8_t value);
uint8_t snes_read_bbus(snes_system* sys, uint8_t b_address);
void snes_write_bbus(snes_system* sys, uint8_t b_address, uint8_t value);

// SRAM offset of a CPU-bus address, or -1.
int32_t snes_sram_offset(uint8_t bank, uint16_t address);
// Work-RAM index of an address ($7E, $7F, low mirror of system banks), or -1.
int32_t snes_wram_index(uint8_t bank, uint16_t address);
// Host pointer of the cartridge byte at a ROM-area address; ROM byte 0 when
// the address maps nowhere. Null only when no ROM is loaded.
const uint8_t* rom_ptr_fallback(uint32_t address24);
// Whether an address and its twin in bank ^ $80 hold the same ROM byte.
bool rom_mirror_equal(uint32_t address24);
bool hirom_mirror_equal(uint32_t address24);

// CPU-to-APU port write, without the mods filter.
void apu_port_write(uint16_t address, uint8_t value);
