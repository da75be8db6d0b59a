// The interpreter's calling contract: reset, requests and WAI/STP, the cycle
// extras, word accesses through the optional callbacks, block moves, mode
// switches, BRK frames and report, the state image and the counters.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "persist/stream/state_stream.h"
#include "tests/runtime/interp/interp_flat_bus.h"

namespace {

// Each test starts from a fresh flat bus whose record is in native mode with 8-bit A and indexes
// and interrupts masked; the vectors point at distinct handler addresses, so the new PC shows
// which entry was taken.
class InterpCore : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_unique<interp_flat_bus>();
        bus->ports = false;
        interp_flat_attach(bus.get(), false);
        cpu = &bus->cpu;
        // Native mode, 8-bit registers, code at $00:8000, stack at $1FFF.
        cpu->pc = 0x8000;
        cpu->sp = 0x1FFF;
        cpu->flag_m = cpu->flag_x = 1;
        cpu->flag_i = 1;
        // Native vectors come first, then the emulation ones; the emulation IRQ and BRK share
        // $FFFE, so both land at $C000.
        put16(0xFFEA, 0x9000);  // NMI
        put16(0xFFEE, 0xA000);  // IRQ
        put16(0xFFE6, 0xB000);  // BRK
        put16(0xFFE4, 0xB100);  // COP
        put16(0xFFFE, 0xC000);  // emulation IRQ/BRK
        put16(0xFFFA, 0xC100);  // emulation NMI
        put16(0xFFF4, 0xC200);  // emulation COP
    }

    void put16(uint32_t address, uint16_t v) {
        bus->memory[address] = uint8_t(v);
        bus->memory[address + 1] = uint8_t(v >> 8);
    }
    void code(std::initializer_list<uint8_t> bytes, uint32_t at = 0x8000) {
        for (uint8_t b : bytes) bus->memory[at++] = b;
    }

    // cpu points at the record inside bus, so it is valid only while bus lives; SetUp replaces
    // both, which the table-driven tests rely on to start each case clean.
    std::unique_ptr<interp_flat_bus> bus;
    interp_cpu* cpu = nullptr;
};

TEST_F(InterpCore, CreateLeavesAZeroedRecordThatReportsBrk) {
    // A record made by create is zeroed except report_brk, which starts at 1, and its word
    // callbacks stay null until an owner sets them.
    interp_cpu* c = interp_cpu_create(bus.get(), interp_flat_read8, interp_flat_write8);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->user, bus.get());
    EXPECT_EQ(c->read16, nullptr);
    EXPECT_EQ(c->write16, nullptr);
    EXPECT_EQ(c->pc, 0);
    EXPECT_EQ(c->flag_e, 0);
    EXPECT_EQ(c->report_brk, 1);
    interp_cpu_set_report_brk(c, 0);
    EXPECT_EQ(c->report_brk, 0);
    // The setter is called with null to show it tolerates a missing record without crashing.
    interp_cpu_set_report_brk(nullptr, 1);
    interp_cpu_destroy(c);
}

TEST_F(InterpCore, ResetLoadsTheResetVectorAndKeepsReportBrk) {
    put16(0xFFFC, 0x8123);
    cpu->a = cpu->x = cpu->y = 0x1234;
    cpu->dp = 0x4000;
    cpu->db = 0x7E;
    cpu->flag_d = cpu->flag_c = 1;
    cpu->stopped = cpu->waiting = cpu->irq_pending = cpu->nmi_pending = 1;
    cpu->report_brk = 0;
    interp_cpu_reset(cpu);
    EXPECT_EQ(cpu->pc, 0x8123);
    EXPECT_EQ(cpu->pb, 0);
    EXPECT_EQ(cpu->sp, 0x0100);
    EXPECT_EQ(cpu->a | cpu->x | cpu->y | cpu->dp | cpu->db, 0);
    EXPECT_EQ(cpu->flag_e + cpu->flag_m + cpu->flag_x + cpu->flag_i, 4);
    EXPECT_EQ(cpu->flag_c + cpu->flag_d + cpu->flag_z + cpu->flag_v + cpu->flag_n, 0);
    EXPECT_EQ(cpu->stopped + cpu->waiting + cpu->irq_pending + cpu->nmi_pending, 0);
    EXPECT_EQ(cpu->report_brk, 0);
}

