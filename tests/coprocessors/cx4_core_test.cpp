// CX4 processor: instruction results and flags, cycle costs, the page wrap,
// the bus transfer, DMA and its lock, and the run loop's clock.
#include <gtest/gtest.h>

#include <vector>

#include "coprocessors/cx4/cx4.h"
#include "coprocessors/cx4/cx4_internal.h"
#include "runtime/cart/cart.h"

namespace {

// A chip with a 64 KiB ROM whose program pages start at $00:8000, so page n
// of the program lives at ROM offset n * 512.
struct Cx4Rig {
    // Program page n sits at ROM offset n * 512, as put writes it.
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x10000, 0);
    // Cartridge RAM; the bus and DMA tests reach it at $70:0000, so $70:0010 is ram[0x10].
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x2000, 0);
    cx4* chip = nullptr;
    // The absolute master-clock position passed to cx4_run; run adds to it, so each call moves
    // time forward rather than restarting it.
    uint64_t clock = 0;

    // The firmware load with a null path fills the data ROM by synthesis, and capturing stderr
    // hides its log line. The three writes set the program ROM base to $00:8000, low byte first.
    Cx4Rig() {
        chip = cx4_create(rom.data(), uint32_t(rom.size()), ram.data(), uint32_t(ram.size()));
        testing::internal::CaptureStderr();
        cx4_load_firmware(chip, nullptr);
        testing::internal::GetCapturedStderr();
        cx4_write(chip, 0x7F49, 0x00);
        cx4_write(chip, 0x7F4A, 0x80);
        cx4_write(chip, 0x7F4B, 0x00);
    }
    ~Cx4Rig() { cx4_free(chip); }
    // Stores one 16-bit instruction word low byte first. For example, page 2 index 255 lands at
    // offset 1024 + 510 = 1534.
    void put(uint32_t page, uint32_t index, uint16_t word) {
        rom[page * 512 + 2 * index] = uint8_t(word);
        rom[page * 512 + 2 * index + 1] = uint8_t(word >> 8);
    }
    // The page goes in before $7F4F, because on a halted chip the $7F4F write starts execution
    // from the page already set.
    void start(uint16_t page, uint8_t pc) {
        cx4_write(chip, 0x7F4D, uint8_t(page));
        cx4_write(chip, 0x7F4E, uint8_t(page >> 8));
        cx4_write(chip, 0x7F4F, pc);
    }
    // cx4_run takes a target clock rather than a count, so the offset is added to the stored clock
    // first.
    void run(uint64_t master_cycles) { cx4_run(chip, clock += master_cycles); }
};

// One instruction case: the accumulator before, the instruction word, and the expected 24-bit
// accumulator and N, Z, C, V after.
struct Cx4AluCase {
    const char* name;
    uint32_t a;
    uint16_t word;
    uint32_t result;
    uint8_t n, z, c, v;
};

