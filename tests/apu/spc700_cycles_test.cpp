// Cycle counts: the base table, branch penalties and the halted state.
#include <gtest/gtest.h>

#include "tests/apu/spc700_test_support.h"

namespace {

// The table holds base counts. For branches such as BNE (2) or CBNE (5), that is the not-taken
// cost; taken costs are checked separately below.
TEST(Spc700Cycles, TableHasThePublishedCountsOfKnownOpcodes) {
    struct known {
        uint8_t opcode;
        uint8_t cycles;
        const char* name;
    };
    const known table[] = {
        {0x00, 2, "NOP"},       {0xE8, 2, "MOV A,#imm"}, {0xC4, 4, "MOV dp,A"},  {0x3F, 8, "CALL"},
        {0x01, 8, "TCALL 0"},   {0xF1, 8, "TCALL 15"},   {0x0F, 8, "BRK"},       {0x6F, 5, "RET"},
        {0x7F, 6, "RETI"},      {0x2F, 4, "BRA"},        {0xD0, 2, "BNE"},       {0xCF, 9, "MUL"},
        {0x9E, 12, "DIV"},      {0xEF, 3, "SLEEP"},      {0xFF, 3, "STOP"},      {0xD7, 7, "MOV [dp]+Y,A"},
        {0xC7, 7, "MOV [dp+X],A"}, {0x2E, 5, "CBNE dp"}, {0xDE, 6, "CBNE dp+X"}, {0x6E, 5, "DBNZ dp"},
        {0xFE, 4, "DBNZ Y"},    {0x03, 5, "BBS"},        {0x13, 5, "BBC"},       {0x8F, 5, "MOV dp,#imm"},
        {0xFA, 5, "MOV dp,dp"}, {0x1A, 6, "DECW"},       {0x7A, 5, "ADDW"},      {0xBA, 5, "MOVW YA,dp"},
        {0xDA, 5, "MOVW dp,YA"}, {0x0E, 6, "TSET1"},     {0x1F, 6, "JMP [abs+X]"}, {0x5F, 3, "JMP abs"},
        {0x4F, 6, "PCALL"},     {0xDF, 3, "DAA"},        {0xBE, 3, "DAS"},       {0x9F, 5, "XCN"},
    };
    for (const known& k : table) EXPECT_EQ(spc_cycle_table[k.opcode], k.cycles) << k.name;
}

// Opcodes form rows of 16, and row << 4 | column selects one column per row; row 0xA gives 0xA1,
// 0xA2 and 0xA3. Conditional branches occupy column 0 of the odd rows, 0x10 to 0xF0, and every
// entry must fall within 2..12.
TEST(Spc700Cycles, TableFamiliesShareTheirCounts) {
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(spc_cycle_table[row << 4 | 0x1], 8) << "TCALL " << row;
        EXPECT_EQ(spc_cycle_table[row << 4 | 0x2], 4) << "SET1/CLR1 " << row;
        EXPECT_EQ(spc_cycle_table[row << 4 | 0x3], 5) << "BBS/BBC " << row;
    }
    for (int op = 0x10; op <= 0xF0; op += 0x20) EXPECT_EQ(spc_cycle_table[op], 2) << "conditional branch " << op;
    for (int op : {0x0D, 0x2D, 0x4D, 0x6D}) EXPECT_EQ(spc_cycle_table[op], 4) << "PUSH";
    for (int op : {0x8E, 0xAE, 0xCE, 0xEE}) EXPECT_EQ(spc_cycle_table[op], 4) << "POP";
    for (int op = 0; op < 256; ++op) {
        EXPECT_GE(spc_cycle_table[op], 2);
        EXPECT_LE(spc_cycle_table[op], 12);
    }
}

struct branch_case {
    const char* name;
    std::initializer_list<uint8_t> code;
    uint8_t flags_psw;      // status byte before the instruction
    uint8_t y;              // for DBNZ Y
    uint8_t dp_value;       // byte at $10 for CBNE/DBNZ/BBS
    bool taken;
    uint8_t cycles;
};