TEST_F(InterpCore, NmiComesFirstAndAMaskedIrqWaitsForCli) {
    code({0x58}, 0x9000);  // the NMI handler: CLI
    cpu->nmi_pending = cpu->irq_pending = 1;
    EXPECT_EQ(interp_cpu_step(cpu), 8);
    EXPECT_EQ(cpu->pc, 0x9000);
    EXPECT_EQ(cpu->irq_pending, 1);
    EXPECT_EQ(cpu->sp, 0x1FFF - 4);
    EXPECT_EQ(interp_cpu_step(cpu), 2);  // CLI
    EXPECT_EQ(interp_cpu_step(cpu), 8);
    EXPECT_EQ(cpu->pc, 0xA000);
    EXPECT_EQ(cpu->irq_pending, 0);
}

TEST_F(InterpCore, WaiEndsOnAMaskedIrqWithoutEnteringIt) {
    code({0xCB, 0xEA});  // WAI, NOP
    EXPECT_EQ(interp_cpu_step(cpu), 3);
    EXPECT_EQ(cpu->waiting, 1);
    // While waiting, a step returns 1 but records 0 in last_cycles, so an owner can tell an idle
    // step from a real instruction.
    EXPECT_EQ(interp_cpu_step(cpu), 1);
    EXPECT_EQ(cpu->last_cycles, 0);
    cpu->irq_pending = 1;
    EXPECT_EQ(interp_cpu_step(cpu), 2);  // the NOP runs
    EXPECT_EQ(cpu->waiting, 0);
    EXPECT_EQ(cpu->pc, 0x8002);
    EXPECT_EQ(cpu->irq_pending, 1);
}

// STP leaves the record stopped: even a pending NMI is not taken, every later step idles with
// last_cycles 0, and PC stays just past STP.
TEST_F(InterpCore, AStoppedCpuIdlesForever) {
    code({0xDB});
    EXPECT_EQ(interp_cpu_step(cpu), 3);
    cpu->nmi_pending = 1;
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(interp_cpu_step(cpu), 1);
        EXPECT_EQ(cpu->last_cycles, 0);
    }
    EXPECT_EQ(cpu->pc, 0x8001);
}

// One table row: bytes are placed at at, setup adjusts the record after SetUp, and cycles is the
// count that both the step result and last_cycles must match.
struct instruction_cycle_case {
    const char* name;
    std::initializer_list<uint8_t> bytes;
    void (*setup)(interp_cpu*);
    int cycles;
    uint16_t at = 0x8000;  // where the instruction sits
};

