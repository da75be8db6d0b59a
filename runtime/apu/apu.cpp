// The APU object: audio RAM and I/O registers as the SPC700 sees them, the
// cycle stepping of SPC700, S-DSP and timers, and the timed port queue.
#include "runtime/apu/apu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "apu/apu_events.h"
#include "apu/sdsp/sdsp.h"
#include "apu/spc700/spc700.h"
#include "apu/spc700/spc700_poll.h"
#include "persist/stream/state_stream.h"

namespace {

constexpr uint8_t timer_period[3] = {128, 128, 16};
constexpr uint8_t timer_period_shift[3] = {7, 7, 4};  // the periods are powers of two
static_assert(timer_period[0] == 1 << timer_period_shift[0] && timer_period[2] == 1 << timer_period_shift[2]);
constexpr uint32_t dsp_frame_cycles = 32;

bool queue_empty(const snes_apu* apu) { return apu->queue_read == apu->queue_write; }
const apu_port_queue_entry& queue_next(const snes_apu* apu) { return apu->queue[apu->queue_read % apu_queue_capacity]; }

// Runs e cycles of every timer: a tick at each cycle that begins with the
// divider at 0, which then reloads with the period. The first tick comes
// after `divider` cycles, the later ones every period.
void advance_timers(snes_apu* apu, uint64_t e) {
    for (int i = 0; i < 3; ++i) {
        apu_timer& t = apu->timer[i];
        if (t.divider >= e) {  // no tick in this run: the usual case for a few cycles
            t.divider = uint8_t(t.divider - e);
            continue;
        }
        const uint64_t period = timer_period[i];
        const uint64_t after_first = e - t.divider - 1;
        const uint64_t ticks = 1 + (after_first >> timer_period_shift[i]);
        t.divider = uint8_t(period - 1 - (after_first & (period - 1)));
        if (!t.enabled) continue;
        for (uint64_t k = 0; k < ticks; ++k) {
            t.stage = uint8_t(t.stage + 1);
            if (t.stage == t.target) {
                t.stage = 0;
                t.out = (t.out + 1) & 15;
            }
        }
    }
}

// The timers are brought up to date lazily: only the SPC700's accesses to
// their registers, the save chunk and the end of a run look at them, and a
// run of a + b cycles counts the same as a run of a and then one of b.
void sync_timers(snes_apu* apu) {
    if (apu->timer_lag == 0) return;
    advance_timers(apu, apu->timer_lag);
    apu->timer_lag = 0;
}

// Cycles from now to just after the timer's counter next counts up: reads
// before then find it as it is. A stopped timer never counts.
uint64_t counter_unchanged_cycles(const apu_timer& t, int i) {
    if (!t.enabled) return UINT64_MAX;
    const uint64_t ticks = uint8_t(t.target - t.stage - 1) + 1u;  // the last one counts
    return t.divider + (ticks - 1) * timer_period[i] + 1;
}

// Cycles until the next instruction starts: those of one instruction, or
// those of a polling loop's passes up to the next change of its port or
// timer counter or the end of the run (n cycles). The instructions of the last pass that begin
// before then begin as they would have: the first one's read is quiet and
// changes nothing, and the branch returns to the loop's start.
uint64_t next_instruction(snes_apu* apu, uint64_t n) {
    spc700* s = apu->spc;
    if (apu->poll_head_seen && s->pc == apu->poll_head) {
        sync_timers(apu);
        const spc_poll_loop loop = spc_poll_find(s);
        if (loop.pass_cycles == 0) {
            apu->poll_head_seen = 0;
        } else {
            uint64_t room = n;
            if (!queue_empty(apu)) room = std::min<uint64_t>(room, queue_next(apu).due - apu->cycles);
            if (loop.timer >= 0) room = std::min(room, counter_unchanged_cycles(apu->timer[loop.timer], loop.timer));
            const uint64_t rest = room % loop.pass_cycles;
            uint64_t busy = room - rest;
            if (rest > 0) {
                s->pc = loop.branch_pc;
                busy += loop.first_cycles;
            }
            if (rest > loop.first_cycles) {
                s->pc = apu->poll_head;
                busy += loop.pass_cycles - loop.first_cycles;
            }
            return busy;
        }
    }
    const uint16_t at = s->pc;
    const uint8_t cycles = spc_run_opcode(s);
    // A polling loop ends in a branch to itself or over one instruction of
    // at most 3 bytes.
    if (uint16_t(at - s->pc) <= 3 && !s->halted) {
        apu->poll_head = s->pc;
        apu->poll_head_seen = 1;
    }
    return cycles != 0 ? cycles : 1;
}

void fetch_instruction_if_due(snes_apu* apu) {
    if (apu->insn_cycles_left != 0) return;
    uint8_t cycles = spc_run_opcode(apu->spc);
    apu->insn_cycles_left = cycles != 0 ? cycles : 1;
}

void write_control(snes_apu* apu, uint8_t value) {
    sync_timers(apu);
    for (int i = 0; i < 3; ++i) {
        uint8_t enable = (value >> i) & 1;
        apu_timer& t = apu->timer[i];
        if (enable && !t.enabled) {
            t.stage = 0;
            t.out = 0;
        }
        t.enabled = enable;
    }
    if (value & 0x10) apu->port_in[0] = apu->port_in[1] = 0;
    if (value & 0x20) apu->port_in[2] = apu->port_in[3] = 0;
    apu->ipl_enabled = (value & 0x80) ? 1 : 0;
}

// The APU block of the save chunk after the 64 KiB of RAM.
constexpr uint32_t io_block_size = apu_block_size - sizeof(snes_apu::ram);
static_assert(io_block_size == 40);

void pack_io_block(snes_apu* apu, uint8_t* b) {
    sync_timers(apu);
    std::memset(b, 0, io_block_size);
    b[0] = apu->ipl_enabled;
    b[1] = apu->dsp_addr;
    for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(apu->cycle_phase >> (8 * i));
    std::memcpy(b + 8, apu->port_in, 4);
    std::memcpy(b + 12, apu->aux, 2);
    std::memcpy(b + 14, apu->port_out, 4);
    for (int i = 0; i < 3; ++i) {
        const apu_timer& t = apu->timer[i];
        uint8_t* p = b + 18 + 5 * i;
        p[0] = t.divider;
        p[1] = t.stage;
        p[2] = t.target;
        p[3] = t.out;
        p[4] = t.enabled;
    }
    b[33] = apu->insn_cycles_left;
}

void unpack_io_block(snes_apu* apu, const uint8_t* b) {
    apu->ipl_enabled = b[0];
    apu->dsp_addr = b[1];
    apu->cycle_phase = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    std::memcpy(apu->port_in, b + 8, 4);
    std::memcpy(apu->aux, b + 12, 2);
    std::memcpy(apu->port_out, b + 14, 4);
    for (int i = 0; i < 3; ++i) {
        apu_timer& t = apu->timer[i];
        const uint8_t* p = b + 18 + 5 * i;
        t.divider = p[0];
        t.stage = p[1];
        t.target = p[2];
        t.out = p[3];
        t.enabled = p[4];
    }
    apu->insn_cycles_left = b[33];
    apu->timer_lag = 0;
}

}  // namespace

