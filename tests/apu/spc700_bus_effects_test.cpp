// Dummy reads of stores reach the APU shell: timer counters clear and port
// reads are recorded, except for the two stores that never read.
#include <gtest/gtest.h>

#include "apu/apu_events.h"
#include "tests/apu/spc700_test_support.h"

namespace {

// $FD is timer 0's counter. The store reads its target before writing, and that read drops the
// counter from 5 to 0 while 0x77 still lands in RAM.
TEST(Spc700BusEffects, StoreToTimerCounterClearsIt) {
    spc_bench b;
    b.apu->timer[0].out = 5;
    b.program({0xC4, 0xFD});  // MOV $FD,A
    b.spc()->a = 0x77;
    b.step();
    EXPECT_EQ(b.apu->timer[0].out, 0);
    EXPECT_EQ(b.ram()[0xFD], 0x77);
}

// Every form is aimed at $FE, timer 1's counter, through its own addressing. For example, dp+X
// uses $FC + 2, and abs+Y uses $00F0 + 0x0E.
TEST(Spc700BusEffects, EveryRegisterStoreReadsItsTargetFirst) {
    struct store {
        const char* name;
        std::initializer_list<uint8_t> code;
        uint8_t x, y;
    };
    const store stores[] = {
        {"MOV dp,A", {0xC4, 0xFE}, 0, 0},          {"MOV dp+X,A", {0xD4, 0xFC}, 2, 0},
        {"MOV abs,A", {0xC5, 0xFE, 0x00}, 0, 0},   {"MOV abs+X,A", {0xD5, 0xF0, 0x00}, 0x0E, 0},
        {"MOV abs+Y,A", {0xD6, 0xF0, 0x00}, 0, 0x0E}, {"MOV (X),A", {0xC6}, 0xFE, 0},
        {"MOV dp,X", {0xD8, 0xFE}, 0, 0},          {"MOV dp+Y,X", {0xD9, 0xF0}, 0x00, 0x0E},
        {"MOV abs,X", {0xC9, 0xFE, 0x00}, 0, 0},   {"MOV dp,Y", {0xCB, 0xFE}, 0, 0x00},
        {"MOV dp+X,Y", {0xDB, 0xF0}, 0x0E, 0},     {"MOV abs,Y", {0xCC, 0xFE, 0x00}, 0, 0},
        {"MOV dp,#imm", {0x8F, 0x00, 0xFE}, 0, 0}, {"MOVW dp,YA", {0xDA, 0xFE}, 0, 0},
    };
    for (const store& s : stores) {
        spc_bench b;
        // The counter is preset to 9, so a zero afterwards can only come from the read made by the
        // store.
        b.apu->timer[1].out = 9;
        b.program(s.code);
        b.spc()->x = s.x;
        b.spc()->y = s.y;
        b.step();
        EXPECT_EQ(b.apu->timer[1].out, 0) << s.name;
    }

    // The two indirect forms reach $FE through pointers at $10.
    for (uint8_t opcode : {0xC7, 0xD7}) {
        spc_bench b;
        b.apu->timer[1].out = 9;
        // The pointer at $10 and $11 holds $00FE, which both indirect forms use to reach the
        // counter.
        b.ram()[0x10] = 0xFE;
        b.ram()[0x11] = 0x00;
        b.program({opcode, 0x10});
        b.step();
        EXPECT_EQ(b.apu->timer[1].out, 0) << "opcode " << int(opcode);
    }
}

// Both forms target $FF, timer 2's counter. X = $FF points MOV (X)+,A there, and the count of 4
// must survive both steps unchanged.
TEST(Spc700BusEffects, AutoIncrementStoreAndMemoryMoveDoNotRead) {
    spc_bench b;
    b.apu->timer[2].out = 4;
    b.program({0xAF, 0xFA, 0x20, 0xFF});  // MOV (X)+,A to $FF; MOV $FF,$20
    b.spc()->x = 0xFF;
    b.step();
    EXPECT_EQ(b.apu->timer[2].out, 4);
    b.step();
    EXPECT_EQ(b.apu->timer[2].out, 4);
}

// The ring is indexed by event count masked with 0xFFFF. Clearing it before and after keeps other
// tests' counts apart. The read of port 0 (0x42) must be logged before the write of 0x99.
TEST(Spc700BusEffects, StoreToPortRecordsTheReadBeforeTheWrite) {
    apu_events_clear();
    spc_bench b;
    b.apu->port_in[0] = 0x42;
    b.program({0xC4, 0xF4});  // MOV $F4,A
    b.spc()->a = 0x99;
    const uint64_t before = apu_event_count;
    b.step();
    ASSERT_EQ(apu_event_count, before + 2);
    const apu_port_event& read = apu_event_ring[before & 0xFFFF];
    const apu_port_event& write = apu_event_ring[(before + 1) & 0xFFFF];
    EXPECT_EQ(read.kind, apu_event_kind_spc_rd);
    EXPECT_EQ(read.value, 0x42);
    EXPECT_EQ(write.kind, apu_event_kind_spc_wr);
    EXPECT_EQ(write.value, 0x99);
    EXPECT_EQ(b.apu->port_out[0], 0x99);
    apu_events_clear();
}

// This test uses apu_create directly instead of a bench, so it must release the APU with apu_free.
// After reset, pc is $FFC0, and 4096 cycles is allowed for the ROM to post its port values.
TEST(Spc700BusEffects, ResetFetchesTheIplVectorAndRunsTheRom) {
    snes_apu* apu = apu_create();
    ASSERT_NE(apu, nullptr);
    apu_reset(apu);
    EXPECT_EQ(apu->spc->pc, 0xFFC0);
    // The IPL ROM clears its zero page and posts $AA $BB on ports 0 and 1.
    apu_run_cycles(apu, 4096);
    EXPECT_EQ(apu->port_out[0], 0xAA);
    EXPECT_EQ(apu->port_out[1], 0xBB);
    EXPECT_EQ(apu->spc->sp, 0xEF);
    apu_free(apu);
}

}  // namespace
