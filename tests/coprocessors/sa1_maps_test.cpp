/*
 * Tests how the SA-1 comes out of reset, how the memory controller block registers map ROM, which
 * status and vector registers each CPU sees, how BW-RAM write protection applies on each write
 * path, how the BW-RAM and I-RAM windows of both CPUs work, and when bus waits are charged. Each
 * test builds a fresh sa1_fake_cart, so every ROM byte read back names its own offset. It then
 * sets registers, either from the main CPU side through scpu() or from the SA-1 side through
 * sa1_reg_write, and checks reads, host pointers or chip fields.
 */
#include <gtest/gtest.h>

#include "tests/coprocessors/sa1_fake_rom.h"

namespace {

// While bit 5 of $2200 is set, 1000 master cycles run no instructions. Clearing the bit loads the
// reset vector from $2203/$2204. The program's store to $0010 lands in low I-RAM, and it must
// leave the byte at 0.
TEST(Sa1Power, HeldInResetUntilCcntClearsBit5) {
    sa1_fake_cart cart;
    cart.code(0, {0xA9, 0x42, 0x8D, 0x10, 0x00, 0x80, 0xFE});  // LDA #$42; STA $0010; BRA *
    cart.scpu(0x2203, 0x00);
    cart.scpu(0x2204, 0x80);
    cart.scpu(0x2200, 0x20);
    cart.run(1000);
    EXPECT_EQ(cart.chip->insn_count, 0u);
    cart.scpu(0x2200, 0x00);
    EXPECT_EQ(cart.chip->cpu->pc, 0x8000);
    EXPECT_EQ(cart.chip->cpu->pb, 0);
    cart.run(1000);
    EXPECT_GT(cart.chip->insn_count, 2u);
    EXPECT_EQ(cart.chip->iram[0x10], 0) << "CIWP is 0 after the release";
}

// A chip that was never released is run to a target far ahead. The clock must stop within one
// cycle of that target, and a later target behind the clock must leave the clock alone.
TEST(Sa1Power, HeldSa1SkipsOwedTimeAtOnce) {
    sa1_fake_cart cart;
    sa1_sync_clock(cart.chip, 5);
    sa1_run(cart.chip, 40'000'000'001ull);
    EXPECT_GE(cart.chip->clock, 40'000'000'001ull);
    EXPECT_LE(cart.chip->clock, 40'000'000'002ull);
    uint64_t before = cart.chip->clock;
    sa1_run(cart.chip, 3);
    EXPECT_EQ(cart.chip->clock, before) << "a target behind the clock runs nothing";
}

// Reset has to undo both the running start and the CXB write of $85. That means block registers
// 0-3 in order with the switch bits clear, BWPA 15 and a clock back at 0.
TEST(Sa1Power, ResetReturnsToPowerOnState) {
    sa1_fake_cart cart;
    cart.start(200);
    cart.scpu(0x2220, 0x85);
    sa1_reset(cart.chip);
    EXPECT_EQ(cart.chip->regs.ccnt_reset, 1);
    EXPECT_EQ(cart.chip->regs.bwpa, 15);
    EXPECT_EQ(cart.chip->regs.vbd_length, 16);
    EXPECT_EQ(cart.chip->regs.mmc_block[0], 0);
    EXPECT_EQ(cart.chip->regs.mmc_block[3], 3);
    EXPECT_EQ(cart.chip->regs.mmc_switch[0], 0);
    EXPECT_EQ(cart.chip->last_bus, 0xFF);
    EXPECT_EQ(cart.chip->clock, 0u);
}

// The four block register values for $2220-$2223, the address read, and the ROM offset expected
// there, where -1 means the address is not ROM.
struct mmc_case {
    uint8_t cxb, dxb, exb, fxb;
    uint8_t bank;
    uint16_t address;
    int64_t offset;
};

TEST(Sa1Maps, MemoryControllerTable) {
    // Worked example: CXB $83 has bit 7 set, so $1F:FFFF maps to block 3 at 0x300000 + 0x1F *
    // 0x8000 + 0x7FFF = 0x3FFFFF. Banks $F0-$FF take FXB, so $F5:0000 maps to 0x300000 + 5 *
    // 0x10000 = 0x350000.
    const mmc_case cases[] = {
        {0x00, 0x01, 0x02, 0x03, 0x00, 0x8000, 0x000000},
        {0x00, 0x01, 0x02, 0x03, 0x01, 0x8000, 0x008000},
        {0x00, 0x01, 0x02, 0x03, 0x20, 0x8000, 0x100000},
        {0x00, 0x01, 0x02, 0x03, 0x80, 0x8000, 0x200000},
        {0x83, 0x01, 0x02, 0x03, 0x00, 0x8000, 0x300000},
        {0x83, 0x01, 0x02, 0x03, 0x1F, 0xFFFF, 0x3FFFFF},
        {0x00, 0x01, 0x02, 0x80, 0xA0, 0x8000, 0x000000},
        {0x00, 0x01, 0x02, 0x03, 0xC0, 0x1234, 0x001234},
        {0x02, 0x01, 0x02, 0x03, 0xC0, 0x1234, 0x201234},  // banks $C0+ always use the block number
        {0x00, 0x01, 0x02, 0x03, 0xF5, 0x0000, 0x350000},
        {0x00, 0x01, 0x02, 0x03, 0x00, 0x7FFF, -1},
        {0x00, 0x01, 0x02, 0x03, 0x40, 0x8000, -1},
    };
    for (const mmc_case& t : cases) {
        sa1_fake_cart cart;
        cart.scpu(0x2220, t.cxb);
        cart.scpu(0x2221, t.dxb);
        cart.scpu(0x2222, t.exb);
        cart.scpu(0x2223, t.fxb);
        SCOPED_TRACE(testing::Message() << std::hex << int(t.bank) << ":" << t.address);
        EXPECT_EQ(sa1_rom_offset(cart.chip, t.bank, t.address), t.offset);
        // For an address that maps to ROM, the byte read and the host pointer must both match the
        // same offset.
        if (t.offset >= 0) {
            EXPECT_EQ(sa1_scpu_read(cart.chip, t.bank, t.address, 0xEE), fake_rom_byte(uint32_t(t.offset)));
            EXPECT_EQ(sa1_map_ptr(cart.chip, t.bank, t.address), cart.rom.data() + t.offset);
        }
    }
}

// With both vector switches set, $FFEA/$FFEB read SNV low/high and $FFEE/$FFEF read SIV low/high
// in banks $00 and $80. Bank $01 still reads ROM, and no host pointer is handed out for the
// switched address.
TEST(Sa1Maps, ScpuVectorSwitch) {
    sa1_fake_cart cart;
    cart.chip->regs.snv = 0x1234;
    cart.chip->regs.siv = 0x5678;
    EXPECT_EQ(sa1_scpu_read(cart.chip, 0x00, 0xFFEA, 0), fake_rom_byte(0x7FEA)) << "switch off reads ROM";
    cart.chip->regs.scnt_nmi_vector = 1;
    cart.chip->regs.scnt_irq_vector = 1;
    EXPECT_EQ(sa1_scpu_read(cart.chip, 0x00, 0xFFEA, 0), 0x34);
    EXPECT_EQ(sa1_scpu_read(cart.chip, 0x80, 0xFFEB, 0), 0x12);
    EXPECT_EQ(sa1_scpu_read(cart.chip, 0x00, 0xFFEE, 0), 0x78);
    EXPECT_EQ(sa1_scpu_read(cart.chip, 0x00, 0xFFEF, 0), 0x56);
    EXPECT_EQ(sa1_scpu_read(cart.chip, 0x01, 0xFFEA, 0), fake_rom_byte(0xFFEA));
    EXPECT_EQ(sa1_map_ptr(cart.chip, 0x00, 0xFFEA), nullptr);
    // The SA-1 outside an interrupt entry sees the same MMC switch.
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x00FFEA), 0x34);
}

// A main CPU read of $2301 returns the open bus value the caller passes in. The SA-1 reads its own
// status at $2300/$2301, where the message from $2200 shows in the low bits. The SA-1's $2209
// value shows through $2300 on the main CPU side. The IRQ to the main CPU counts as pending only
// while the enable bit in $2201 is set, and the clear bit in $2202 drops it.
TEST(Sa1Maps, StatusRegistersPerSide) {
    sa1_fake_cart cart;
    EXPECT_EQ(sa1_scpu_read(cart.chip, 0x00, 0x2301, 0x5A), 0x5A);
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x002300), 0xFF);
    cart.scpu(0x2200, 0x27);  // held, message 7
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x002301), 0x07);
    sa1_reg_write(cart.chip, 0x2209, 0xC3);  // IRQ to S-CPU, IRQ vector switch, message 3
    EXPECT_EQ(cart.scpu_read(0x2300), 0xC3);
    EXPECT_FALSE(sa1_irq_to_scpu_pending(cart.chip)) << "SIE is clear";
    cart.scpu(0x2201, 0x80);
    EXPECT_TRUE(sa1_irq_to_scpu_pending(cart.chip));
    cart.scpu(0x2202, 0x80);
    EXPECT_FALSE(sa1_irq_to_scpu_pending(cart.chip));
    EXPECT_FALSE(sa1_irq_to_scpu_pending(nullptr));
}

