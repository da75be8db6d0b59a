// SuperFX (GSU) graphics coprocessor: the record, the core's run entry, the
// S-CPU's register window and memory views, the run log and the save chunk.
#pragma once
#include <cstddef>
#include <cstdint>

struct state_stream;

constexpr uint32_t superfx_chunk_size = 696;
constexpr int superfx_run_log_size = 4096;
constexpr uint32_t superfx_max_steps_per_run = 2000000;

// Status register bits.
constexpr uint16_t superfx_sfr_z = 0x0002;
constexpr uint16_t superfx_sfr_cy = 0x0004;
constexpr uint16_t superfx_sfr_s = 0x0008;
constexpr uint16_t superfx_sfr_ov = 0x0010;
constexpr uint16_t superfx_sfr_go = 0x0020;
constexpr uint16_t superfx_sfr_r = 0x0040;
constexpr uint16_t superfx_sfr_alt1 = 0x0100;
constexpr uint16_t superfx_sfr_alt2 = 0x0200;
constexpr uint16_t superfx_sfr_b = 0x1000;
constexpr uint16_t superfx_sfr_irq = 0x8000;

struct superfx_reg {
    uint16_t value;
    uint8_t written;
    uint8_t spare;
};

struct superfx_pixel_cache {
    uint16_t offset;  // 0xFFFF: no row
    uint8_t pending;  // one bit per pixel byte
    uint8_t pixels[8];
    uint8_t spare;
};

// Everything from r[0] to irq_line is the save chunk, byte for byte.
struct superfx {
    const uint8_t* rom;
    uint32_t rom_size;
    uint32_t rom_mask;  // power of two minus one covering the size
    uint8_t* ram;
    uint32_t ram_size;
    uint32_t ram_mask;

    superfx_reg r[16];
    uint16_t sfr;
    uint8_t pbr, rombr, rambr;
    uint8_t spare0;
    uint16_t cbr;
    uint8_t scbr, scmr, colr, por, bramr, vcr, cfgr, clsr;
    uint8_t pipeline;
    uint8_t spare1;
    uint16_t ram_address;  // last RAM address, for SBK
    uint8_t sreg, dreg;
    uint8_t spare2[2];
    uint32_t rom_buffer_cycles;
    uint8_t rom_buffer_byte;
    uint8_t spare3[3];
    uint32_t ram_buffer_cycles;
    uint16_t ram_buffer_address;
    uint8_t ram_buffer_byte;
    uint8_t cache[512];
    uint8_t cache_valid[32];
    uint8_t spare4;
    superfx_pixel_cache pixel_cache[2];
    uint64_t last_clock;
    int64_t debt;
    uint8_t irq_line;
    uint8_t spare5[7];
};

static_assert(sizeof(superfx_reg) == 4);
static_assert(sizeof(superfx_pixel_cache) == 12);
constexpr size_t superfx_chunk_at = offsetof(superfx, r);
static_assert(offsetof(superfx, sfr) - superfx_chunk_at == 64);
static_assert(offsetof(superfx, cbr) - superfx_chunk_at == 70);
static_assert(offsetof(superfx, scbr) - superfx_chunk_at == 72);
static_assert(offsetof(superfx, pipeline) - superfx_chunk_at == 80);
static_assert(offsetof(superfx, ram_address) - superfx_chunk_at == 82);
static_assert(offsetof(superfx, sreg) - superfx_chunk_at == 84);
static_assert(offsetof(superfx, rom_buffer_cycles) - superfx_chunk_at == 88);
static_assert(offsetof(superfx, rom_buffer_byte) - superfx_chunk_at == 92);
static_assert(offsetof(superfx, ram_buffer_cycles) - superfx_chunk_at == 96);
static_assert(offsetof(superfx, ram_buffer_address) - superfx_chunk_at == 100);
static_assert(offsetof(superfx, cache) - superfx_chunk_at == 103);
static_assert(offsetof(superfx, cache_valid) - superfx_chunk_at == 615);
static_assert(offsetof(superfx, pixel_cache) - superfx_chunk_at == 648);
static_assert(offsetof(superfx, last_clock) - superfx_chunk_at == 672);
static_assert(offsetof(superfx, debt) - superfx_chunk_at == 680);
static_assert(offsetof(superfx, irq_line) - superfx_chunk_at == 688);
static_assert(sizeof(superfx) - superfx_chunk_at == superfx_chunk_size);

// One GSU start, as the run log keeps it and the state dump copies it out.
struct superfx_run_record {
    uint64_t start;  // the GSU's last master clock at the start
    uint64_t stop;   // master clock at its STOP; 0 while it runs
    uint32_t start_address;  // PBR << 16 | R15
    uint32_t spare;
};
static_assert(sizeof(superfx_run_record) == 24);

superfx* superfx_create(const uint8_t* rom, uint32_t rom_size, uint8_t* ram, uint32_t ram_size);
void superfx_free(superfx* chip);
void superfx_reset(superfx* chip);
// Brings the GSU's clock to the master clock with no time owed.
void superfx_sync_clock(superfx* chip, uint64_t clock);
void superfx_run(superfx* chip, uint64_t target);

uint8_t superfx_read(superfx* chip, uint16_t address);
void superfx_write(superfx* chip, uint16_t address, uint8_t value);
uint8_t superfx_ram_read(superfx* chip, uint32_t offset, uint8_t open_bus);
void superfx_ram_write(superfx* chip, uint32_t offset, uint8_t value);
uint8_t superfx_rom_read(superfx* chip, uint32_t offset);

void superfx_serialize(superfx* chip, state_stream* stream);

// Run log: process-wide, never saved, kept across resets.
void superfx_run_log_start(superfx* chip);
void superfx_run_log_stop(superfx* chip);
int superfx_state_dump(superfx_run_record* out, int max_count);
uint32_t superfx_run_log_count();