// Results wrap at 24 bits. ADD 0xFFFFFF + 1 gives 0 with Z and C set, and SUB 0 - 1 gives 0xFFFFFF
// with C clear. ASR fills with the sign bit, so 0x800000 >> 4 is 0xF80000.
TEST(Cx4Instructions, ResultsAndFlags) {
    const Cx4AluCase cases[] = {
        {"SUB 0 - 1", 0x000000, 0x9401, 0xFFFFFF, 1, 0, 0, 1},
        {"SUB 5 - 3", 0x000005, 0x9403, 0x000002, 0, 0, 1, 0},
        {"ADD 7FFFFF + 1", 0x7FFFFF, 0x8401, 0x800000, 1, 0, 0, 1},
        {"ADD FFFFFF + 1", 0xFFFFFF, 0x8401, 0x000000, 0, 1, 1, 0},
        {"ADD (A << 8) + 1", 0x001234, 0x8601, 0x123401, 0, 0, 0, 0},
        {"SUBR 1 - 2", 0x000002, 0x8C01, 0xFFFFFF, 1, 0, 0, 1},  // the shared V rule
        {"ASR 800000 by 24", 0x800000, 0xCC18, 0xFFFFFF, 1, 0, 0, 0},
        {"ASR 800000 by 4", 0x800000, 0xCC04, 0xF80000, 1, 0, 0, 0},
        {"ROR by 24 leaves A", 0x123456, 0xD418, 0x123456, 0, 0, 0, 0},
        {"ROR 1 by 1", 0x000001, 0xD401, 0x800000, 1, 0, 0, 0},
        {"SHR by 25 counts as 0", 0x800000, 0xC419, 0x800000, 1, 0, 0, 0},
        {"SHL by 4", 0x1F0001, 0xDC04, 0xF00010, 1, 0, 0, 0},
        {"XNOR 0", 0x000000, 0xA400, 0xFFFFFF, 1, 0, 0, 0},
        {"XOR", 0x0000FF, 0xAC0F, 0x0000F0, 0, 0, 0, 0},
        {"AND imm", 0xFFFF0F, 0xB4F0, 0x000000, 0, 1, 0, 0},
        {"OR", 0x800000, 0xBC01, 0x800001, 1, 0, 0, 0},
        {"SXB", 0x000080, 0x5900, 0xFFFF80, 1, 0, 0, 0},
        {"SXW", 0x008000, 0x5A00, 0xFF8000, 1, 0, 0, 0},
        {"A = constant 0x56", 0x000000, 0x6056, 0x800000, 0, 0, 0, 0},
    };
    for (const Cx4AluCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new rig, so flags and registers left by one case cannot leak into the
        // next.
        Cx4Rig rig;
        rig.chip->regs.a = c.a;
        cx4_execute(rig.chip, c.word);
        EXPECT_EQ(rig.chip->regs.a, c.result);
        EXPECT_EQ(rig.chip->regs.n, c.n);
        EXPECT_EQ(rig.chip->regs.z, c.z);
        EXPECT_EQ(rig.chip->regs.c, c.c);
        EXPECT_EQ(rig.chip->regs.v, c.v);
    }
}

TEST(Cx4Instructions, CompareMultiplyAndRegisterMoves) {
    Cx4Rig rig;
    cx4_registers& r = rig.chip->regs;
    r.a = 5;
    // CMP leaves A untouched; Z is set because 5 - 5 is 0, and C is set because there is no
    // borrow.
    cx4_execute(rig.chip, 0x5405);  // CMP A - 5
    EXPECT_EQ(r.a, 5u);
    EXPECT_EQ(r.z, 1);
    EXPECT_EQ(r.c, 1);
    r.a = 0xFFFFFF;
    // Both operands are signed 24-bit, so -1 * 2 gives the 48-bit -2 0xFFFFFFFFFFFE in mul, and A
    // keeps its value.
    cx4_execute(rig.chip, 0x9C02);  // MUL -1 * 2
    EXPECT_EQ(r.mul, 0xFFFFFFFFFFFEull);
    EXPECT_EQ(r.a, 0xFFFFFFu);
    cx4_execute(rig.chip, 0x6001);  // A = MUL high
    EXPECT_EQ(r.a, 0xFFFFFFu);
    cx4_execute(rig.chip, 0xE063);  // GPR3 = A
    EXPECT_EQ(r.gpr[3], 0xFFFFFFu);
    r.a = 0x42;
    cx4_execute(rig.chip, 0xF003);  // SWAP A, GPR3
    EXPECT_EQ(r.a, 0xFFFFFFu);
    EXPECT_EQ(r.gpr[3], 0x42u);
    cx4_execute(rig.chip, 0x6312);  // P = GPR2 (bits 0-3 of the word) & 0x7FFF
    EXPECT_EQ(r.p, 0u);
    // These two words load P one byte each: 0x34 from the first word's low byte and 0x12 from the
    // second's, giving 0x1234.
    cx4_execute(rig.chip, 0x7C34);
    cx4_execute(rig.chip, 0x7D12);
    EXPECT_EQ(r.p, 0x1234u);
    cx4_execute(rig.chip, 0xF800);  // CLEAR
    EXPECT_EQ(r.a, 0u);
    EXPECT_EQ(r.p, 0u);
}