// The main CPU and SA-1 write enable bits, the BWPA value, the BW-RAM offset written, and whether
// writes should land there.
struct protect_case {
    uint8_t sbwe, cbwe, bwpa;
    uint32_t offset;
    bool stored;
};

TEST(Sa1Maps, BwramWriteProtectionOnEveryPath) {
    // Worked example: BWPA 4 protects 256 << 4 = 0x1000 bytes, so offset 0x0FFF is kept and 0x1000
    // is written. BWPA 15 keeps even 0x3FFFF, while either enable bit opens the whole of BW-RAM.
    const protect_case cases[] = {
        {0, 0, 15, 0x00000, false}, {0, 0, 15, 0x3FFFF, false}, {1, 0, 15, 0x00000, true},
        {0, 1, 15, 0x20000, true},  {0, 0, 0, 0x000FF, false},  {0, 0, 0, 0x00100, true},
        {0, 0, 4, 0x00FFF, false},  {0, 0, 4, 0x01000, true},
    };
    for (const protect_case& t : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << t.offset << " bwpa " << int(t.bwpa));
        sa1_fake_cart cart;
        cart.scpu(0x2226, uint8_t(t.sbwe << 7));
        sa1_reg_write(cart.chip, 0x2227, uint8_t(t.cbwe << 7));
        cart.scpu(0x2228, t.bwpa);
        // S-CPU through banks $40-$4F, SA-1 through banks $40-$5F.
        sa1_scpu_write(cart.chip, uint8_t(0x40 + (t.offset >> 16)), uint16_t(t.offset), 0x11);
        EXPECT_EQ(cart.bwram[t.offset], t.stored ? 0x11 : 0x00);
        sa1_cpu_write(cart.chip, 0x400000 + t.offset, 0x22);
        EXPECT_EQ(cart.bwram[t.offset], t.stored ? 0x22 : 0x00);
        // DMA from I-RAM to BW-RAM.
        cart.chip->iram[0] = 0x33;
        // The check directly after the $2237 write expects the single byte set by $2238 to have
        // already moved.
        sa1_reg_write(cart.chip, 0x2230, 0x86);  // enable, I-RAM to BW-RAM
        sa1_reg_write(cart.chip, 0x2238, 1);
        sa1_reg_write(cart.chip, 0x2232, 0);
        sa1_reg_write(cart.chip, 0x2233, 0);
        sa1_reg_write(cart.chip, 0x2234, 0);
        sa1_reg_write(cart.chip, 0x2235, uint8_t(t.offset));
        sa1_reg_write(cart.chip, 0x2236, uint8_t(t.offset >> 8));
        sa1_reg_write(cart.chip, 0x2237, uint8_t(t.offset >> 16));
        EXPECT_EQ(cart.bwram[t.offset], t.stored ? 0x33 : 0x00);
        // The bitmap view (4-bit pixels: byte = pixel / 2).
        sa1_bitmap_write(cart.chip, t.offset * 2, 0x0F);
        // An even pixel index is the low nibble, so a stored 0x33 becomes 0x3F.
        EXPECT_EQ(cart.bwram[t.offset], t.stored ? 0x3F : 0x00);
    }
}