// LDA dp costs 3, one more when the low byte of D is nonzero, and one more again with a 16-bit
// accumulator, giving 5. The emulation BEQ at $80F0 jumps from $80F2 to $8171, crossing a page and
// costing 4; native mode charges no page penalty, so the same branch costs 3.
TEST_F(InterpCore, CyclesIncludeTheExtras) {
    const instruction_cycle_case cases[] = {
        {"LDA dp", {0xA5, 0x10}, [](interp_cpu*) {}, 3},
        {"LDA dp, D low byte set", {0xA5, 0x10}, [](interp_cpu* c) { c->dp = 1; }, 4},
        {"LDA dp, D low byte set, 16-bit", {0xA5, 0x10}, [](interp_cpu* c) { c->dp = 1; c->flag_m = 0; }, 5},
        {"LDA abs,X crossing", {0xBD, 0xFF, 0x10}, [](interp_cpu* c) { c->x = 1; }, 5},
        {"LDA abs,X not crossing", {0xBD, 0x00, 0x10}, [](interp_cpu* c) { c->x = 1; }, 4},
        {"LDA abs,X 16-bit index", {0xBD, 0x00, 0x10}, [](interp_cpu* c) { c->flag_x = 0; c->x = 1; }, 5},
        {"STA abs,X crossing", {0x9D, 0xFF, 0x10}, [](interp_cpu* c) { c->x = 1; }, 5},
        {"INC abs 16-bit", {0xEE, 0x00, 0x10}, [](interp_cpu* c) { c->flag_m = 0; }, 8},
        {"LDA # 16-bit", {0xA9, 0x00, 0x10}, [](interp_cpu* c) { c->flag_m = 0; }, 3},
        {"PHX 16-bit", {0xDA}, [](interp_cpu* c) { c->flag_x = 0; }, 4},
        {"BEQ taken", {0xF0, 0x10}, [](interp_cpu* c) { c->flag_z = 1; }, 3},
        {"BEQ not taken", {0xF0, 0x10}, [](interp_cpu*) {}, 2},
        {"BEQ taken across a page, emulation", {0xF0, 0x7F}, [](interp_cpu* c) { c->flag_z = 1; c->flag_e = 1; c->sp = 0x1FF; }, 4, 0x80F0},
        {"BEQ taken across a page, native", {0xF0, 0x7F}, [](interp_cpu* c) { c->flag_z = 1; }, 3, 0x80F0},
        {"BRA", {0x80, 0x10}, [](interp_cpu*) {}, 3},
        {"BRK native", {0x00, 0x00}, [](interp_cpu*) {}, 8},
        {"BRK emulation", {0x00, 0x00}, [](interp_cpu* c) { c->flag_e = 1; c->sp = 0x1FF; }, 7},
        {"COP native", {0x02, 0x00}, [](interp_cpu*) {}, 8},
        {"COP emulation", {0x02, 0x00}, [](interp_cpu* c) { c->flag_e = 1; c->sp = 0x1FF; }, 7},
        {"RTI native", {0x40}, [](interp_cpu*) {}, 7},
        {"RTI emulation", {0x40}, [](interp_cpu* c) { c->flag_e = 1; c->sp = 0x1FF; }, 6},
        {"JSL", {0x22, 0x00, 0x90, 0x00}, [](interp_cpu*) {}, 8},
        {"JSR (a,X)", {0xFC, 0x00, 0x90}, [](interp_cpu*) {}, 8},
        {"MVN", {0x54, 0x00, 0x00}, [](interp_cpu*) {}, 7},
        {"XBA", {0xEB}, [](interp_cpu*) {}, 3},
        {"WAI", {0xCB}, [](interp_cpu*) {}, 3},
        {"STP", {0xDB}, [](interp_cpu*) {}, 3},
        {"PEI, D low byte set", {0xD4, 0x10}, [](interp_cpu* c) { c->dp = 1; }, 7},
        {"LDA (dp),Y crossing", {0xB1, 0x10}, [](interp_cpu* c) { c->y = 0xFF; }, 6},
    };
    for (const instruction_cycle_case& t : cases) {
        // SetUp runs again for each row so the memory and registers left by the previous case
        // cannot leak into this one.
        SetUp();
        // With $0011 still zero the pointer at $10 reads $0001; adding a Y of $FF gives $0100, a
        // page crossing that makes the (dp),Y row cost 6.
        bus->memory[0x10] = 0x01;  // (dp) pointer $0001 for the (dp),Y case
        code(t.bytes, t.at);
        cpu->pc = t.at;
        t.setup(cpu);
        EXPECT_EQ(interp_cpu_step(cpu), t.cycles) << t.name;
        EXPECT_EQ(cpu->last_cycles, t.cycles) << t.name;
    }
}

TEST_F(InterpCore, InterruptEntryCostsEightNativeAndSevenInEmulation) {
    cpu->flag_i = 0;
    cpu->irq_pending = 1;
    EXPECT_EQ(interp_cpu_step(cpu), 8);
    // Emulation entry pushes only PC and P, three bytes, so S goes from $01FF to $01FC, and the
    // vector at $FFFA sends PC to $C100.
    SetUp();
    cpu->flag_e = 1;
    cpu->sp = 0x01FF;
    cpu->nmi_pending = 1;
    EXPECT_EQ(interp_cpu_step(cpu), 7);
    EXPECT_EQ(cpu->pc, 0xC100);
    EXPECT_EQ(cpu->sp, 0x01FC);
}

// INC of $12FF gives $1300; the log shows the high byte $13 written to $1001 before the low byte
// $00 is written to $1000.
TEST_F(InterpCore, SixteenBitReadModifyWriteWritesHighByteFirst) {
    code({0xEE, 0x00, 0x10});  // INC $1000
    cpu->flag_m = 0;
    bus->log_writes = true;
    put16(0x1000, 0x12FF);
    interp_cpu_step(cpu);
    ASSERT_EQ(bus->writes.size(), 2u);
    EXPECT_EQ(bus->writes[0].address, 0x1001u);
    EXPECT_EQ(bus->writes[0].value, 0x13);
    EXPECT_EQ(bus->writes[1].address, 0x1000u);
    EXPECT_EQ(bus->writes[1].value, 0x00);
}