TEST(Cx4Instructions, DataRamAndRomTransfers) {
    Cx4Rig rig;
    cx4_registers& r = rig.chip->regs;
    rig.chip->data_ram[0x810] = 0x5A;
    r.a = 0xC10;
    cx4_execute(rig.chip, 0x6800);  // RDRAM byte 0 at A: 0xC10 reads 0x810
    EXPECT_EQ(r.ram_data, 0x5Au);
    r.dpr = 0x100;
    rig.chip->data_ram[0x105] = 0x77;
    cx4_execute(rig.chip, 0x6E05);  // RDRAM byte 2 at DPR + 5
    // Byte 2 puts 0x77 into bits 16-23 and keeps byte 0's 0x5A, so ram_data becomes 0x77005A.
    EXPECT_EQ(r.ram_data, 0x77005Au);
    cx4_execute(rig.chip, 0xEA20);  // WRRAM byte 2 at A
    // A is still 0xC10, so the write goes to data RAM 0x810 and replaces the 0x5A there with
    // ram_data's byte 2.
    EXPECT_EQ(rig.chip->data_ram[0x810], 0x77);
    cx4_execute(rig.chip, 0x7403);  // RDROM entry 3
    EXPECT_EQ(r.rom_data, 0x2AAAAAu);
    r.a = 0x401;
    cx4_execute(rig.chip, 0x7000);  // RDROM entry A & 0x3FF
    // 0x401 & 0x3FF is entry 1, which the synthesized data ROM holds as 0x800000.
    EXPECT_EQ(r.rom_data, 0x800000u);
}

// The budget counts down: an untaken jump costs nothing here, a taken one costs 2 and a taken skip
// 1. The skip also moves pc past one word, from 0x40 to 0x41.
TEST(Cx4Cycles, JumpsAndSkips) {
    Cx4Rig rig;
    cx4_registers& r = rig.chip->regs;
    rig.chip->cycle_budget = 100;
    r.pc = 10;
    cx4_execute(rig.chip, 0x0C40);  // JMP EQ, Z clear
    EXPECT_EQ(rig.chip->cycle_budget, 100);
    EXPECT_EQ(r.pc, 10);
    r.z = 1;
    cx4_execute(rig.chip, 0x0C40);
    EXPECT_EQ(rig.chip->cycle_budget, 98);
    EXPECT_EQ(r.pc, 0x40);
    r.c = 1;
    cx4_execute(rig.chip, 0x2501);  // SKIP when C = 1
    EXPECT_EQ(r.pc, 0x41);
    EXPECT_EQ(rig.chip->cycle_budget, 97);
    cx4_execute(rig.chip, 0x2500);  // SKIP when C = 0: not taken
    EXPECT_EQ(r.pc, 0x41);
    r.p = 3;
    cx4_execute(rig.chip, 0x2A10);  // JSR far
    // The far call takes its page from P (3) and pushes the return address 0x41 onto stack[0]. The
    // RTS below pops it, going back to page 0, pc 0x41, and leaving stack[0] at 0.
    EXPECT_EQ(r.pb, 3);
    EXPECT_EQ(r.pc, 0x10);
    EXPECT_EQ(rig.chip->stack[0], 0x41u);
    cx4_execute(rig.chip, 0x3C00);  // RTS
    EXPECT_EQ(r.pb, 0);
    EXPECT_EQ(r.pc, 0x41);
    EXPECT_EQ(rig.chip->stack[0], 0u);
}