// BMAPS 3 puts the main CPU window at 3 * 0x2000, so $00:6005 lands on BW-RAM 0x6005. Bank $41
// starts the linear map at 0x10000. The SA-1's BW-RAM read must add exactly one wait cycle.
TEST(Sa1Maps, WindowsOfBothSides) {
    sa1_fake_cart cart;
    cart.scpu(0x2226, 0x80);
    cart.scpu(0x2224, 0x03);  // S-CPU window block 3
    sa1_scpu_write(cart.chip, 0x00, 0x6005, 0x9A);
    EXPECT_EQ(cart.bwram[0x6005], 0x9A);
    EXPECT_EQ(sa1_scpu_read(cart.chip, 0x41, 0x0000, 0), cart.bwram[0x10000]);
    EXPECT_EQ(*sa1_map_ptr(cart.chip, 0x80, 0x6005), 0x9A);
    sa1_reg_write(cart.chip, 0x2225, 0x03);  // SA-1 window block 3
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x006005), 0x9A);
    EXPECT_EQ(cart.chip->wait_cycles, 1u);
    sa1_cpu_write(cart.chip, 0x5F0001, 0x77);  // wraps to 0x30001 in 256 KiB... modulo the size
    EXPECT_EQ(cart.bwram[0x1F0001 % cart.bwram.size()], 0x77);
    // I-RAM: S-CPU at $3000-$37FF only, SIWP per 256-byte page.
    sa1_scpu_write(cart.chip, 0x00, 0x3100, 0x55);
    EXPECT_EQ(cart.chip->iram[0x100], 0);
    cart.scpu(0x2229, 0x02);
    sa1_scpu_write(cart.chip, 0x00, 0x3100, 0x55);
    EXPECT_EQ(cart.chip->iram[0x100], 0x55);
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x000100), 0x55);
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x803100), 0x55);
    EXPECT_NE(sa1_scpu_read(cart.chip, 0x00, 0x0100, 0xEE), 0x55) << "low I-RAM is the SA-1's alone";
    EXPECT_EQ(*sa1_map_ptr(cart.chip, 0x00, 0x3100), 0x55);
    sa1_cpu_write(cart.chip, 0x000101, 0x66);
    EXPECT_EQ(cart.chip->iram[0x101], 0) << "CIWP clear";
}

