// The processor side of the sound unit: audio RAM, the SPC700's I/O
// registers, IPL ROM, timers and the CPU-to-APU port queue, plus the APU
// timing rules of the runtime (frame targets, port synchronisation, the
// time estimate outside frames).
#pragma once
#include <cstdint>

struct spc700;
struct sdsp;
struct state_stream;

constexpr uint32_t apu_queue_capacity = 1024;
constexpr uint64_t apu_cycles_per_frame = 17088;
constexpr uint64_t apu_master_cycles_per_frame = 357368;

struct apu_port_queue_entry {
    uint64_t due;    // value of `cycles` at which the write becomes visible
    uint8_t port;    // 0-3
    uint8_t value;
};

struct apu_timer {
    uint8_t divider;  // countdown of SPC700 cycles to the next tick
    uint8_t stage;    // up-counter compared with target
    uint8_t target;   // $FA-$FC
    uint8_t out;      // 4-bit counter read at $FD-$FF
    uint8_t enabled;
};
static_assert(sizeof(apu_timer) == 5);

struct snes_apu {
    spc700* spc;
    sdsp* dsp;
    uint8_t ram[65536];
    uint8_t ipl_enabled;
    uint8_t dsp_addr;
    uint32_t cycle_phase;
    uint8_t port_in[4];
    uint8_t aux[2];
    uint8_t port_out[4];
    apu_timer timer[3];
    uint8_t insn_cycles_left;
    apu_port_queue_entry queue[apu_queue_capacity];
    uint32_t queue_read;   // free-running; entry = index mod capacity
    uint32_t queue_write;
    uint64_t cycles;       // SPC700 cycles since reset
    uint64_t map_guest_base;
    uint64_t map_apu_base;
    uint64_t last_push_time;
    uint64_t max_due;
    uint8_t map_valid;
    uint64_t timer_lag;    // cycles run that the timers have not counted yet
    uint16_t poll_head;    // where a short backward branch last landed (a polling loop's start?)
    uint8_t poll_head_seen;
};

// Copy of the queue carried by the run-ahead record.
struct apu_port_queue_state {
    apu_port_queue_entry queue[apu_queue_capacity];
    uint32_t queue_read;
    uint32_t queue_write;
    uint64_t cycles;
    uint64_t map_guest_base;
    uint64_t map_apu_base;
    uint64_t last_push_time;
    uint64_t max_due;
    uint8_t map_valid;
};

constexpr uint32_t apu_block_size = 65576;   // the APU's own part of its save chunk

extern const uint8_t apu_ipl_rom[64];

// Object operations.
snes_apu* apu_create();            // null when an allocation fails
void apu_free(snes_apu* apu);      // null is ignored
void apu_reset(snes_apu* apu);
void apu_serialize(snes_apu* apu, state_stream* stream);
uint8_t apu_bus_read(snes_apu* apu, uint16_t address);
void apu_bus_write(snes_apu* apu, uint16_t address, uint8_t value);
void apu_run_cycles_entry(snes_apu* apu, uint32_t n);
void apu_step_cycle(snes_apu* apu);
void apu_run_cycles(snes_apu* apu, uint64_t n);
void apu_queue_drain(snes_apu* apu);
bool apu_port_queue_push(snes_apu* apu, uint8_t port, uint8_t value, uint64_t guest_time);
void apu_port_write_now(snes_apu* apu, uint8_t port, uint8_t value);
bool apu_run_until(snes_apu* apu, uint64_t target, uint32_t budget);
void apu_port_queue_save(const snes_apu* apu, apu_port_queue_state* state);
void apu_port_queue_restore(snes_apu* apu, const apu_port_queue_state* state);

// APU timing state (process-wide).
extern uint8_t apu_guest_clock_mode;
extern uint8_t apu_in_frame;
extern uint64_t apu_frame_start_clock;
extern uint64_t apu_gc_frame_start_clock;
extern uint64_t apu_gc_frame_start_target;
extern uint64_t apu_gc_frame_end_target;
extern uint64_t apu_gc_last_frame_cycles;
extern uint64_t apu_touch_count;   // +256 per APU port access of generated code
extern uint64_t apu_touch_seen;
extern uint64_t apu_catch_up_clock;
extern double apu_touch_scale;     // -1.0 until OSTREL_APU_TOUCH_CYCLES was read
// 1 while run-ahead is on (its depth above 0); run-ahead sets it. The stall
// allowance stays off then, so no wall-clock time enters the frames it repeats.
extern uint8_t apu_runahead_on;

struct apu_stall_watch_state {
    uint32_t read_count;       // last seen output-ring read count
    uint64_t changed_ms;       // tick when it last changed
    uint64_t previous_ms;      // tick of the previous touch catch-up
    uint8_t change_seen;       // changed_ms holds a tick
    uint8_t previous_seen;     // previous_ms holds a tick
};
extern apu_stall_watch_state apu_stall_watch;

// Timing operations on the system's APU. The callers hold the host lock
// where the sound unit is run.
void apu_enable_guest_clock();
uint8_t apu_guest_clock_enabled();
uint8_t apu_frame_active();
uint64_t apu_target_cycles();
bool apu_run_to_target(uint64_t target);
void apu_sync_cpu_port();
void apu_touch_catch_up();
void apu_timing_reset();
double apu_clock_ratio();
uint8_t apu_port_read_hooks(uint16_t address, uint8_t value);

// Frame start and frame-boundary target, for the frame runner.
void apu_frame_start(uint64_t master_clock);
uint64_t apu_frame_boundary_target(uint64_t master_clock);
