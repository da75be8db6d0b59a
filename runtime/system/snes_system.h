// The emulated console as one object: work RAM, the pointers to the CPU
// register image, sound unit, picture unit, DMA controller and cartridge, the
// beam position and master clock of the bus, and the CPU's interrupt, timer,
// multiply/divide and joypad-latch registers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/cpu/cpu_context.h"

struct snes_apu;
struct ppu;
struct dma_controller;
struct snes_cart;
struct state_stream;

constexpr uint32_t snes_line_cycles = 1364;
constexpr uint32_t snes_lines_per_frame = 262;
constexpr uint32_t snes_frame_cycles = snes_line_cycles * snes_lines_per_frame;  // 357,368
constexpr uint32_t snes_vblank_line = 225;
constexpr uint32_t snes_hdma_point = 1024;
constexpr uint32_t snes_auto_joypad_cycles = 4224;
constexpr uint32_t snes_wram_size = 131072;

// Register image kept for save states and start-up (24 bytes, stored as is).
struct snes_cpu_regs {
    uint16_t A, X, Y, S, PC, D;
    uint8_t PB, DB;
    uint8_t flag_c, flag_z, flag_v, flag_n, flag_i, flag_d, flag_x, flag_m, flag_e;
    // The main CPU executed STP and runs nothing more until a console reset,
    // which clears the image. Live, unlike the registers: the CPU context has
    // no room for it, and here it travels with the state body in the byte
    // that older states leave 0 (not halted).
    uint8_t stopped;
};
static_assert(sizeof(snes_cpu_regs) == 24);
static_assert(offsetof(snes_cpu_regs, PB) == 12);
static_assert(offsetof(snes_cpu_regs, flag_c) == 14);
static_assert(offsetof(snes_cpu_regs, flag_e) == 22);
static_assert(offsetof(snes_cpu_regs, stopped) == 23);

struct snes_system {
    snes_cpu_regs* cpu_regs;
    snes_apu* apu;
    struct ppu* ppu;
    dma_controller* dma;
    snes_cart* cart;
    uint16_t pad1_buttons;
    uint16_t pad2_buttons;
    uint8_t joy_strobe;
    uint8_t joy_serial_count[2];
    uint8_t pad_a;
    uint16_t joy_serial_latch[2];
    uint32_t wram_port;  // WMADD, 17 bits
    uint8_t* wram;
    uint8_t in_vblank;
    uint8_t pad_b[7];
    uint64_t master_clock;  // master cycles reached by the bus timing

    // Timing block: the 96 bytes from here to the end are one save-state piece.
    uint16_t hpos;  // 0..1363
    uint16_t vpos;  // 0..261
    uint8_t pad_c[4];
    double apu_debt;  // APU cycles owed to the sound unit
    uint8_t hirq_enable;
    uint8_t virq_enable;
    uint8_t nmi_enable;
    uint8_t pad_d;
    uint16_t htime;
    uint16_t vtime;
    uint8_t nmi_flag;
    uint8_t irq_flag;
    uint8_t pad_e[2];
    uint32_t irq_count;
    uint32_t irq_missed_frames;
    uint16_t irq_missed_vtime;
    uint8_t irq_fired_this_frame;
    uint8_t pad_f;
    uint32_t irq_late_count;
    uint32_t irq_late_pos;  // H target | line << 16
    uint16_t irq_late_line;
    uint16_t irq_late_by;
    uint32_t vtime_behind_count;
    uint16_t vtime_behind_value;
    uint16_t vtime_behind_line;
    uint8_t reserved[20];
    uint8_t hvbjoy_vblank;
    uint8_t hdma_deferred;  // 1: the frame driver runs HDMA, not the bus timing
    uint8_t auto_joypad_enable;
    uint8_t pad_g;
    uint16_t auto_joypad_busy;
    uint8_t wrio_latch;
    uint8_t wrmpya;
    uint16_t rdmpy;
    uint16_t wrdiv;
    uint16_t rddiv;
    uint8_t pad_h[2];
};