snes_apu* apu_create() {
    snes_apu* apu = static_cast<snes_apu*>(std::calloc(1, sizeof(snes_apu)));
    if (apu == nullptr) return nullptr;
    apu->spc = spc_create(apu);
    apu->dsp = sdsp_create(apu->ram);
    if (apu->spc == nullptr || apu->dsp == nullptr) {
        apu_free(apu);
        return nullptr;
    }
    return apu;
}

void apu_free(snes_apu* apu) {
    if (apu == nullptr) return;
    spc_free(apu->spc);
    sdsp_free(apu->dsp);
    std::free(apu);
}

void apu_reset(snes_apu* apu) {
    apu->ipl_enabled = 1;
    spc_reset(apu->spc);
    sdsp_reset(apu->dsp);
    std::memset(apu->ram, 0, sizeof apu->ram);
    apu->dsp_addr = 0;
    apu->cycle_phase = 0;
    std::memset(apu->port_in, 0, sizeof apu->port_in);
    std::memset(apu->aux, 0, sizeof apu->aux);
    std::memset(apu->port_out, 0, sizeof apu->port_out);
    std::memset(apu->timer, 0, sizeof apu->timer);
    apu->insn_cycles_left = 7;  // the first instruction starts on the eighth cycle
    apu->queue_read = apu->queue_write = 0;
    apu->cycles = 0;
    apu->map_guest_base = apu->map_apu_base = 0;
    apu->last_push_time = 0;
    apu->max_due = 0;
    apu->map_valid = 0;
    apu->timer_lag = 0;
    apu->poll_head_seen = 0;
}