// MAR $00:8005 reaches ROM offset 5. The read needs 4 cycles in all: one passes by stepping and
// WAIT takes the other 3, so the budget goes from 100 to 96 and mdr then holds the byte.
TEST(Cx4Cycles, BusReadFinishesAfterItsWaitAndWaitConsumesIt) {
    Cx4Rig rig;
    rig.rom[0x0005] = 0xAB;  // $00:8005
    cx4_registers& r = rig.chip->regs;
    r.mar = 0x008005;
    rig.chip->cycle_budget = 100;
    cx4_execute(rig.chip, 0x602E);  // starts the ROM read, wait 3 + 1
    EXPECT_TRUE(cx4_pending(rig.chip));
    cx4_step_cycles(rig.chip, 1);
    EXPECT_EQ(rig.chip->ctl.bus_remaining, 3);
    cx4_execute(rig.chip, 0x1C00);  // WAIT
    EXPECT_FALSE(cx4_pending(rig.chip));
    EXPECT_EQ(r.mdr, 0xABu);
    EXPECT_EQ(rig.chip->cycle_budget, 96);
    r.mar = 0x700010;
    r.mdr = 0x1234CD;
    cx4_execute(rig.chip, 0xE12F);  // write MDR's low byte to cartridge RAM
    cx4_step_cycles(rig.chip, 10);
    // The write to $70:0010 only lands in cartridge RAM after the bus cycles have been stepped.
    EXPECT_EQ(rig.ram[0x10], 0xCD);
}

// Page 0 sets P = 2 and then runs off its end. Page 1 is then loaded from program page 2 at
// $00:8000 + 2 * 512 = $00:8400, whose 255 INC MAR words (indices 0-254) leave MAR at 255 before
// the halt.
TEST(Cx4Run, PageWrapSwitchesToPageOneThenHalts) {
    Cx4Rig rig;
    rig.put(0, 0, 0x6702);  // P = 2: page 1 is loaded from program page 2
    for (uint32_t i = 0; i < 256; ++i) rig.put(2, i, 0x4000);  // INC MAR
    rig.put(2, 255, 0x0000);
    // A cache-page select while halted makes the first load land in page 0.
    cx4_write(rig.chip, 0x7F48, 1);
    rig.run(200000);
    EXPECT_EQ(rig.chip->ctl.cache_page, 0);
    EXPECT_EQ(rig.chip->ctl.page_address[0], 0x008000u);
    rig.start(0, 0);
    rig.run(200000);
    EXPECT_EQ(rig.chip->ctl.page_address[1], 0x008400u);
    EXPECT_EQ(rig.chip->regs.pb, 2);
    EXPECT_EQ(rig.chip->regs.mar, 255u);
    EXPECT_EQ(rig.chip->ctl.halt, 1);
    EXPECT_EQ(cx4_busy(rig.chip), 1);
    EXPECT_EQ(cx4_read(rig.chip, 0x7F53), 0x02) << "halted, nothing pending, I set";
}

// A halted chip banks no cycles: last_clock follows the target while the budget stays 0, so
// nothing is owed when it starts later.
TEST(Cx4Run, HaltedChipDiscardsCycles) {
    Cx4Rig rig;
    rig.run(100000);
    EXPECT_EQ(rig.chip->cycle_budget, 0);
    EXPECT_EQ(rig.chip->last_clock, 100000u);
    rig.run(0);
    EXPECT_EQ(rig.chip->cycle_budget, 0);
}

TEST(Cx4Run, HaltWithIrqDisabledRaisesNothing) {
    Cx4Rig rig;
    // 0xFC00 is the first word of page 0; with the IRQ disabled through $7F51, the halt leaves
    // cx4_busy at 0.
    rig.put(0, 0, 0xFC00);
    cx4_write(rig.chip, 0x7F51, 1);
    rig.start(0, 0);
    rig.run(10000);
    EXPECT_EQ(rig.chip->ctl.halt, 1);
    EXPECT_EQ(cx4_busy(rig.chip), 0);
}