constexpr size_t snes_timing_block_offset = 80;
constexpr size_t snes_timing_block_size = 96;
static_assert(offsetof(snes_system, pad1_buttons) == 40);
static_assert(offsetof(snes_system, joy_serial_latch) == 48);
static_assert(offsetof(snes_system, wram_port) == 52);
static_assert(offsetof(snes_system, wram) == 56);
static_assert(offsetof(snes_system, in_vblank) == 64);
static_assert(offsetof(snes_system, master_clock) == 72);
static_assert(offsetof(snes_system, hpos) == snes_timing_block_offset);
static_assert(offsetof(snes_system, apu_debt) - snes_timing_block_offset == 8);
static_assert(offsetof(snes_system, htime) - snes_timing_block_offset == 20);
static_assert(offsetof(snes_system, irq_count) - snes_timing_block_offset == 28);
static_assert(offsetof(snes_system, irq_late_count) - snes_timing_block_offset == 40);
static_assert(offsetof(snes_system, vtime_behind_count) - snes_timing_block_offset == 52);
static_assert(offsetof(snes_system, reserved) - snes_timing_block_offset == 60);
static_assert(offsetof(snes_system, hvbjoy_vblank) - snes_timing_block_offset == 80);
static_assert(offsetof(snes_system, auto_joypad_busy) - snes_timing_block_offset == 84);
static_assert(offsetof(snes_system, rdmpy) - snes_timing_block_offset == 88);
static_assert(offsetof(snes_system, rddiv) - snes_timing_block_offset == 92);
static_assert(sizeof(snes_system) == snes_timing_block_offset + snes_timing_block_size);

// The one system object and the work RAM it is built around.
extern snes_system* snes_sys;
extern uint8_t wram[snes_wram_size];

// Whether the main CPU is halted by STP (see snes_cpu_regs::stopped).
inline bool main_cpu_stopped() { return snes_sys != nullptr && snes_sys->cpu_regs->stopped != 0; }
inline void main_cpu_stop() {
    if (snes_sys != nullptr) snes_sys->cpu_regs->stopped = 1;
}

// Module state of the bus timing.
extern uint8_t irq_timing_disabled;  // set: no H/V IRQ is evaluated
extern uint8_t interp_active;        // set by the interpreter bridge while it runs
using dma_clock_hook_fn = void (*)(snes_system* sys, uint64_t cycles);
using bus_write_log_hook_fn = void (*)(uint32_t wram_index, uint8_t value, const char* tag);
extern dma_clock_hook_fn dma_clock_hook;
extern bus_write_log_hook_fn bus_write_log_hook;

// Creates the zeroed object around wram with its register image, APU, DMA
// controller, PPU and cartridge.
snes_system* snes_system_init(uint8_t* wram);
void snes_system_reset(snes_system* sys, bool clear_wram);

// Moves the beam by up to `cycles`; stops one cycle past a raised IRQ point.
// Returns the cycles consumed; master_clock is the caller's to advance.
uint32_t snes_timing_advance(snes_system* sys, uint32_t cycles, bool events);
void snes_run_cycles(snes_system* sys, uint32_t cycles);
// Brings the bus timing up to `target` (a lower target only lowers the clock).
void snes_catch_up(snes_system* sys, uint64_t target);
uint32_t snes_cycles_to_irq(const snes_system* sys);
uint32_t snes_cycles_to_line(const snes_system* sys, uint32_t line);

void snes_set_hdma_inline(snes_system* sys, bool on);
void snes_set_irq_timing(bool on);
void snes_set_dma_clock_hook(dma_clock_hook_fn fn);
void snes_set_write_log_hook(bus_write_log_hook_fn fn);

// Runs the sound unit for the whole APU cycles owed (at most 10,000 a call).
void snes_catch_up_apu(snes_system* sys);

snes_cpu_regs* snes_cpu_regs_create();
void snes_cpu_regs_init(snes_cpu_regs* regs);
void snes_cpu_regs_serialize(snes_cpu_regs* regs, state_stream* s);

// DRAM refresh charged on the CPU clock: 40 per 1,364 elapsed. The CPU
// clock the elapsed cycles were counted up to, and the clock at which the
// cycles not yet charged would have been none: they are last - zero, so
// counting more of them is moving `last` alone.
extern uint64_t refresh_last_clock;
extern uint64_t refresh_zero_clock;
// The whole accounting, for a clock that went back or reached a line.
void master_clock_refresh_lines();
// Generated code refreshes before every guest instruction, which mostly adds
// a few cycles that do not make a line yet: true in that case, where a
// refresh only counts them. Changes nothing.
inline bool master_clock_refresh_quiet() {
    const uint64_t now = main_cpu_context.master_clock;
    const uint64_t last = refresh_last_clock;
    return last != 0 && now >= last && now - refresh_zero_clock < snes_line_cycles;
}
inline void master_clock_refresh() {
    if (master_clock_refresh_quiet())
        refresh_last_clock = main_cpu_context.master_clock;
    else
        master_clock_refresh_lines();
}
void master_clock_refresh_sync();
void master_clock_refresh_state_get(uint64_t* accum, uint64_t* last);
void master_clock_refresh_state_set(uint64_t accum, uint64_t last);

// Hooks installed at start-up.
void dma_clock_to_context(snes_system* sys, uint64_t cycles);
// H/V source of the APU port events: the beam position, zeros without a system.
void bus_hv_position(int* line, int* h, uint32_t frame, uint64_t sample_index);