// A plain 16-bit store goes the other way, with the low address written first.
TEST_F(InterpCore, SixteenBitStoreWritesLowByteFirst) {
    code({0x8D, 0x00, 0x10});  // STA $1000
    cpu->flag_m = 0;
    cpu->a = 0xBEEF;
    bus->log_writes = true;
    interp_cpu_step(cpu);
    ASSERT_EQ(bus->writes.size(), 2u);
    EXPECT_EQ(bus->writes[0].address, 0x1000u);
    EXPECT_EQ(bus->writes[1].address, 0x1001u);
}

// Word callbacks see the mode's address pair, including pairs that are not
// consecutive, and the high-first flag of read-modify-write results.
struct pair_log {
    // The callbacks reach the bus through user rather than this field; low and high hold the last
    // address pair seen, and high_first starts at 2 so a write that never reached the callback
    // stands out.
    interp_flat_bus* bus;
    uint32_t low = 0, high = 0;
    uint8_t high_first = 2;
};
// The callbacks can find the log only through this global, so it must be set before a step, and
// the test clears it at the end.
pair_log* current_log = nullptr;
// Both callbacks record what they were given and then pass the access on to the flat bus, so the
// instruction still sees real memory.
bool log_read16(void* user, uint32_t low, uint32_t high, uint16_t* out) {
    current_log->low = low;
    current_log->high = high;
    return interp_flat_read16(user, low, high, out);
}
bool log_write16(void* user, uint32_t low, uint32_t high, uint16_t v, uint8_t high_first) {
    current_log->low = low;
    current_log->high = high;
    current_log->high_first = high_first;
    return interp_flat_write16(user, low, high, v, high_first);
}

TEST_F(InterpCore, WordCallbacksReceiveTheModesAddressPair) {
    pair_log log{bus.get()};
    current_log = &log;
    cpu->read16 = log_read16;
    cpu->write16 = log_write16;

    // 16-bit direct page wraps within bank 0
    code({0xA5, 0x01});
    cpu->flag_m = 0;
    cpu->dp = 0xFFFF;
    put16(0x0000, 0x4321);
    interp_cpu_step(cpu);
    // A D of $FFFF plus the operand $01 wraps to $0000 in bank 0, and the high byte comes from
    // $0001 rather than $010000.
    EXPECT_EQ(log.low, 0x0000u);
    EXPECT_EQ(log.high, 0x0001u);
    EXPECT_EQ(cpu->a, 0x4321);

    // absolute data crosses into the next bank
    SetUp();
    cpu->read16 = log_read16;
    code({0xAD, 0xFF, 0xFF});
    cpu->flag_m = 0;
    cpu->db = 0x7E;
    interp_cpu_step(cpu);
    // With DB at $7E, the word at $FFFF takes its high byte from $7F:0000, one bank up.
    EXPECT_EQ(log.low, 0x7EFFFFu);
    EXPECT_EQ(log.high, 0x7F0000u);

    // emulation mode, D = $0200: the (dp) pointer wraps within the page
    SetUp();
    cpu->read16 = log_read16;
    code({0xB2, 0xFF});
    cpu->flag_e = 1;
    cpu->sp = 0x01FF;
    cpu->dp = 0x0200;
    interp_cpu_step(cpu);
    // In emulation mode with the low byte of D zero, the pointer at $02FF takes its high byte from
    // $0200, wrapping within the page instead of reading $0300.
    EXPECT_EQ(log.low, 0x02FFu);
    EXPECT_EQ(log.high, 0x0200u);

    // read-modify-write results are offered high first, stores low first
    SetUp();
    cpu->write16 = log_write16;
    // ASL is read-modify-write, so its write passes high_first as 1; the STA that follows passes
    // 0.
    code({0x0E, 0x00, 0x10, 0x8D, 0x00, 0x10});  // ASL $1000, STA $1000
    cpu->flag_m = 0;
    interp_cpu_step(cpu);
    EXPECT_EQ(log.high_first, 1);
    interp_cpu_step(cpu);
    EXPECT_EQ(log.high_first, 0);
    current_log = nullptr;
}