void apu_serialize(snes_apu* apu, state_stream* stream) {
    state_transfer(stream, apu->ram, sizeof apu->ram);
    uint8_t block[io_block_size];
    pack_io_block(apu, block);
    state_transfer(stream, block, sizeof block);
    unpack_io_block(apu, block);
    sdsp_serialize(apu->dsp, stream);
    spc_serialize(apu->spc, stream);
}

uint8_t apu_bus_read(snes_apu* apu, uint16_t address) {
    if (address >= 0xF0 && address <= 0xFF) {
        switch (address) {
        case 0xF2:
            return apu->dsp_addr;
        case 0xF3:
            return sdsp_read(apu->dsp, apu->dsp_addr & 0x7F);
        case 0xF4: case 0xF5: case 0xF6: case 0xF7: {
            uint8_t port = address - 0xF4;
            uint8_t value = apu->port_in[port];
            apu_event_spc_rd(port, value);
            return value;
        }
        case 0xF8: case 0xF9:
            return apu->aux[address - 0xF8];
        case 0xFD: case 0xFE: case 0xFF: {
            sync_timers(apu);
            apu_timer& t = apu->timer[address - 0xFD];
            uint8_t value = t.out;
            t.out = 0;
            return value;
        }
        default:  // $F0, $F1 and the timer targets read 0
            return 0;
        }
    }
    if (address >= 0xFFC0 && apu->ipl_enabled) return apu_ipl_rom[address - 0xFFC0];
    return apu->ram[address];
}

void apu_bus_write(snes_apu* apu, uint16_t address, uint8_t value) {
    apu->ram[address] = value;
    switch (address) {
    case 0xF1:
        write_control(apu, value);
        break;
    case 0xF2:
        apu->dsp_addr = value;
        break;
    case 0xF3:
        if (apu->dsp_addr < 0x80) sdsp_write(apu->dsp, apu->dsp_addr, value);
        break;
    case 0xF4: case 0xF5: case 0xF6: case 0xF7:
        apu->port_out[address - 0xF4] = value;
        apu_event_spc_wr(uint8_t(address - 0xF4), value);
        break;
    case 0xF8: case 0xF9:
        apu->aux[address - 0xF8] = value;
        break;
    case 0xFA: case 0xFB: case 0xFC:
        sync_timers(apu);
        apu->timer[address - 0xFA].target = value;
        break;
    default:  // $F0 and $FD-$FF keep the byte in RAM only
        break;
    }
}

void apu_queue_drain(snes_apu* apu) {
    while (!queue_empty(apu) && queue_next(apu).due <= apu->cycles) {
        const apu_port_queue_entry& e = queue_next(apu);
        apu->port_in[e.port] = e.value;
        apu_event_cpu_ap(e.port, e.value);
        apu->queue_read += 1;
    }
}

void apu_step_cycle(snes_apu* apu) {
    apu_queue_drain(apu);
    fetch_instruction_if_due(apu);
    apu->insn_cycles_left -= 1;
    if (apu->cycle_phase % dsp_frame_cycles == 0) sdsp_run_sample(apu->dsp);
    advance_timers(apu, 1);
    apu->cycles += 1;
    apu->cycle_phase += 1;
}

