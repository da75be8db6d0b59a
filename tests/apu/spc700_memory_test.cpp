// Address modes, the stack, calls and returns, and the one-bit instructions.
#include <gtest/gtest.h>

#include "tests/apu/spc700_test_support.h"

namespace {

TEST(Spc700Memory, DirectPageFollowsThePFlag) {
    spc_bench b;
    b.program({0xE4, 0x30, 0x40, 0xE4, 0x30});  // MOV A,$30; SETP; MOV A,$30
    b.ram()[0x030] = 0x11;
    b.ram()[0x130] = 0x22;
    b.step();
    EXPECT_EQ(b.spc()->a, 0x11);
    b.step();
    b.step();
    EXPECT_EQ(b.spc()->a, 0x22);
}

TEST(Spc700Memory, IndexedDirectPageWrapsWithinThePage) {
    spc_bench b;
    b.program({0xF4, 0xF8, 0xF9, 0xF0});  // MOV A,$F8+X; MOV X,$F0+Y
    b.spc()->x = 0x10;
    b.spc()->y = 0x12;
    b.ram()[0x008] = 0x5A;
    b.ram()[0x002] = 0x33;
    b.step();
    EXPECT_EQ(b.spc()->a, 0x5A);
    b.step();
    EXPECT_EQ(b.spc()->x, 0x33);
}

TEST(Spc700Memory, IndirectPointersWrapWithinThePage) {
    // Page 1 as direct page: $00F0-$00FF would be the I/O registers.
    spc_bench b;
    b.program({0xE7, 0xFE});  // MOV A,[$FE+X] with X = 1: pointer bytes at $1FF and $100
    b.spc()->p = 1;
    b.spc()->x = 1;
    b.ram()[0x1FF] = 0x34;
    b.ram()[0x100] = 0x12;
    b.ram()[0x1234] = 0x77;
    b.step();
    EXPECT_EQ(b.spc()->a, 0x77);

    spc_bench c;
    c.program({0xF7, 0xFF});  // MOV A,[$FF]+Y: pointer $FFF0 plus Y wraps to $0010
    c.spc()->p = 1;
    c.spc()->y = 0x20;
    c.ram()[0x1FF] = 0xF0;
    c.ram()[0x100] = 0xFF;
    c.ram()[0x0010] = 0x99;
    c.step();
    EXPECT_EQ(c.spc()->a, 0x99);
}

TEST(Spc700Memory, AbsoluteIndexedWrapsAtSixteenBits) {
    spc_bench b;
    b.program({0xF5, 0xFF, 0xFF});  // MOV A,$FFFF+X
    b.spc()->x = 2;
    b.ram()[0x0001] = 0x44;
    b.step();
    EXPECT_EQ(b.spc()->a, 0x44);
}

TEST(Spc700Memory, PushWritesThenDecrementsAndCallPushesHighFirst) {
    spc_bench b;
    b.program({0x3F, 0x00, 0x30});  // CALL $3000
    b.spc()->sp = 0xEF;
    b.step();
    EXPECT_EQ(b.spc()->pc, 0x3000);
    EXPECT_EQ(b.spc()->sp, 0xED);
    EXPECT_EQ(b.ram()[0x1EF], 0x02);  // return address $0203, high byte first
    EXPECT_EQ(b.ram()[0x1EE], 0x03);
    b.program_at(0x3000, {0x6F});  // RET
    b.step();
    EXPECT_EQ(b.spc()->pc, 0x0203);
    EXPECT_EQ(b.spc()->sp, 0xEF);
}

TEST(Spc700Memory, TcallAndPcallTakeTheirVectors) {
    spc_bench b;
    b.program({0x31});  // TCALL 3: vector at $FFDE - 6 = $FFD8
    b.ram()[0xFFD8] = 0x00;
    b.ram()[0xFFD9] = 0x40;
    b.step();
    EXPECT_EQ(b.spc()->pc, 0x4000);
    b.program_at(0x4000, {0x4F, 0x12});  // PCALL $12
    b.step();
    EXPECT_EQ(b.spc()->pc, 0xFF12);
    EXPECT_EQ(b.spc()->sp, 0xEB);
}

TEST(Spc700Memory, BrkPushesStatusAndRetiRestoresIt) {
    spc_bench b;
    b.program({0x0F});
    b.ram()[0xFFDE] = 0x00;
    b.ram()[0xFFDF] = 0x50;
    spc_set_psw(b.spc(), 0x85);  // N, I, C
    b.step();
    EXPECT_EQ(b.spc()->pc, 0x5000);
    EXPECT_EQ(b.spc()->b, 1);
    EXPECT_EQ(b.spc()->i, 0);
    EXPECT_EQ(b.ram()[0x1EF], 0x02);
    EXPECT_EQ(b.ram()[0x1EE], 0x01);
    EXPECT_EQ(b.ram()[0x1ED], 0x85);
    b.program_at(0x5000, {0x7F});  // RETI
    b.step();
    EXPECT_EQ(b.spc()->pc, 0x0201);
    EXPECT_EQ(spc_get_psw(b.spc()), 0x85);
}

TEST(Spc700Memory, JumpThroughTableIndexedByX) {
    spc_bench b;
    b.program({0x1F, 0x00, 0x30});  // JMP [$3000+X]
    b.spc()->x = 4;
    b.ram()[0x3004] = 0xCD;
    b.ram()[0x3005] = 0xAB;
    b.step();
    EXPECT_EQ(b.spc()->pc, 0xABCD);
}

TEST(Spc700Memory, PushPopAndStatusByteLayout) {
    spc_bench b;
    b.program({0x0D, 0xAE});  // PUSH PSW; POP A
    spc700* s = b.spc();
    s->n = 1;
    s->v = 0;
    s->p = 1;
    s->b = 0;
    s->h = 1;
    s->i = 0;
    s->z = 1;
    s->c = 0;
    b.step();
    b.step();
    EXPECT_EQ(s->a, 0xAA);
}

TEST(Spc700Memory, OneBitInstructionsUseThirteenBitAddresses) {
    spc_bench b;
    // Operand $A123: address $0123, bit 5.
    b.ram()[0x0123] = 0x20;
    b.program({0xAA, 0x23, 0xA1,   // MOV1 C,$0123.5
               0x6A, 0x23, 0xA1,   // AND1 C,/$0123.5
               0x2A, 0x23, 0xA1,   // OR1 C,/$0123.5
               0x8A, 0x23, 0xA1,   // EOR1 C,$0123.5
               0xCA, 0x24, 0xE1,   // MOV1 $0124.7,C
               0xEA, 0x23, 0xA1}); // NOT1 $0123.5
    b.step();
    EXPECT_EQ(b.spc()->c, 1);
    b.step();
    EXPECT_EQ(b.spc()->c, 0);
    b.step();
    EXPECT_EQ(b.spc()->c, 0);
    b.step();
    EXPECT_EQ(b.spc()->c, 1);
    b.step();
    EXPECT_EQ(b.ram()[0x0124], 0x80);
    b.step();
    EXPECT_EQ(b.ram()[0x0123], 0x00);
}

TEST(Spc700Memory, SetClearAndTestBits) {
    spc_bench b;
    b.program({0xE2, 0x10,        // SET1 $10.7
               0x32, 0x10,        // CLR1 $10.1
               0x0E, 0x00, 0x20,  // TSET1 $2000
               0x4E, 0x01, 0x20}); // TCLR1 $2001
    b.ram()[0x10] = 0x03;
    b.ram()[0x2000] = 0x0F;
    b.ram()[0x2001] = 0xFF;
    b.spc()->a = 0xF0;
    b.step();
    b.step();
    EXPECT_EQ(b.ram()[0x10], 0x81);
    b.step();
    EXPECT_EQ(b.ram()[0x2000], 0xFF);
    EXPECT_EQ(b.spc()->n, 1);  // from A - old value = $E1
    b.step();
    EXPECT_EQ(b.ram()[0x2001], 0x0F);
    EXPECT_EQ(b.spc()->n, 1);  // $F0 - $FF = $F1
}

TEST(Spc700Memory, MemoryToMemoryOperations) {
    spc_bench b;
    b.program({0x09, 0x20, 0x21,  // OR $21,$20
               0x98, 0x05, 0x22,  // ADC $22,#5
               0x79,              // CMP (X),(Y)
               0xFA, 0x20, 0x23,  // MOV $23,$20
               0xAF,              // MOV (X)+,A
               0xBF});            // MOV A,(X)+
    b.ram()[0x20] = 0x0F;
    b.ram()[0x21] = 0xF0;
    b.ram()[0x22] = 0x01;
    b.spc()->x = 0x21;
    b.spc()->y = 0x21;
    b.spc()->a = 0x66;
    b.step();
    EXPECT_EQ(b.ram()[0x21], 0xFF);
    b.step();
    EXPECT_EQ(b.ram()[0x22], 0x06);
    b.step();
    EXPECT_EQ(b.spc()->z, 1);
    EXPECT_EQ(b.ram()[0x21], 0xFF) << "CMP writes nothing";
    b.step();
    EXPECT_EQ(b.ram()[0x23], 0x0F);
    b.step();
    EXPECT_EQ(b.ram()[0x21], 0x66);
    EXPECT_EQ(b.spc()->x, 0x22);
    b.step();
    EXPECT_EQ(b.spc()->a, 0x06);
    EXPECT_EQ(b.spc()->x, 0x23);
}

TEST(Spc700Memory, DecrementAndBranchWritesBack) {
    spc_bench b;
    b.program({0x6E, 0x40, 0xFD});  // DBNZ $40, back to itself
    b.ram()[0x40] = 3;
    int steps = 0;
    do {
        b.step();
        ++steps;
    } while (b.spc()->pc == 0x200);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(b.ram()[0x40], 0);
}

}  // namespace
