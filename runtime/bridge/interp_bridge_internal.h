// Shared between the bridge's files: the environment switches of the run loop,
// read once per process (tests may reload them).
#pragma once
#include <cstdint>

struct snes_cpu_context;

struct interp_bridge_switches {
    uint32_t step_cap;
    uint64_t apu_flush_threshold;
    uint8_t no_apu;           // OSTREL_INTERP_NOAPU
    uint8_t idle_skip_off;    // OSTREL_NO_D9FF
    uint8_t bounce_off;       // OSTREL_LLE_BOUNCE beginning with "0"
    uint8_t has_target;       // OSTREL_LLE_INTERP_TARGET
    uint32_t target;
    uint8_t trace;            // OSTREL_INTERP_TRACE
    uint8_t trap_badpb;       // OSTREL_TRAP_BADPB
    uint8_t apu_port_diag;    // OSTREL_APU_PORT_DIAG
    uint8_t regwrite_diag;    // OSTREL_REGWRITE_DIAG
    uint8_t deadline_diag;    // OSTREL_DEADLINE_DIAG
    uint8_t xce_trace;        // OSTREL_XCE_TRACE
    uint8_t dtrace;           // OSTREL_INTERP_DTRACE
    uint8_t has_wlog_target;  // OSTREL_WLOG_INTERP_TARGET
    uint32_t wlog_target;
    uint8_t has_trap_yield;   // OSTREL_TRAP_YIELD
    uint32_t trap_yield_low, trap_yield_high;
    uint8_t has_ibr_watch;    // OSTREL_IBRWATCH (+ OSTREL_IBRWATCH_FRAME, -1 any)
    uint32_t ibr_low, ibr_high;
    int32_t ibr_frame;
    uint8_t has_cyc_watch;    // OSTREL_CYC_WATCH
    uint32_t cyc_low, cyc_high;
    uint8_t c2_watch;         // OSTREL_C2WATCH
    uint8_t yield_stack_diag; // OSTREL_YIELD_STACK_DIAG
    long pctrace;             // OSTREL_INTERP_PCTRACE, 0 off
    uint8_t wlog_state;       // OSTREL_WLOG_STATE
    // Any switch of the per-step watch hooks: when clear the run loop skips
    // them altogether.
    uint8_t step_watch;
};

// The switches, read on first use.
const interp_bridge_switches& interp_switches();

// Whether the address lies in banks $00-$3F/$80-$BF.
inline bool bridge_system_bank(uint8_t bank) { return bank < 0x40 || (bank >= 0x80 && bank < 0xC0); }

struct interp_cpu;
struct interp_page_map;

// The bridge's page map (interp_bridge_pages.cpp). The check, at the start
// of a run, follows a new cartridge or memory; the step's view serves no
// page while a write hook watches the bus, and follows a change of the ROM
// speed.
void bridge_pages_check(snes_cpu_context* ctx);
const interp_page_map* bridge_pages_for_step(snes_cpu_context* ctx);

// The quiescent ring of a scheduler run: the machine state of the last 64
// steps, bucketed by a hash of that state, to find a loop that repeats
// without writes or poll reads.
struct quiescent_key {
    uint32_t address;
    uint16_t a, x, y, s, d;
    uint8_t db, pb;
    uint8_t flags[9];  // m x e n v z c i d
    uint8_t zero[7];  // no padding: keys are hashed and compared as bytes
    uint64_t write_count;
    uint64_t poll_reads;
    uint64_t poll_byte_reads;
};

static_assert(sizeof(quiescent_key) == 56);

constexpr uint32_t quiescent_slots = 64;

struct quiescent_ring {
    quiescent_key key[quiescent_slots];
    uint32_t step[quiescent_slots];
    uint32_t repeat[quiescent_slots];
    uint64_t bucket_mask[quiescent_slots];
    uint8_t slot_bucket[quiescent_slots];  // 255 = empty
};

void quiescent_ring_clear(quiescent_ring* ring);
// Records step i; 1 when the state repeated often enough to stop the run.
int quiescent_test(quiescent_ring* ring, const interp_cpu* cpu, uint32_t i);

// The idle-loop skip of the game's main-line wait loop. Returns 0 when it did
// not apply or left the loop (the run goes on at the CPU's PC), or the reason
// (resume_d9_irq / resume_d9_deadline) + 1 when the run must stop with the
// CPU's PC as the stop address.
int idle_loop_skip(snes_cpu_context* ctx, interp_cpu* cpu);

// Per-step diagnostic prints of the run loop (interp_bridge_watch.cpp).
// `history` is the run's trace ring of (address << 8 | opcode), `steps` the
// number of steps recorded in it.
void watch_before_step(snes_cpu_context* ctx, const interp_cpu* cpu, uint32_t pc24, uint8_t op, long step,
                       const uint32_t* history, long steps);
void watch_after_step(snes_cpu_context* ctx, const interp_cpu* cpu, uint32_t pc24, uint8_t op, long step, int cycles,
                      uint64_t delta);
