// 65816 instruction interpreter over an abstract memory. It knows nothing of
// the console: every access goes through the callbacks its owner installs
// (the interpreter bridge for the main CPU, the SA-1 for its own program).
#pragma once
#include <cstddef>
#include <cstdint>

struct state_stream;

// Byte access at a 24-bit address (bank << 16 | offset).
using interp_read8_fn = uint8_t (*)(void* user, uint32_t address);
using interp_write8_fn = void (*)(void* user, uint32_t address, uint8_t value);
// Word access of an address pair (the two addresses are not always
// consecutive). Returning false hands the access back as two byte accesses.
using interp_read16_fn = bool (*)(void* user, uint32_t low, uint32_t high, uint16_t* out);
// high_first is 1 for read-modify-write results (the hardware writes the high
// byte first there) and 0 for stores.
using interp_write16_fn = bool (*)(void* user, uint32_t low, uint32_t high, uint16_t value, uint8_t high_first);

struct interp_cpu {
    void* user;
    interp_read8_fn read8;
    interp_write8_fn write8;
    interp_read16_fn read16;    // optional
    interp_write16_fn write16;  // optional

    // From a to report_brk: the 28-byte save-state image.
    uint16_t a, x, y, sp, pc, dp;
    uint8_t pb, db;
    uint8_t flag_c, flag_z, flag_v, flag_n, flag_i, flag_d, flag_x, flag_m, flag_e;  // 0 or 1
    uint8_t irq_pending;  // set by the owner, cleared when taken
    uint8_t nmi_pending;  // set by the owner, cleared when taken
    uint8_t waiting;      // WAI executed, no request since
    uint8_t stopped;      // STP executed; only a reset ends it
    uint8_t report_brk;   // print the BRK line
    uint8_t last_cycles;  // CPU cycles of the last step
};
static_assert(offsetof(interp_cpu, a) == 40);
static_assert(offsetof(interp_cpu, dp) == 50);
static_assert(offsetof(interp_cpu, pb) == 52);
static_assert(offsetof(interp_cpu, flag_c) == 54);
static_assert(offsetof(interp_cpu, flag_e) == 62);
static_assert(offsetof(interp_cpu, report_brk) == 67);
static_assert(offsetof(interp_cpu, report_brk) + 1 - offsetof(interp_cpu, a) == 28);
static_assert(sizeof(interp_cpu) == 72);

constexpr size_t interp_state_image_size = 28;

// Base cycles per opcode for 8-bit registers and a page-aligned direct page.
extern const uint32_t interp_cycle_table[256];

// New zeroed record (no reset): no optional callbacks, report_brk = 1.
interp_cpu* interp_cpu_create(void* user, interp_read8_fn read8, interp_write8_fn write8);
void interp_cpu_destroy(interp_cpu* cpu);
// Power-on register state; PC from the reset vector $00FFFC. Keeps report_brk.
void interp_cpu_reset(interp_cpu* cpu);
// One interrupt entry, one instruction, or an idle cycle; returns CPU cycles.
int interp_cpu_step(interp_cpu* cpu);
// The 28-byte image: A X Y S PC D (u16 LE), PB, DB, C Z V N I D X M E,
// irq_pending, nmi_pending, waiting, stopped, report_brk.
void interp_cpu_serialize(interp_cpu* cpu, state_stream* s);
// Ignored when cpu is null.
void interp_cpu_set_report_brk(interp_cpu* cpu, int on);
// The BRK report prints its first eight lines per process; tests that check
// the cap start the count again.
void interp_brk_report_count_reset();

// Process-wide: instructions and cycles run by all interpreter instances.
uint64_t interp_insn_count();
uint64_t interp_cycle_count();

// Monotonic nanoseconds from the high-resolution counter; 0 when unavailable.
uint64_t clock_ns();
