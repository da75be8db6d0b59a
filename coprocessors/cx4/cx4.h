// CX4 coprocessor: a 24-bit processor running 16-bit instructions from a
// two-page cache loaded from cartridge ROM, with data RAM, a maths-table data
// ROM, a multiplier, a call stack and DMA; the S-CPU reaches it through a
// window at $6000-$7FFF.
#pragma once
#include <cstddef>
#include <cstdint>

struct state_stream;

constexpr uint32_t cx4_chunk_size = 4337;
constexpr uint32_t cx4_data_rom_entries = 1024;
constexpr uint32_t cx4_data_ram_size = 3072;

// Processor registers, laid out as they travel in the save chunk.
struct cx4_registers {
    uint16_t pb;  // program bank, 15 bits
    uint8_t pc;   // index into the current cache page
    uint8_t n, z, c, v, i;
    uint32_t a;  // 24-bit accumulator
    uint16_t p;  // 15-bit page register
    uint16_t spare0;
    uint64_t mul;  // 48-bit product
    uint32_t mdr, rom_data, ram_data, mar, dpr;
    uint32_t gpr[16];
    uint32_t spare1;
};
static_assert(sizeof(cx4_registers) == 112);
static_assert(offsetof(cx4_registers, a) == 8 && offsetof(cx4_registers, mul) == 16);
static_assert(offsetof(cx4_registers, gpr) == 44);

// Control state, laid out as it travels in the save chunk.
struct cx4_control {
    uint8_t lock;  // set by an invalid DMA; the chip only burns cycles
    uint8_t halt;
    uint8_t irq_disable;
    uint8_t rom_config;
    uint8_t vectors[32];
    uint8_t rom_wait, ram_wait;  // 3 bits each
    uint8_t suspend_enable, suspend_duration;
    uint8_t cache_pending, cache_page;
    uint8_t page_lock[2];
    uint32_t page_address[2];  // ROM address each page was loaded from
    uint32_t program_base;
    uint16_t program_page;
    uint8_t program_start;
    uint8_t spare0;
    uint8_t dma_active;
    uint8_t spare1[3];
    uint32_t dma_source, dma_target;
    uint16_t dma_length;
    uint16_t spare2;
    uint8_t bus_busy, bus_reading, bus_writing, bus_remaining;
    uint32_t bus_address;
};
static_assert(sizeof(cx4_control) == 84);
static_assert(offsetof(cx4_control, page_address) == 44 && offsetof(cx4_control, dma_active) == 60);
static_assert(offsetof(cx4_control, dma_source) == 64 && offsetof(cx4_control, bus_busy) == 76);

struct cx4 {
    uint16_t cache[2][256];
    uint32_t data_rom[cx4_data_rom_entries];  // 24-bit entries
    uint8_t data_ram[cx4_data_ram_size];
    cx4_registers regs;
    cx4_control ctl;
    uint32_t stack[8];  // PB << 8 | PC, entry 0 the newest
    const uint8_t* rom;
    uint32_t rom_size;
    uint8_t* ram;
    uint32_t ram_size;
    uint8_t data_rom_ready;
    uint8_t irq_line;  // 1 while the chip requests an S-CPU interrupt
    uint64_t last_clock;
    int64_t cycle_budget;      // CX4 cycles owed
    uint32_t clock_remainder;  // 0 .. 21,477,271
    uint8_t running;
    uint32_t early_rdrom_reports;
};

// A halted record referring to (not owning) the cartridge ROM and RAM, with
// an empty data ROM; null when the allocation fails.
cx4* cx4_create(const uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size);
void cx4_free(cx4* chip);
// Fills the data ROM and checks it against a data ROM file when one is found
// (OSTREL_CX4_ROM, the working folder, beside rom_path). 1, or 0 for null.
int cx4_load_firmware(cx4* chip, const char* rom_path);
// Power-on state; the data ROM and cartridge references stay.
void cx4_reset(cx4* chip);
// Brings the chip's clock to the given master clock without running it; owed
// cycles are dropped. Used after a console reset.
void cx4_sync_clock(cx4* chip, uint64_t clock);
// The S-CPU window at $6000-$7FFF: data RAM and the register file.
uint8_t cx4_read(cx4* chip, uint16_t address);
void cx4_write(cx4* chip, uint16_t address, uint8_t value);
// Register-file byte at $7F40 + (address & 0x3F).
uint8_t cx4_read_reg(cx4* chip, uint16_t address);
// A cache load, DMA or bus transfer is pending.
bool cx4_pending(cx4* chip);
// The IRQ line.
uint8_t cx4_busy(cx4* chip);
// Data RAM byte behind a window address, null outside the data RAM.
uint8_t* cx4_ram_ptr(cx4* chip, uint16_t address);
// Runs the chip up to the master-clock target.
void cx4_run(cx4* chip, uint64_t target);
void cx4_serialize(cx4* chip, state_stream* stream);
