// Port-polling loops: which loops the shell may count as cycles alone, and
// that a batched run through such loops, with port writes arriving, ends in
// the same machine as the same cycles run one at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "apu/apu_events.h"
#include "apu/sdsp/sdsp.h"
#include "apu/spc700/spc700_poll.h"
#include "tests/apu/spc700_test_support.h"

namespace {

struct poll_case {
    const char* name;
    std::vector<uint8_t> loop;  // at $0200; MOV $40,#1 and BRA to itself follow
    uint8_t port;
    uint8_t waiting;            // a value the loop keeps waiting on
    uint8_t leaving;            // the value that ends the loop
    uint8_t a, y;
    uint32_t pass_cycles;       // of one pass once settled
};

const poll_case cases[] = {
    {"CMP dp,#imm / BNE (boot ROM wait)", {0x78, 0xCC, 0xF4, 0xD0, 0xFB}, 0, 0x00, 0xCC, 0, 0, 9},
    {"MOV A,dp / BEQ", {0xE4, 0xF5, 0xF0, 0xFC}, 1, 0x00, 0x05, 0, 0, 7},
    {"BBC dp.0 to itself", {0x13, 0xF4, 0xFD}, 0, 0x00, 0x01, 0, 0, 7},
    {"CBNE dp to itself", {0x2E, 0xF6, 0xFD}, 2, 0x00, 0x33, 0x33, 0, 7},
    {"CMP A,!abs / BNE", {0x65, 0xF7, 0x00, 0xD0, 0xFB}, 3, 0x00, 0x44, 0x44, 0, 8},
    {"CMP Y,dp / BNE", {0x7E, 0xF4, 0xD0, 0xFC}, 0, 0x00, 0x55, 0, 0x55, 7},
    {"INC dp / BNE writes", {0xAB, 0x40, 0xD0, 0xFC}, 0, 0x00, 0x00, 0, 0, 0},
};

void load(spc_bench& b, const poll_case& c) {
    uint16_t address = 0x0200;
    for (uint8_t byte : c.loop) b.ram()[address++] = byte;
    b.program_at(address, {0x8F, 0x01, 0x40, 0x2F, 0xFE});
    b.spc()->a = c.a;
    b.spc()->y = c.y;
}

uint32_t settled_pass_cycles(const poll_case& c, void (*adjust)(spc_bench&)) {
    spc_bench b;
    load(b, c);
    if (adjust != nullptr) adjust(b);
    b.apu->port_in[c.port] = c.waiting;
    apu_events_clear();
    for (int k = 0; k < 4; ++k) b.step();  // two passes, or four of a one-instruction loop
    EXPECT_EQ(b.spc()->pc, 0x0200) << c.name;
    return spc_poll_find(b.spc()).pass_cycles;
}

TEST(SpcPoll, SettledLoopsOnAQuietPortAreRecognised) {
    for (const poll_case& c : cases) EXPECT_EQ(settled_pass_cycles(c, nullptr), c.pass_cycles) << c.name;
}

TEST(SpcPoll, LoopsThatCouldChangeAreNot) {
    const poll_case& wait = cases[1];  // MOV A,$F5 / BEQ
    // In page 1 the operand is plain RAM, not a port.
    EXPECT_EQ(settled_pass_cycles(wait, [](spc_bench& b) { b.spc()->p = 1; }), 0u);
    // Echo writes over the code may rewrite it; elsewhere they cannot.
    const auto echo_over_code = [](spc_bench& b) {
        sdsp_write(b.apu->dsp, 0x6D, 0x02);  // buffer at $0200
        sdsp_write(b.apu->dsp, 0x7D, 0x01);  // 512 frames
        sdsp_write(b.apu->dsp, 0x6C, 0x00);  // echo writes on
    };
    const auto echo_elsewhere = [](spc_bench& b) {
        sdsp_write(b.apu->dsp, 0x6D, 0x40);
        sdsp_write(b.apu->dsp, 0x7D, 0x01);
        sdsp_write(b.apu->dsp, 0x6C, 0x00);
    };
    EXPECT_EQ(settled_pass_cycles(wait, echo_over_code), 0u);
    EXPECT_EQ(settled_pass_cycles(wait, echo_elsewhere), wait.pass_cycles);
    // A port write not read yet is recorded by the next read.
    spc_bench b;
    load(b, wait);
    apu_events_clear();
    for (int k = 0; k < 4; ++k) b.step();
    apu_port_write_now(b.apu.get(), wait.port, wait.waiting);
    EXPECT_EQ(spc_poll_find(b.spc()).pass_cycles, 0u);
}

struct run_result {
    std::vector<uint8_t> ram;
    uint8_t regs[5];
    uint16_t pc;
    uint64_t cycles;
    uint8_t insn_cycles_left;
    uint8_t timers[15];
    uint32_t samples;
    std::vector<uint64_t> events;  // kind, port, value and S-DSP frame of each
};

// The port writes arrive `offset` cycles later, so that they meet each cycle
// of a pass.
run_result run(const poll_case& c, bool batched, uint32_t offset) {
    spc_bench b;
    load(b, c);
    apu_bus_write(b.apu.get(), 0xF1, 0x07);  // timers running
    apu_bus_write(b.apu.get(), 0xFA, 0x10);
    apu_events_clear();
    const uint64_t frames_before = audio_stats.produced;
    snes_apu* apu = b.apu.get();
    EXPECT_TRUE(apu_port_queue_push(apu, c.port, c.waiting, 0));
    EXPECT_TRUE(apu_port_queue_push(apu, c.port, c.waiting, 3001 + offset));  // same value: read again
    EXPECT_TRUE(apu_port_queue_push(apu, c.port, c.leaving, 6007 + offset));
    constexpr uint32_t total = 10000;
    if (batched) {
        const uint32_t chunks[] = {13, 977, 4, 2500, 61, 1999, 4446};
        for (uint32_t n : chunks) apu_run_cycles(apu, n);
    } else {
        for (uint32_t k = 0; k < total; ++k) apu_step_cycle(apu);
    }
    EXPECT_EQ(apu->cycles, total);
    run_result r;
    r.ram.assign(apu->ram, apu->ram + 65536);
    const spc700* s = b.spc();
    const uint8_t regs[5] = {s->a, s->x, s->y, s->sp, spc_get_psw(s)};
    std::memcpy(r.regs, regs, sizeof regs);
    r.pc = s->pc;
    r.cycles = apu->cycles;
    r.insn_cycles_left = apu->insn_cycles_left;
    std::memcpy(r.timers, apu->timer, sizeof r.timers);
    r.samples = apu->dsp->ring_write;
    apu_port_event events[64];
    const uint32_t count = apu_event_snapshot(0, 64, events, nullptr, nullptr);
    for (uint32_t k = 0; k < count; ++k) {
        const apu_port_event& e = events[k];
        r.events.push_back(uint64_t(e.kind) << 56 | uint64_t(e.port) << 48 | uint64_t(e.value) << 40 |
                           (e.sample_index - frames_before));
    }
    return r;
}

TEST(SpcPoll, BatchedRunThroughPollingLoopsEqualsSingleCycles) {
    for (const poll_case& c : cases) {
      for (uint32_t offset = 0; offset < 9; ++offset) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(offset);
        const run_result batched = run(c, true, offset);
        const run_result single = run(c, false, offset);
        EXPECT_EQ(batched.ram, single.ram);
        EXPECT_EQ(std::memcmp(batched.regs, single.regs, sizeof batched.regs), 0);
        EXPECT_EQ(batched.pc, single.pc);
        EXPECT_EQ(batched.insn_cycles_left, single.insn_cycles_left);
        EXPECT_EQ(std::memcmp(batched.timers, single.timers, sizeof batched.timers), 0);
        EXPECT_EQ(batched.samples, single.samples);
        EXPECT_EQ(batched.events, single.events);
        if (c.pass_cycles != 0) {
            EXPECT_EQ(batched.ram[0x40], 1) << "the loop was left after the last write";
        }
      }
    }
}

}  // namespace