// MVN moves one byte per step at 7 cycles each. PC stays on the instruction until A, the count
// minus one, wraps from 0 to $FFFF after three bytes, and then moves past the three opcode bytes.
// DB ends as the destination bank $7F, and X and Y each rise by three, so the last byte lands at
// $7F:2002.
TEST_F(InterpCore, MvnWithATwoMovesThreeBytesInThreeSteps) {
    code({0x54, 0x7F, 0x7E});
    cpu->flag_x = 0;
    cpu->a = 2;
    cpu->x = 0x1000;
    cpu->y = 0x2000;
    bus->memory[0x7E1000] = 1;
    bus->memory[0x7E1001] = 2;
    bus->memory[0x7E1002] = 3;
    for (int i = 0; i < 3; i++) EXPECT_EQ(interp_cpu_step(cpu), 7);
    EXPECT_EQ(cpu->a, 0xFFFF);
    EXPECT_EQ(cpu->pc, 0x8003);
    EXPECT_EQ(cpu->db, 0x7F);
    EXPECT_EQ(bus->memory[0x7F2002], 3);
    EXPECT_EQ(cpu->x, 0x1003);
}

// XCE swaps C with E, so a C of 1 becomes an E of 1 and C becomes 0. Entering emulation forces M
// and X to 1, which cuts X and Y to their low bytes, and sets the high byte of S to $01, so $1FF0
// becomes $01F0.
TEST_F(InterpCore, XceIntoEmulationForcesEightBitRegistersAndPageOne) {
    code({0xFB});
    cpu->flag_m = cpu->flag_x = 0;
    cpu->x = 0x1234;
    cpu->y = 0x5678;
    cpu->sp = 0x1FF0;
    cpu->flag_c = 1;
    interp_cpu_step(cpu);
    EXPECT_EQ(cpu->flag_e, 1);
    EXPECT_EQ(cpu->flag_c, 0);
    EXPECT_EQ(cpu->flag_m, 1);
    EXPECT_EQ(cpu->flag_x, 1);
    EXPECT_EQ(cpu->sp, 0x01F0);
    EXPECT_EQ(cpu->x, 0x34);
    EXPECT_EQ(cpu->y, 0x78);
}

// Emulation-mode stack: the 65816's own stack instructions address the
// stack with all 16 bits of S while they run and put S back into page 1
// afterwards; the 6502's wrap within page 1 at every byte.
struct emulation_stack_case {
    // sp is S before the step, writes lists the expected bus writes in order, and sp_after is S
    // afterwards; pulled, when not null, reads back the register that a pull or jump changed, for
    // comparison with pulled_value.
    const char* name;
    std::initializer_list<uint8_t> bytes;
    uint16_t sp;
    std::vector<interp_flat_write> writes;  // in order
    uint16_t sp_after;
    uint32_t (*pulled)(const interp_cpu*);  // what a pull delivered, or null
    uint32_t pulled_value;
};