// With no BW-RAM at all, main CPU reads give back the open bus value passed in, writes go nowhere,
// no host pointer is given, and SA-1 reads return last_bus.
TEST(Sa1Maps, NoBwramReadsOpenBusAndDropsWrites) {
    sa1_fake_cart cart(0);
    EXPECT_EQ(sa1_scpu_read(cart.chip, 0x40, 0x0000, 0xA5), 0xA5);
    sa1_scpu_write(cart.chip, 0x40, 0x0000, 1);
    EXPECT_EQ(sa1_map_ptr(cart.chip, 0x00, 0x6000), nullptr);
    EXPECT_EQ(sa1_cpu_read(cart.chip, 0x400000), cart.chip->last_bus);
}

// An SA-1 ROM access costs a wait cycle only while the main CPU's bus address is also on ROM, as
// at $C0:1234. With the bus on $7E it costs none.
TEST(Sa1Maps, RomWriteWaitsOnlyWhenBothSidesAreOnRom) {
    sa1_fake_cart cart;
    sa1_set_scpu_bus_addr(cart.chip, 0x7E0000);
    sa1_cpu_write(cart.chip, 0x008000, 1);
    EXPECT_EQ(cart.chip->wait_cycles, 0u);
    sa1_cpu_read(cart.chip, 0x008000);
    EXPECT_EQ(cart.chip->wait_cycles, 0u);
    sa1_set_scpu_bus_addr(cart.chip, 0xC01234);
    sa1_cpu_write(cart.chip, 0x008000, 1);
    EXPECT_EQ(cart.chip->wait_cycles, 1u);
    sa1_cpu_read(cart.chip, 0x008000);
    EXPECT_EQ(cart.chip->wait_cycles, 2u);
}

}  // namespace