namespace {

struct timer_case {
    const char* name;
    std::vector<uint8_t> loop;  // at $0200
    uint8_t timer;
    uint8_t target;
    uint8_t clock;              // a second timer counting every 16 or 128 cycles
    uint32_t pass_cycles;
};

const timer_case timer_cases[] = {
    {"MOV Y,$FD / BEQ", {0xEB, 0xFD, 0xF0, 0xFC}, 0, 3, 2, 7},
    {"MOV A,$FF / BEQ", {0xE4, 0xFF, 0xF0, 0xFC}, 2, 5, 0, 7},
    {"BBC $FE.0 to itself", {0x13, 0xFE, 0xFD}, 1, 2, 2, 7},
};

// After each wait the second timer's counter is logged at $1000+X, so the
// log shows the cycle each wait ended on.
void load_timer_loop(spc_bench& b, const timer_case& c) {
    uint16_t address = 0x0200;
    for (uint8_t byte : c.loop) b.ram()[address++] = byte;
    const uint8_t back = uint8_t(0x0200 - (address + 8));
    b.program_at(address, {0xE4, uint8_t(0xFD + c.clock), 0xD5, 0x00, 0x10, 0x3D, 0x2F, back});
    apu_bus_write(b.apu.get(), uint16_t(0xFA + c.timer), c.target);
    apu_bus_write(b.apu.get(), uint16_t(0xFA + c.clock), 1);
    // The echo unit writes its buffer at $4000 meanwhile, away from the code.
    sdsp_write(b.apu->dsp, 0x6D, 0x40);
    sdsp_write(b.apu->dsp, 0x7D, 0x02);
    sdsp_write(b.apu->dsp, 0x0D, 0x40);
    sdsp_write(b.apu->dsp, 0x6C, 0x00);
    for (uint16_t k = 0; k < 16; ++k) b.ram()[0x4000 + k] = uint8_t(0x11 * k);
    apu_bus_write(b.apu.get(), 0xF1, uint8_t(1 << c.timer | 1 << c.clock));
}

TEST(SpcPoll, SettledTimerWaitsAreRecognised) {
    for (const timer_case& c : timer_cases) {
        spc_bench b;
        load_timer_loop(b, c);
        for (int k = 0; k < 4; ++k) b.step();
        ASSERT_EQ(b.spc()->pc, 0x0200) << c.name;
        const spc_poll_loop loop = spc_poll_find(b.spc());
        EXPECT_EQ(loop.pass_cycles, c.pass_cycles) << c.name;
        EXPECT_EQ(loop.timer, c.timer) << c.name;
        b.apu->timer[c.timer].out = 1;
        EXPECT_EQ(spc_poll_find(b.spc()).pass_cycles, 0u) << c.name << ": a count to read";
    }
}

TEST(SpcPoll, BatchedRunThroughTimerWaitsEqualsSingleCycles) {
    for (const timer_case& c : timer_cases) {
      // The SPC700 starts `delay` cycles late, so that its passes meet the
      // counts at each cycle of a pass.
      for (uint8_t delay = 0; delay < 7; ++delay) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(int(delay));
        spc_bench batched;
        spc_bench single;
        load_timer_loop(batched, c);
        load_timer_loop(single, c);
        batched.apu->insn_cycles_left = single.apu->insn_cycles_left = delay;
        const uint32_t chunks[] = {13, 977, 4, 2500, 61, 1999, 4446, 7, 70000};
        uint32_t total = 0;
        for (uint32_t n : chunks) {
            apu_run_cycles(batched.apu.get(), n);
            total += n;
        }
        for (uint32_t k = 0; k < total; ++k) apu_step_cycle(single.apu.get());
        const snes_apu* a = batched.apu.get();
        const snes_apu* b = single.apu.get();
        EXPECT_GE(a->spc->x, 2) << "the loop saw the counter count";
        EXPECT_EQ(std::memcmp(a->ram, b->ram, sizeof a->ram), 0);
        EXPECT_EQ(a->spc->pc, b->spc->pc);
        EXPECT_EQ(spc_get_psw(a->spc), spc_get_psw(b->spc));
        EXPECT_EQ(a->spc->a, b->spc->a);
        EXPECT_EQ(a->spc->y, b->spc->y);
        EXPECT_EQ(a->insn_cycles_left, b->insn_cycles_left);
        EXPECT_EQ(std::memcmp(a->timer, b->timer, sizeof a->timer), 0);
        EXPECT_EQ(a->dsp->ring_write, b->dsp->ring_write);
      }
    }
}

}  // namespace