// The displacement 0x10 counts from the byte after the instruction, which starts at 0x200. A
// three-byte CBNE lands at 0x213 when taken and 0x203 when not. flags_psw 0x02 is Z, 0x01 is C and
// 0x80 is N. DBNZ decrements before testing, so 2 branches and 1 falls through.
TEST(Spc700Cycles, BranchesCostTwoMoreWhenTaken) {
    const branch_case cases[] = {
        {"BNE taken", {0xD0, 0x10}, 0x00, 0, 0, true, 4},
        {"BNE not taken", {0xD0, 0x10}, 0x02, 0, 0, false, 2},
        {"BEQ taken", {0xF0, 0x10}, 0x02, 0, 0, true, 4},
        {"BCC not taken", {0x90, 0x10}, 0x01, 0, 0, false, 2},
        {"BMI taken", {0x30, 0x10}, 0x80, 0, 0, true, 4},
        {"BVS not taken", {0x70, 0x10}, 0x00, 0, 0, false, 2},
        {"BRA", {0x2F, 0x10}, 0x00, 0, 0, true, 4},
        {"CBNE taken", {0x2E, 0x10, 0x10}, 0x00, 0, 0x55, true, 7},
        {"CBNE not taken", {0x2E, 0x10, 0x10}, 0x00, 0, 0x00, false, 5},
        {"DBNZ dp taken", {0x6E, 0x10, 0x10}, 0x00, 0, 0x02, true, 7},
        {"DBNZ dp not taken", {0x6E, 0x10, 0x10}, 0x00, 0, 0x01, false, 5},
        {"DBNZ Y taken", {0xFE, 0x10}, 0x00, 2, 0, true, 6},
        {"DBNZ Y not taken", {0xFE, 0x10}, 0x00, 1, 0, false, 4},
        {"BBS taken", {0x03, 0x10, 0x10}, 0x00, 0, 0x01, true, 7},
        {"BBC not taken", {0x13, 0x10, 0x10}, 0x00, 0, 0x01, false, 5},
    };
    for (const branch_case& c : cases) {
        spc_bench b;
        b.program(c.code);
        spc_set_psw(b.spc(), c.flags_psw);
        b.spc()->y = c.y;
        // CBNE compares A with the byte at $10, so A is pinned to 0: 0x55 branches and 0x00 does
        // not.
        b.spc()->a = 0;
        b.ram()[0x10] = c.dp_value;
        const uint16_t next = uint16_t(0x200 + c.code.size());
        EXPECT_EQ(b.step(), c.cycles) << c.name;
        EXPECT_EQ(b.spc()->pc, c.taken ? next + 0x10 : next) << c.name;
    }
}

// 0xFE is -2 as a signed byte. The two-byte BRA ends at 0x202, so the target is 0x200.
TEST(Spc700Cycles, BackwardBranchUsesSignedOffset) {
    spc_bench b;
    b.program({0x2F, 0xFE});  // BRA to itself
    b.step();
    EXPECT_EQ(b.spc()->pc, 0x200);
}

// STOP charges its table cost of 3 once. While halted, each step costs 1, pc stays just past the
// STOP byte at 0x201, and insn_cycles reads 0.
TEST(Spc700Cycles, HaltedAfterStopCostsOneCycleAndStays) {
    spc_bench b;
    b.program({0xFF, 0x00});
    EXPECT_EQ(b.step(), 3);
    EXPECT_EQ(b.spc()->halted, 1);
    for (int k = 0; k < 1000; ++k) ASSERT_EQ(b.step(), 1);
    EXPECT_EQ(b.spc()->pc, 0x201);
    EXPECT_EQ(b.spc()->insn_cycles, 0);
}

TEST(Spc700Cycles, SleepHaltsUntilReset) {
    spc_bench b;
    b.program({0xEF});
    b.step();
    EXPECT_EQ(b.spc()->halted, 1);
    // ipl_enabled is set before reset, and reset then clears halted and resumes at $FFC0, the same
    // entry the bus test reaches.
    b.apu->ipl_enabled = 1;
    spc_reset(b.spc());
    EXPECT_EQ(b.spc()->halted, 0);
    EXPECT_EQ(b.spc()->pc, 0xFFC0);
}

TEST(Spc700Cycles, ProgramCounterWrapsAtTheTopOfMemory) {
    spc_bench b;
    // The opcode sits at $FFFF, so fetching its operand must wrap pc to $0000, leaving pc at
    // $0001.
    b.spc()->pc = 0xFFFF;
    b.ram()[0xFFFF] = 0xE8;  // MOV A,#imm with its operand at $0000
    b.ram()[0x0000] = 0x42;
    b.step();
    EXPECT_EQ(b.spc()->a, 0x42);
    EXPECT_EQ(b.spc()->pc, 0x0001);
}

TEST(Spc700Cycles, EveryOpcodeReturnsItsTableCountWhenNotBranching) {
    // Opcodes that never branch return exactly the table's count; run each
    // from a fresh machine with zeroed memory.
    for (int op = 0; op < 256; ++op) {
        // Outcome-dependent opcodes are skipped: column 0 of the odd rows, all of column 3
        // (BBS/BBC), CBNE at 0x2E and 0xDE, and DBNZ at 0x6E and 0xFE. Their cost grows by 2 when
        // they branch.
        const int column = op & 0x0F;
        const bool conditional = (column == 0 && (op >> 4) & 1) || column == 3 || op == 0x2E || op == 0xDE ||
                                 op == 0x6E || op == 0xFE;
        if (conditional) continue;
        spc_bench b;
        b.ram()[0x200] = uint8_t(op);
        EXPECT_EQ(b.step(), spc_cycle_table[op]) << "opcode " << op;
    }
}

}  // namespace