TEST_F(InterpCore, EmulationModeStackOfTheSixteenBitAndTheEightBitInstructions) {
    // pc joins PB and PC into one 24-bit value, so the bank set by JSL or RTL is checked too; p
    // packs only N, V and C, the bits a PLP changes here.
    auto pc = [](const interp_cpu* c) { return uint32_t(c->pb) << 16 | c->pc; };
    auto db = [](const interp_cpu* c) { return uint32_t(c->db); };
    auto dp = [](const interp_cpu* c) { return uint32_t(c->dp); };
    auto a = [](const interp_cpu* c) { return uint32_t(c->a & 0xFF); };
    auto p = [](const interp_cpu* c) { return uint32_t(c->flag_n << 7 | c->flag_v << 6 | c->flag_c); };
    // PEA at $0100 writes the high byte to $0100 and the low byte to $00FF, outside page 1, and
    // then S is put back into page 1 as $01FE. PLB at $01FF reads $0200 ($C0) and leaves S at
    // $0100. The 6502 JSR at $0100 instead wraps and writes its second byte to $01FF.
    const emulation_stack_case cases[] = {
        // 65816 instructions
        {"PEA at $0100", {0xF4, 0x34, 0x12}, 0x0100, {{0x0100, 0x12}, {0x00FF, 0x34}}, 0x01FE, nullptr, 0},
        {"PEA at $01FF", {0xF4, 0x34, 0x12}, 0x01FF, {{0x01FF, 0x12}, {0x01FE, 0x34}}, 0x01FD, nullptr, 0},
        {"PEI at $0100", {0xD4, 0x10}, 0x0100, {{0x0100, 0x56}, {0x00FF, 0x78}}, 0x01FE, nullptr, 0},
        {"PEI at $01FF", {0xD4, 0x10}, 0x01FF, {{0x01FF, 0x56}, {0x01FE, 0x78}}, 0x01FD, nullptr, 0},
        {"PER at $0100", {0x62, 0x00, 0x10}, 0x0100, {{0x0100, 0x90}, {0x00FF, 0x03}}, 0x01FE, nullptr, 0},
        {"PER at $01FF", {0x62, 0x00, 0x10}, 0x01FF, {{0x01FF, 0x90}, {0x01FE, 0x03}}, 0x01FD, nullptr, 0},
        {"PHD at $0100", {0x0B}, 0x0100, {{0x0100, 0xCD}, {0x00FF, 0xAB}}, 0x01FE, nullptr, 0},
        {"PHD at $01FF", {0x0B}, 0x01FF, {{0x01FF, 0xCD}, {0x01FE, 0xAB}}, 0x01FD, nullptr, 0},
        {"PLD at $0100", {0x2B}, 0x0100, {}, 0x0102, dp, 0x2221},
        {"PLD at $01FF", {0x2B}, 0x01FF, {}, 0x0101, dp, 0xC1C0},
        {"PLB at $0100", {0xAB}, 0x0100, {}, 0x0101, db, 0x21},
        {"PLB at $01FF", {0xAB}, 0x01FF, {}, 0x0100, db, 0xC0},
        {"JSL at $0100", {0x22, 0x00, 0x90, 0x05}, 0x0100, {{0x0100, 0x00}, {0x00FF, 0x80}, {0x00FE, 0x03}}, 0x01FD, pc, 0x059000},
        {"JSL at $01FF", {0x22, 0x00, 0x90, 0x05}, 0x01FF, {{0x01FF, 0x00}, {0x01FE, 0x80}, {0x01FD, 0x03}}, 0x01FC, pc, 0x059000},
        {"RTL at $0100", {0x6B}, 0x0100, {}, 0x0103, pc, 0x232222},
        {"RTL at $01FF", {0x6B}, 0x01FF, {}, 0x0102, pc, 0xC2C1C1},
        {"JSR (a,X) at $0100", {0xFC, 0x00, 0x30}, 0x0100, {{0x0100, 0x80}, {0x00FF, 0x02}}, 0x01FE, pc, 0x9100},
        {"JSR (a,X) at $01FF", {0xFC, 0x00, 0x30}, 0x01FF, {{0x01FF, 0x80}, {0x01FE, 0x02}}, 0x01FD, pc, 0x9100},
        // 6502 instructions
        {"PHA at $0100", {0x48}, 0x0100, {{0x0100, 0x42}}, 0x01FF, nullptr, 0},
        {"PHP at $0100", {0x08}, 0x0100, {{0x0100, 0x34}}, 0x01FF, nullptr, 0},
        {"JSR abs at $0100", {0x20, 0x00, 0x90}, 0x0100, {{0x0100, 0x80}, {0x01FF, 0x02}}, 0x01FE, pc, 0x9000},
        {"PLA at $01FF", {0x68}, 0x01FF, {}, 0x0100, a, 0x20},
        {"PLP at $01FF", {0x28}, 0x01FF, {}, 0x0100, p, 0x00},
        {"RTS at $01FF", {0x60}, 0x01FF, {}, 0x0101, pc, 0x2121},
        {"RTI at $01FE", {0x40}, 0x01FE, {}, 0x0101, pc, 0x2120},
    };
    for (const emulation_stack_case& t : cases) {
        SetUp();
        code(t.bytes);
        cpu->flag_e = 1;
        cpu->sp = t.sp;
        cpu->a = 0x0042;
        cpu->dp = 0xCDAB;
        // PEI adds its operand $10 to D, so D is cleared here; PEI then reads the $5678 stored at
        // $0010 and pushes $56, then $78.
        if (t.bytes.begin()[0] == 0xD4) cpu->dp = 0;  // PEI reads $0010
        cpu->flag_n = cpu->flag_c = 0;
        put16(0x0010, 0x5678);
        put16(0x3000, 0x9100);  // JSR (a,X) pointer
        // Page 1 holds $2x bytes, the page above it $Cx bytes, and $01FF/$00FF
        // are distinct, so a pull shows where it read.
        for (int i = 0; i < 4; i++) {
            bus->memory[0x0100 + i] = uint8_t(0x20 + i);
            bus->memory[0x0200 + i] = uint8_t(0xC0 + i);
        }
        bus->memory[0x01FF] = 0x80;
        bus->memory[0x00FF] = 0x99;
        // RTI pulls P first, from $01FF, and $30 sets the bits where M and X sit; the PC then
        // comes from the wrapped bytes at $0100 and $0101, giving $2120.
        if (t.bytes.begin()[0] == 0x40) bus->memory[0x01FF] = 0x30;  // RTI: P with M and X
        bus->log_writes = true;
        bus->writes.clear();
        interp_cpu_step(cpu);
        // The write count is checked before the addresses and values, so a push that lands
        // somewhere else shows up as a mismatch on that write.
        ASSERT_EQ(bus->writes.size(), t.writes.size()) << t.name;
        for (size_t i = 0; i < t.writes.size(); i++) {
            EXPECT_EQ(bus->writes[i].address, t.writes[i].address) << t.name << " write " << i;
            EXPECT_EQ(bus->writes[i].value, t.writes[i].value) << t.name << " write " << i;
        }
        EXPECT_EQ(cpu->sp, t.sp_after) << t.name;
        if (t.pulled != nullptr) EXPECT_EQ(t.pulled(cpu), t.pulled_value) << t.name;
    }
}

