// DSP-1 maths coprocessor: a 24-bit-instruction signal processor running the
// user's firmware image, reached by the S-CPU through a data and a status port.
#pragma once
#include <cstddef>
#include <cstdint>

struct state_stream;

constexpr uint32_t dsp1_chunk_size = 716;
constexpr uint32_t dsp1_firmware_size = 8192;
constexpr uint32_t dsp1_program_words = 2048;
constexpr uint32_t dsp1_data_rom_words = 1024;

// ALU flags of one accumulator, each 0 or 1.
struct dsp1_alu_flags {
    uint8_t ov0, ov1, z, c, s0, s1;
};
static_assert(sizeof(dsp1_alu_flags) == 6);

// Per-command timing notes, printed only while the timing trace is on.
struct dsp1_timing_trace {
    uint64_t stage_cycles;  // executed cycle count at the last stage mark
    uint8_t command;
    uint16_t stage;
    uint16_t words[7];
    uint8_t word_count;
};

struct dsp1 {
    uint32_t program_rom[dsp1_program_words];  // 24-bit words
    uint16_t data_rom[dsp1_data_rom_words];
    uint16_t data_ram[256];
    uint16_t stack[16];
    uint16_t pc, rp, dp;
    uint8_t sp;
    uint8_t spare0;
    uint16_t si, so, k, l, m, n, a, b, tr, trb, dr;
    uint8_t p0, p1, ei, sic, soc, drc, dma, drs, usf0, usf1, rqm;
    uint8_t si_ack, so_ack;  // serial acknowledges: never set
    uint8_t spare1;
    dsp1_alu_flags flags[2];  // [0] accumulator A, [1] accumulator B
    uint32_t firmware_loaded;
    uint32_t missing_reports;
    uint32_t running;          // 1 while dsp1_run executes
    uint64_t last_clock;       // master clock the chip's time is accounted to
    uint32_t clock_remainder;  // 0 .. 21,477,271
    int64_t cycle_budget;      // DSP cycles owed and not yet executed
    uint64_t executed_cycles;
    dsp1_timing_trace trace;
    uint8_t reserved[104];  // always zero; carried in the save chunk
};
static_assert(offsetof(dsp1, data_ram) == 10240);
static_assert(offsetof(dsp1, spare1) - offsetof(dsp1, data_ram) == 587);
static_assert(offsetof(dsp1, firmware_loaded) - offsetof(dsp1, data_ram) == 600);

// Zero-filled record without firmware; null when the allocation fails.
dsp1* dsp1_create();
void dsp1_free(dsp1* chip);
// Searches for the firmware (OSTREL_DSP1_ROM, fixed names in the working
// folder, then beside rom_path, which may be null). 1 when an image was loaded.
int dsp1_load_firmware(dsp1* chip, const char* rom_path);
// Power-on state; the firmware stays.
void dsp1_reset(dsp1* chip);
// Brings the chip's clock to the given master clock without running it; any
// owed cycles are dropped. Used after a console reset.
void dsp1_sync_clock(dsp1* chip, uint64_t clock);
// select: 0 data register, 1 status register (bit 12 of the bus address).
uint8_t dsp1_read(dsp1* chip, uint8_t select);
void dsp1_write(dsp1* chip, uint8_t select, uint8_t value);
// Executes the chip up to the master-clock target.
void dsp1_run(dsp1* chip, uint64_t target);
void dsp1_serialize(dsp1* chip, state_stream* stream);