void apu_run_cycles(snes_apu* apu, uint64_t n) {
    // Cycles until the next instruction starts.
    uint64_t busy = apu->insn_cycles_left;
    while (n > 0) {
        if (!queue_empty(apu)) apu_queue_drain(apu);
        if (busy == 0) busy = next_instruction(apu, n);
        const uint32_t phase = apu->cycle_phase % dsp_frame_cycles;
        if (phase == 0) sdsp_run_sample(apu->dsp);
        uint64_t e = std::min<uint64_t>(n, dsp_frame_cycles - phase);
        e = std::min<uint64_t>(e, busy);
        if (!queue_empty(apu)) e = std::min<uint64_t>(e, queue_next(apu).due - apu->cycles);
        apu->timer_lag += e;
        busy -= e;
        apu->cycle_phase += uint32_t(e);
        apu->cycles += e;
        n -= e;
    }
    apu->insn_cycles_left = uint8_t(busy);
    sync_timers(apu);
}

void apu_run_cycles_entry(snes_apu* apu, uint32_t n) { apu_run_cycles(apu, n); }

bool apu_port_queue_push(snes_apu* apu, uint8_t port, uint8_t value, uint64_t guest_time) {
    if (apu->queue_write - apu->queue_read >= apu_queue_capacity) return false;
    if (!apu->map_valid || guest_time < apu->last_push_time) {
        apu->map_apu_base = apu->cycles;
        apu->map_guest_base = guest_time;
        apu->map_valid = 1;
    }
    uint64_t due = guest_time - apu->map_guest_base + apu->map_apu_base;
    if (due < apu->cycles) {
        apu->map_guest_base = guest_time;
        apu->map_apu_base = apu->cycles;
        due = apu->cycles;
    }
    due = std::max(due, apu->max_due);
    apu->queue[apu->queue_write % apu_queue_capacity] = {due, uint8_t(port & 3), value};
    apu->queue_write += 1;
    apu->max_due = due;
    apu->last_push_time = guest_time;
    return true;
}

void apu_port_write_now(snes_apu* apu, uint8_t port, uint8_t value) {
    apu->port_in[port & 3] = value;
    apu_event_cpu_ap(port & 3, value);
}

bool apu_run_until(snes_apu* apu, uint64_t target, uint32_t budget) {
    if (!apu->map_valid || target < apu->map_guest_base) return true;
    uint64_t goal = std::max(target - apu->map_guest_base + apu->map_apu_base, apu->max_due);
    for (;;) {
        bool pending = !queue_empty(apu) && queue_next(apu).due <= goal;
        if (apu->cycles >= goal && !pending) return true;
        if (budget == 0) return false;
        uint64_t step = goal > apu->cycles ? goal - apu->cycles : 1;
        step = std::min<uint64_t>(step, budget);
        apu_run_cycles(apu, step);
        budget -= uint32_t(step);
    }
}

void apu_port_queue_save(const snes_apu* apu, apu_port_queue_state* state) {
    if (apu == nullptr || state == nullptr) return;
    std::memcpy(state->queue, apu->queue, sizeof state->queue);
    state->queue_read = apu->queue_read;
    state->queue_write = apu->queue_write;
    state->cycles = apu->cycles;
    state->map_guest_base = apu->map_guest_base;
    state->map_apu_base = apu->map_apu_base;
    state->last_push_time = apu->last_push_time;
    state->max_due = apu->max_due;
    state->map_valid = apu->map_valid;
}

void apu_port_queue_restore(snes_apu* apu, const apu_port_queue_state* state) {
    if (apu == nullptr || state == nullptr) return;
    std::memcpy(apu->queue, state->queue, sizeof apu->queue);
    apu->queue_read = state->queue_read;
    apu->queue_write = state->queue_write;
    apu->cycles = state->cycles;
    apu->map_guest_base = state->map_guest_base;
    apu->map_apu_base = state->map_apu_base;
    apu->last_push_time = state->last_push_time;
    apu->max_due = state->max_due;
    apu->map_valid = state->map_valid;
}