// Source $00:8100 is ROM offset 0x100 and the length is 4, low byte first. The DMA becomes pending
// once the target's top byte at $7F47 is written while the chip is halted. Because the target is
// ROM, the chip locks, and $7F53 then shows both bits 6 and 7.
TEST(Cx4Dma, RomToRomLocksUntilStoppedThenRunsAgainFromItsFirstByte) {
    Cx4Rig rig;
    for (int i = 0; i < 4; ++i) rig.rom[0x100 + i] = uint8_t(0xA0 + i);
    auto set24 = [&](uint16_t reg, uint32_t value) {
        for (int b = 0; b < 3; ++b) cx4_write(rig.chip, uint16_t(reg + b), uint8_t(value >> (8 * b)));
    };
    set24(0x7F40, 0x008100);  // source: ROM
    cx4_write(rig.chip, 0x7F43, 4);
    cx4_write(rig.chip, 0x7F44, 0);
    set24(0x7F45, 0x808000);  // target: ROM as well
    EXPECT_TRUE(cx4_pending(rig.chip));
    rig.run(10000);
    EXPECT_EQ(rig.chip->ctl.lock, 1);
    EXPECT_EQ(rig.chip->ctl.dma_active, 1);
    EXPECT_EQ(cx4_read(rig.chip, 0x7F53) & 0xC0, 0xC0);
    rig.run(10000);
    EXPECT_EQ(rig.chip->ctl.lock, 1) << "locked passes only burn cycles";

    cx4_write(rig.chip, 0x7F53, 0);  // stop
    EXPECT_EQ(rig.chip->ctl.lock, 0);
    set24(0x7F45, 0x006010);  // the data RAM; the chip is halted, so this restarts nothing new
    rig.run(10000);
    EXPECT_EQ(rig.chip->ctl.dma_active, 0);
    // After the stop the DMA runs again from the source's first byte, so all four bytes reach data
    // RAM 0x10-0x13.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.chip->data_ram[0x10 + i], 0xA0 + i);
    EXPECT_FALSE(cx4_pending(rig.chip));
}

// Bank $01 at $8000 follows bank $00's 32 KiB in the ROM, so $01:8003 is offset 0x8003. $70:0000
// is cartridge RAM 0, so byte 3 lands in ram[3], and a RAM target leaves the lock clear.
TEST(Cx4Dma, RomToCartridgeRam) {
    Cx4Rig rig;
    rig.rom[0x8000 + 3] = 0x99;  // $01:8003
    rig.chip->ctl.dma_source = 0x018000;
    rig.chip->ctl.dma_target = 0x700000;
    rig.chip->ctl.dma_length = 8;
    rig.chip->ctl.dma_active = 1;
    rig.run(10000);
    EXPECT_EQ(rig.ram[3], 0x99);
    EXPECT_EQ(rig.chip->ctl.lock, 0);
}

// The reset has to move last_clock up to the master clock and zero the budget. Without that, a
// chip that was busy would try to run every cycle since power-on.
TEST(Cx4Run, ConsoleResetBringsTheClockToTheMasterClock) {
    std::vector<uint8_t> rom(0x80000, 0);
    snes_cart* cart = cart_create(nullptr);
    uint64_t master = 7000000000ull;
    cart_set_clock(cart, &master);
    testing::internal::CaptureStderr();
    ASSERT_EQ(cart_load(cart, cart_type_cx4, rom.data(), uint32_t(rom.size()), 0), 1);
    testing::internal::GetCapturedStderr();
    cart->cx4->ctl.lock = 1;  // a busy chip would owe every cycle since power-on
    cart_reset(cart);
    EXPECT_EQ(cart->cx4->last_clock, master);
    EXPECT_EQ(cart->cx4->cycle_budget, 0);
    EXPECT_EQ(cart->cx4->ctl.halt, 1);
    EXPECT_EQ(cart->cx4->data_rom[1], 0x800000u) << "the data ROM survives a reset";
    cart_free(cart);
}

}  // namespace
