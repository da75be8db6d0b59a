/*
 * Checks the host side of the GSU on a gsu_bench. This covers power-on and reset values, the
 * register window at 0x3000 and cache window at 0x3100, the IRQ line, ROM and RAM access while the
 * GSU runs, clock sync, and saving and restoring a running chip through a state stream. The run
 * log is global: each start appends a record, and superfx_state_dump copies the newest records,
 * oldest first. superfx_run_log_count keeps counting across tests, so the tests compare against a
 * count taken at the start. Timing comes from the bench's hand-set clock and run budgets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "coprocessors/coprocessor_irq.h"
#include "coprocessors/superfx/superfx.h"
#include "persist/stream/state_stream.h"
#include "tests/coprocessors/superfx_test_support.h"

using namespace gsu_op;

namespace {

// superfx_reset clears the 0x12 written to R0, while the pixel cache entries start with offset
// 0xFFFF.
TEST(SuperfxHost, PowerOnState) {
    gsu_bench g;
    EXPECT_EQ(superfx_read(g.chip, 0x303B), 4);
    EXPECT_EQ(g.chip->pipeline, 0x01);
    EXPECT_EQ(g.chip->pixel_cache[0].offset, 0xFFFF);
    EXPECT_EQ(g.chip->pixel_cache[1].offset, 0xFFFF);
    superfx_write(g.chip, 0x3000, 0x12);
    superfx_reset(g.chip);
    EXPECT_EQ(superfx_read(g.chip, 0x3000), 0);
    EXPECT_EQ(g.chip->rom, g.rom.data()) << "reset keeps the blocks";
}

// R3 is the little-endian pair 0x3006/0x3007, and 0x3406 & 0x3FF = 0x006 is the same slot as
// 0x3006. Writing 0xFF shows each register's writable bits: 0x7F, CFGR 0xA0 and SCMR 0x3F.
TEST(SuperfxHost, WindowReadsAndWritesRegisters) {
    gsu_bench g;
    superfx_write(g.chip, 0x3006, 0x34);
    superfx_write(g.chip, 0x3007, 0x12);
    EXPECT_EQ(g.reg(3), 0x1234);
    EXPECT_EQ(superfx_read(g.chip, 0x3007), 0x12);
    EXPECT_EQ(superfx_read(g.chip, 0x3406), 0x34) << "only the low ten bits count";
    superfx_write(g.chip, 0x3034, 0xFF);
    EXPECT_EQ(superfx_read(g.chip, 0x3034), 0x7F);
    superfx_write(g.chip, 0x3037, 0xFF);
    EXPECT_EQ(g.chip->cfgr, 0xA0);
    superfx_write(g.chip, 0x303A, 0xFF);
    EXPECT_EQ(g.chip->scmr, 0x3F);
    superfx_write(g.chip, 0x301C, 0x00);
    EXPECT_TRUE(g.flag(superfx_sfr_r)) << "a write to R14 starts a ROM buffer load";
}

TEST(SuperfxHost, CacheWindowFillsLinesAtTheirLastByte) {
    gsu_bench g;
    for (int i = 0; i < 15; i++) superfx_write(g.chip, uint16_t(0x3100 + i), uint8_t(i));
    EXPECT_EQ(g.chip->cache_valid[0], 0);
    superfx_write(g.chip, 0x310F, 0xEE);
    EXPECT_EQ(g.chip->cache_valid[0], 1);
    EXPECT_EQ(superfx_read(g.chip, 0x310F), 0xEE);
    EXPECT_EQ(superfx_read(g.chip, 0x3105), 5);
}

TEST(SuperfxHost, ClearingGoStopsTheGsuAndEmptiesTheCacheWithoutClosingItsRun) {
    gsu_bench g;
    g.load(0x0000, {0x05, 0xFE, nop});  // BRA to itself, from the cache
    g.start(0x0000);
    g.run(1000);
    EXPECT_EQ(g.chip->cache_valid[0], 1);
    superfx_write(g.chip, 0x3030, 0);
    EXPECT_FALSE(g.flag(superfx_sfr_go));
    EXPECT_EQ(g.chip->cache_valid[0], 0);
    superfx_run_record record{};
    superfx_state_dump(&record, 1);
    EXPECT_EQ(record.stop, 0u);
}

// ROM 0-0x3FF is all NOP, so the first run keeps going. The clock starts at 100 and each run(500)
// adds 500, so the restart lands at 600 and its STOP ends 2 fetches * 6 later, while the first
// record stays open.
TEST(SuperfxHost, RunLogClosesOnlyTheNewestRecord) {
    gsu_bench g;
    for (uint32_t i = 0; i < 0x400; i++) g.rom[i] = nop;
    g.load(0x9000, {stop, nop});
    g.clock = 100;
    g.start(0x8000);
    g.run(500);
    g.start(0x9000);  // restart while running
    g.run(500);
    superfx_run_record records[2]{};
    ASSERT_EQ(superfx_state_dump(records, 2), 2);
    EXPECT_EQ(records[0].stop, 0u);
    EXPECT_EQ(records[0].start_address, 0x8000u);
    EXPECT_EQ(records[1].start_address, 0x9000u);
    EXPECT_EQ(records[1].start, 600u);
    EXPECT_EQ(records[1].stop, 600u + 2 * 6) << "the fetches of STOP and of the byte after it";
}

// 5000 starts at i * 1000 each: a 10-record dump gives starts 4,990,000 through 4,999,000, a
// negative count gives 0, and a 5000-record request is capped at superfx_run_log_size.
TEST(SuperfxHost, StateDumpReturnsTheNewestRecordsOldestFirst) {
    gsu_bench g;
    g.load(0x8000, {stop, nop});
    uint32_t first = superfx_run_log_count();
    for (int i = 0; i < 5000; i++) {
        g.clock = uint64_t(i) * 1000;
        // Syncing before each start gives every record its own start time.
        superfx_sync_clock(g.chip, g.clock);
        g.start(0x8000);
    }
    std::vector<superfx_run_record> out(10);
    ASSERT_EQ(superfx_state_dump(out.data(), 10), 10);
    EXPECT_EQ(out[0].start, 4990u * 1000);
    EXPECT_EQ(out[9].start, 4999u * 1000);
    EXPECT_EQ(superfx_state_dump(out.data(), -1), 0);
    EXPECT_EQ(superfx_run_log_count() - first, 5000u);
    std::vector<superfx_run_record> all(5000);
    EXPECT_EQ(superfx_state_dump(all.data(), 5000), superfx_run_log_size);
}

// SCMR 0x18 sets RON and RAN. While the GSU runs, host ROM reads give 0x08 and RAM reads give the
// caller's fallback 0x5C. The 0x43 written during the run reads back once GO is cleared.
TEST(SuperfxHost, TheGsuOwnsRomAndRamWhileRunning) {
    gsu_bench g;
    g.rom[0x1A] = 0x99;
    g.ram[0x10] = 0x42;
    g.load(0x8000, {0x05, 0xFE, nop});
    superfx_write(g.chip, 0x303A, 0x18);  // RON and RAN
    EXPECT_EQ(superfx_rom_read(g.chip, 0x1A), 0x99);
    g.start(0x8000);
    EXPECT_EQ(superfx_rom_read(g.chip, 0x1A), 0x08);
    EXPECT_EQ(superfx_ram_read(g.chip, 0x10, 0x5C), 0x5C);
    superfx_ram_write(g.chip, 0x10, 0x43);
    superfx_write(g.chip, 0x3030, 0);
    EXPECT_EQ(superfx_ram_read(g.chip, 0x10, 0x5C), 0x43);
}

// INC R1 then BRA -3 loops forever: the delay slot is at 0x8003, and 0x8003 - 3 = 0x8000. The
// chunk must be exactly superfx_chunk_size bytes, and b gets a's ROM before restoring.
TEST(SuperfxHost, SaveChunkRestoresARunningGsuMidProgram) {
    gsu_bench a;
    // Count R1 up forever.
    a.load(0x8000, {0xD1, 0x05, 0xFD, nop});
    a.start(0x8000);
    a.run(1001);
    std::vector<uint8_t> chunk(superfx_chunk_size);
    state_buffer_stream out = state_buffer_stream_make(chunk.data(), chunk.size(), 0, true);
    superfx_serialize(a.chip, &out.ops);
    ASSERT_EQ(out.position, superfx_chunk_size);

    gsu_bench b;
    b.rom = a.rom;
    state_buffer_stream in = state_buffer_stream_make(chunk.data(), chunk.size(), 0, false);
    superfx_serialize(b.chip, &in.ops);
    EXPECT_TRUE(b.flag(superfx_sfr_go));
    EXPECT_EQ(b.chip->pipeline, a.chip->pipeline);
    EXPECT_EQ(b.chip->debt, a.chip->debt);
    // Both clocks start from a's last_clock, so the two run(5000) calls get the same budget.
    a.clock = b.clock = a.chip->last_clock;
    a.run(5000);
    b.run(5000);
    EXPECT_EQ(b.reg(1), a.reg(1));
    EXPECT_EQ(b.reg(15), a.reg(15));
    EXPECT_GT(a.reg(1), 0);
}

// Reset after start leaves GO clear. Syncing to 9,000,000 makes that the starting point, so
// running to 9,000,006 leaves zero debt.
TEST(SuperfxHost, SyncClockOwesNothingFromBeforeIt) {
    gsu_bench g;
    g.load(0x8000, {0xD1, 0x05, 0xFD, nop});
    g.start(0x8000);
    superfx_reset(g.chip);
    superfx_sync_clock(g.chip, 9000000);
    EXPECT_FALSE(g.flag(superfx_sfr_go));
    superfx_run(g.chip, 9000006);
    EXPECT_EQ(g.chip->debt, 0);
}

}  // namespace

namespace {

// A null chip reads as a low line. After STOP the line stays high until 0x3031 is read.
TEST(SuperfxHost, IrqLineIsWhatTheFrameDriverSees) {
    gsu_bench g;
    g.load(0x8000, {gsu_op::stop, gsu_op::nop});
    EXPECT_EQ(superfx_irq_line(nullptr), 0);
    g.start(0x8000);
    g.run();
    EXPECT_EQ(superfx_irq_line(g.chip), 1);
    superfx_read(g.chip, 0x3031);
    EXPECT_EQ(superfx_irq_line(g.chip), 0);
}

}  // namespace