TEST_F(InterpCore, BrkFrameDependsOnTheMode) {
    code({0x00, 0x99});
    cpu->pb = 0;
    cpu->flag_d = 1;
    interp_cpu_step(cpu);
    EXPECT_EQ(cpu->sp, 0x1FFF - 4);
    EXPECT_EQ(cpu->pc, 0xB000);
    EXPECT_EQ(cpu->flag_i, 1);
    EXPECT_EQ(cpu->flag_d, 0);
    // Native BRK pushes PB at $1FFF, then the return address, then P, so the low byte of $8002
    // lands at $1FFD; the return address skips the signature byte, and D is cleared on entry.
    EXPECT_EQ(bus->memory[0x1FFD], 0x02);  // return address $8002: BRK and signature

    SetUp();
    code({0x00, 0x99});
    cpu->flag_e = 1;
    cpu->sp = 0x01FF;
    interp_cpu_step(cpu);
    EXPECT_EQ(cpu->sp, 0x01FC);
    EXPECT_EQ(cpu->pc, 0xC000);
    // The emulation frame has no PB: PC high goes to $01FF, low to $01FE and P to $01FD, and bit 4
    // of the pushed P is set.
    EXPECT_EQ(bus->memory[0x01FD] & 0x10, 0x10);  // bit 4 marks BRK
}

// The report count is kept for the whole process, so it is reset first; BRK vectors back onto
// itself, so ten steps run ten BRKs, yet only eight lines reach stderr.
TEST_F(InterpCore, BrkReportsTheFirstEightOnly) {
    interp_brk_report_count_reset();  // other tests in this process may have reported already
    cpu->report_brk = 1;
    put16(0xFFE6, 0x8000);  // BRK jumps back to itself
    code({0x00, 0x00});
    testing::internal::CaptureStderr();
    for (int i = 0; i < 10; i++) interp_cpu_step(cpu);
    std::string text = testing::internal::GetCapturedStderr();
    const std::string first =
        "[brk] architectural BRK at $00:8000 (m=1 x=1 e=0 sp=$1FFF) -- vectoring; a guest that reaches BRK is off "
        "the rails\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    size_t lines = 0;
    for (char ch : text) lines += ch == '\n';
    EXPECT_EQ(lines, 8u);
}

// The image holds A, X, Y, S, PC and D as little-endian words, then PB and DB, then fourteen
// one-byte flags, 28 bytes in all; reading it into a second record gives the same 28 bytes from a
// onward.
TEST_F(InterpCore, StateImageHasTheDocumentedLayout) {
    cpu->a = 0x1122;
    cpu->x = 0x3344;
    cpu->y = 0x5566;
    cpu->sp = 0x1FF0;
    cpu->pc = 0x8123;
    cpu->dp = 0x0300;
    cpu->pb = 0x01;
    cpu->db = 0x7E;
    cpu->flag_m = cpu->flag_x = 0;
    cpu->flag_c = cpu->flag_n = 1;
    cpu->nmi_pending = 1;
    cpu->report_brk = 1;
    uint8_t image[28];
    state_buffer_stream out = state_buffer_stream_make(image, sizeof image, 0, true);
    interp_cpu_serialize(cpu, &out.ops);
    ASSERT_EQ(out.error, 0);
    ASSERT_EQ(out.position, 28u);
    const uint8_t want[28] = {0x22, 0x11, 0x44, 0x33, 0x66, 0x55, 0xF0, 0x1F, 0x23, 0x81, 0x00, 0x03, 0x01, 0x7E,
                              1,    0,    0,    1,    1,    0,    0,    0,    0,    0,    1,    0,    0,    1};
    EXPECT_EQ(memcmp(image, want, 28), 0);

    interp_flat_bus other;
    interp_flat_attach(&other, false);
    state_buffer_stream in = state_buffer_stream_make(image, sizeof image, 0, false);
    interp_cpu_serialize(&other.cpu, &in.ops);
    ASSERT_EQ(in.error, 0);
    EXPECT_EQ(memcmp(&other.cpu.a, &cpu->a, 28), 0);
}

