// 65816 instruction interpreter over an abstract memory. It knows nothing of
// the console: every access goes through the callbacks its owner installs
// (the interpreter bridge for the main CPU, the SA-1 for its own program),
// or through the page map of plain memory the owner may hand it.
#pragma once
#include <cstddef>
#include <cstdint>

struct state_stream;

// Plain memory the interpreter reads and writes itself instead of calling
// back: a 4 KiB page of the 24-bit space is either served here or by the
// callbacks. The owner fills it from its bus and keeps it current.
constexpr uint32_t interp_page_bits = 12;
constexpr uint32_t interp_page_mask = (1u << interp_page_bits) - 1;
constexpr uint32_t interp_page_count = 1u << (24 - interp_page_bits);

struct interp_page_map {
    uint8_t* read[interp_page_count];   // host address of the page's first byte; null: callbacks
    uint8_t* write[interp_page_count];  // the same for stores
    // One access to the page: master cycles in the low 16 bits, 1 << 16.
    uint32_t cost[interp_page_count];
    // Receives every byte served here: the last byte on the data bus.
    uint8_t* open_bus;
};

// A map that serves no page: every access goes to the callbacks.
extern const interp_page_map interp_no_pages;

// The cost entry of a page whose access takes that many master cycles.
constexpr uint32_t interp_page_cost(uint32_t master_cycles) { return 1u << 16 | master_cycles; }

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

    // Never null (interp_no_pages sends every access to the callbacks). The
    // counts cover the accesses served from the map during the last step;
    // the owner charges them after it (no one sees the clock inside a step).
    // The cost entries add up in three sums, instruction stream, data reads
    // and writes, so that a step's accesses do not all queue on one sum.
    const interp_page_map* pages = &interp_no_pages;
    uint32_t fetch_cost;
    uint32_t read_cost;
    uint32_t write_cost;
};
static_assert(offsetof(interp_cpu, a) == 40);
static_assert(offsetof(interp_cpu, dp) == 50);
static_assert(offsetof(interp_cpu, pb) == 52);
static_assert(offsetof(interp_cpu, flag_c) == 54);
static_assert(offsetof(interp_cpu, flag_e) == 62);
static_assert(offsetof(interp_cpu, report_brk) == 67);
static_assert(offsetof(interp_cpu, report_brk) + 1 - offsetof(interp_cpu, a) == 28);
static_assert(offsetof(interp_cpu, pages) == 72);
static_assert(sizeof(interp_cpu) == 96);

constexpr size_t interp_state_image_size = 28;

// The last step's accesses served from the page map: their master cycles,
// their number and how many of them were writes.
inline uint32_t interp_page_cost_sum(const interp_cpu* cpu) {
    return cpu->fetch_cost + cpu->read_cost + cpu->write_cost;
}
inline uint32_t interp_page_cycles(const interp_cpu* cpu) { return interp_page_cost_sum(cpu) & 0xFFFF; }
inline uint32_t interp_page_accesses(const interp_cpu* cpu) { return interp_page_cost_sum(cpu) >> 16; }
inline uint32_t interp_page_writes(const interp_cpu* cpu) { return cpu->write_cost >> 16; }

// Data-sheet cycles for 8-bit registers, a page-aligned direct page, no page
// crossing and no taken branch.
inline constexpr uint32_t interp_cycle_table[256] = {
    7, 6, 7, 4, 5, 3, 5, 6, 3, 2, 2, 4, 6, 4, 6, 5,  // $00
    2, 5, 5, 7, 5, 4, 6, 6, 2, 4, 2, 2, 6, 4, 7, 5,  // $10
    6, 6, 8, 4, 3, 3, 5, 6, 4, 2, 2, 5, 4, 4, 6, 5,  // $20
    2, 5, 5, 7, 4, 4, 6, 6, 2, 4, 2, 2, 4, 4, 7, 5,  // $30
    6, 6, 2, 4, 7, 3, 5, 6, 3, 2, 2, 3, 3, 4, 6, 5,  // $40
    2, 5, 5, 7, 7, 4, 6, 6, 2, 4, 3, 2, 4, 4, 7, 5,  // $50
    6, 6, 6, 4, 3, 3, 5, 6, 4, 2, 2, 6, 5, 4, 6, 5,  // $60
    2, 5, 5, 7, 4, 4, 6, 6, 2, 4, 4, 2, 6, 4, 7, 5,  // $70
    3, 6, 4, 4, 3, 3, 3, 6, 2, 2, 2, 3, 4, 4, 4, 5,  // $80
    2, 6, 5, 7, 4, 4, 4, 6, 2, 5, 2, 2, 4, 5, 5, 5,  // $90
    2, 6, 2, 4, 3, 3, 3, 6, 2, 2, 2, 4, 4, 4, 4, 5,  // $A0
    2, 5, 5, 7, 4, 4, 4, 6, 2, 4, 2, 2, 4, 4, 4, 5,  // $B0
    2, 6, 3, 4, 3, 3, 5, 6, 2, 2, 2, 3, 4, 4, 6, 5,  // $C0
    2, 5, 5, 7, 6, 4, 6, 6, 2, 4, 3, 3, 6, 4, 7, 5,  // $D0
    2, 6, 3, 4, 3, 3, 5, 6, 2, 2, 2, 3, 4, 4, 6, 5,  // $E0
    2, 5, 5, 7, 5, 4, 6, 6, 2, 4, 4, 2, 8, 4, 7, 5,  // $F0
};


// New zeroed record (no reset): no optional callbacks, no pages, report_brk = 1.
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