TEST_F(InterpCore, ShortOrDamagedImagesKeepTheRecordSound) {
    cpu->a = 0xABCD;
    uint8_t shortened[10] = {};
    state_buffer_stream in = state_buffer_stream_make(shortened, sizeof shortened, 0, false);
    interp_cpu_serialize(cpu, &in.ops);
    // A 10-byte image runs short, sets the stream error and leaves the record untouched, so A
    // keeps $ABCD.
    EXPECT_EQ(in.error, 1);
    EXPECT_EQ(cpu->a, 0xABCD);

    // flag bytes out of range, emulation with a stack outside page 1 and
    // 16-bit index values
    uint8_t damaged[28] = {0, 0, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0, 0x80, 0, 0, 0, 0,
                           7, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0};
    in = state_buffer_stream_make(damaged, sizeof damaged, 0, false);
    // The 7 and the 9 come back as C and E equal to 1; E then forces M and X to 1, puts S into
    // page 1 ($1234 becomes $0134) and cuts X and Y to their low bytes.
    interp_cpu_serialize(cpu, &in.ops);
    EXPECT_EQ(in.error, 0);
    EXPECT_EQ(cpu->flag_c, 1);
    EXPECT_EQ(cpu->flag_e, 1);
    EXPECT_EQ(cpu->flag_m, 1);
    EXPECT_EQ(cpu->flag_x, 1);
    EXPECT_EQ(cpu->sp, 0x0134);
    EXPECT_EQ(cpu->x, 0x34);
    EXPECT_EQ(cpu->y, 0x78);
}

// Saving writes the record as it stands: an X of $1234 under an 8-bit index flag is not trimmed.
TEST_F(InterpCore, SavingNeverChangesTheRecord) {
    cpu->flag_x = 1;
    cpu->x = 0x1234;  // an owner may hand over registers this way between steps
    uint8_t image[28];
    state_buffer_stream out = state_buffer_stream_make(image, sizeof image, 0, true);
    interp_cpu_serialize(cpu, &out.ops);
    EXPECT_EQ(cpu->x, 0x1234);
}

// The counters are process-wide, so the test compares differences: NOP and LDA # cost 2 cycles
// each, 4 in all, and the NMI entry adds nothing to either count.
TEST_F(InterpCore, CountersTrackInstructionsAndTheirCycles) {
    code({0xEA, 0xA9, 0x01});  // NOP, LDA #1
    uint64_t instructions = interp_insn_count();
    uint64_t cycles = interp_cycle_count();
    interp_cpu_step(cpu);
    interp_cpu_step(cpu);
    cpu->nmi_pending = 1;
    interp_cpu_step(cpu);  // an interrupt entry is no instruction
    EXPECT_EQ(interp_insn_count() - instructions, 2u);
    EXPECT_EQ(interp_cycle_count() - cycles, 4u);
}

// An 8-bit LDA replaces only the low byte of A, giving $AB12; XBA then swaps the halves to $12AB
// and sets N from the new low byte, $AB.
TEST_F(InterpCore, EightBitLoadsKeepOrClearTheHighBytes) {
    code({0xA9, 0x12, 0xA2, 0x34, 0xEB});  // LDA #$12, LDX #$34, XBA
    cpu->a = 0xAB00;
    cpu->x = 0x0000;
    interp_cpu_step(cpu);
    EXPECT_EQ(cpu->a, 0xAB12);
    interp_cpu_step(cpu);
    EXPECT_EQ(cpu->x, 0x0034);
    interp_cpu_step(cpu);
    EXPECT_EQ(cpu->a, 0x12AB);
    EXPECT_EQ(cpu->flag_n, 1);
}

}  // namespace

namespace {

// Two reads in a row must be nonzero, and the second must not be earlier than the first.
TEST(InterpClock, NanosecondClockIsMonotonic) {
    uint64_t first = clock_ns();
    uint64_t second = clock_ns();
    EXPECT_GT(first, 0u);
    EXPECT_GE(second, first);
}

}  // namespace
