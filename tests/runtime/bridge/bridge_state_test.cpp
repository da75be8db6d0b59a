// The bridge's state record "SRBI" and the printers of its rings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/bridge/interp_bridge.h"

namespace {

// Runs a printer into a temporary file, rewinds it, and reads it back in 512-byte chunks until
// fread returns 0.
std::string print_to_string(void (*printer)(int, FILE*), int n) {
    FILE* file = tmpfile();
    printer(n, file);
    std::string text;
    rewind(file);
    char buffer[512];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    fclose(file);
    return text;
}

int count_lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// The bridge globals are process-wide, so TearDown reuses SetUp to leave them reset for whatever
// test runs next.
class bridge_state_test : public ::testing::Test {
protected:
    void SetUp() override {
        interp_run_counters_clear();
        interp_rings_clear();
        bridge_resume_pc = 0;
        bridge_pending_yield = 0;
        bridge_deadline = 0;
    }
    void TearDown() override { SetUp(); }

    static void fill_sample() {
        apu_pending_cycles = 111;
        bridge_write_count = 222;
        poll_read_count = 333;
        poll_change_count = 444;
        insn_bus_master = 555;
        insn_bus_accesses = 66;
        insn_accounting = 1;
        bridge_resume_pc = 0x00C084B4;
        bridge_pending_yield = 1;
        bridge_deadline = 0x123456789ull;
        // Entry i gets address 0x7E0000 + 3i, value 7i and flag i & 1, so entry 5 is 0x7E000F, 35
        // and 1.
        for (uint32_t i = 0; i < poll_cache_size; i++) {
            poll_cache[i] = {0x7E0000 + i * 3, uint8_t(i * 7), uint8_t(i & 1), {0, 0}};
        }
    }
};

TEST_F(bridge_state_test, LayoutMatchesTheRecord) {
    fill_sample();
    interp_bridge_state record;
    // Pre-filling with 0xCC exposes any byte that the save leaves unwritten.
    memset(&record, 0xCC, sizeof record);
    interp_bridge_save(&record);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&record);
    EXPECT_EQ(memcmp(bytes, "SRBI", 4), 0);
    uint64_t u64;
    uint32_t u32;
    // Checked offsets: magic at 0, the first counter at 8, insn_bus_master at 40, resume PC at 56
    // and deadline at 64. Poll-cache entries start at 72 and are 8 bytes each, so entry 5 is at
    // 112.
    memcpy(&u64, bytes + 8, 8);
    EXPECT_EQ(u64, 111u);
    memcpy(&u64, bytes + 40, 8);
    EXPECT_EQ(u64, 555u);
    memcpy(&u32, bytes + 56, 4);
    EXPECT_EQ(u32, 0x00C084B4u);
    memcpy(&u64, bytes + 64, 8);
    EXPECT_EQ(u64, 0x123456789ull);
    memcpy(&u32, bytes + 72 + 8 * 5, 4);
    EXPECT_EQ(u32, 0x7E000Fu);
    EXPECT_EQ(bytes[72 + 8 * 5 + 4], 35);
    EXPECT_EQ(bytes[72 + 8 * 5 + 5], 1);
    // Padding and the zero field are zero, not left over.
    EXPECT_EQ(bytes[4], 0);
    // Byte 6 of entry 0 is its zero field, which must be written as 0 rather than left at 0xCC.
    EXPECT_EQ(bytes[72 + 6], 0);
}

TEST_F(bridge_state_test, RoundTripRestoresEverythingAndLogsTheRollback) {
    fill_sample();
    interp_bridge_state saved;
    interp_bridge_save(&saved);
    const interp_bridge_state original = saved;

    interp_run_counters_clear();
    bridge_resume_pc = 0x008000;
    bridge_pending_yield = 0;
    bridge_deadline = 7;
    // Loading moves the resume PC from 0x008000 back to the saved 0x00C084B4, which logs one
    // rollback record of kind resume_restore.
    interp_bridge_load(&saved);

    interp_bridge_state again;
    interp_bridge_save(&again);
    EXPECT_EQ(memcmp(&again, &original, sizeof again), 0);
    EXPECT_EQ(poll_cache[5].address, 0x7E000Fu);
    ASSERT_EQ(resume_ring_count, 1u);
    EXPECT_EQ(resume_ring[0].from, 0x008000u);
    EXPECT_EQ(resume_ring[0].to, 0x00C084B4u);
    EXPECT_EQ(resume_ring[0].reason, resume_rollback);
    EXPECT_EQ(resume_ring[0].kind, resume_restore);

    // Loading the same point again does not log another rollback.
    interp_bridge_load(&saved);
    EXPECT_EQ(resume_ring_count, 1u);
}

TEST_F(bridge_state_test, RecordWithAnotherMagicChangesNothing) {
    fill_sample();
    interp_bridge_state record;
    interp_bridge_save(&record);
    // A record whose magic differs is ignored entirely, and null pointers are ignored by both load
    // and save.
    memcpy(&record.magic, "SRBJ", 4);
    record.bridge_write_count = 9999;
    interp_bridge_load(&record);
    EXPECT_EQ(bridge_write_count, 222u);
    interp_bridge_load(nullptr);
    interp_bridge_save(nullptr);
    EXPECT_EQ(bridge_write_count, 222u);
}

TEST_F(bridge_state_test, ResumePrinterShowsEveryKeptRecordForZero) {
    // 1030 records go into a ring that keeps 1024, so i = 0..5 are dropped and i = 6 is the oldest
    // kept. Reasons and kinds cycle through i % 17 and i % 5, which reach values the name tables
    // lack.
    for (int i = 0; i < 1030; i++) interp_resume_record_add(i, i + 1, 0x1FF, uint8_t(i % 17), uint8_t(i % 5));
    const std::string all = print_to_string(interp_resume, 0);
    EXPECT_EQ(all.rfind("[interp_resume] last 1024 resume-PC writes (of 1030 total):\n", 0), 0u);
    EXPECT_EQ(count_lines(all), 1 + 1024);
    // Oldest kept first; names outside the tables print as "?".
    EXPECT_NE(all.find("$000006 -> $000007"), std::string::npos);
    EXPECT_EQ(all.find("$000005 -> $000006"), std::string::npos);
    EXPECT_NE(all.find(" ?  "), std::string::npos);
    // n = 3 prints the header plus the last three records, i = 1027..1029; 1029 is $405, hence
    // $000405 -> $000406.
    const std::string three = print_to_string(interp_resume, 3);
    EXPECT_EQ(count_lines(three), 4);
    EXPECT_NE(three.find("$000405 -> $000406"), std::string::npos);
}

TEST_F(bridge_state_test, EdgesMergeRepeatsAndRecentPrintsAllThree) {
    // Two identical call edges merge into one entry with hits 2, so three records leave two
    // entries.
    interp_edge_record(0x8000, 0x8100, edge_call, 0x20, 0x1FD);
    interp_edge_record(0x8000, 0x8100, edge_call, 0x20, 0x1FD);
    interp_edge_record(0x8108, 0x8003, edge_return, 0x60, 0x1FF);
    EXPECT_EQ(edge_ring_count, 2u);
    EXPECT_EQ(edge_ring[0].hits, 2);
    interp_step_record_add(0x8000, 0x1FF, 0x20);
    const std::string text = print_to_string(interp_recent, 0);
    // A zero count prints all three rings in turn: steps, edges, then resume writes.
    EXPECT_NE(text.find("[interp_recent] last 1 interp steps (of 1 total):\n  f"), std::string::npos);
    EXPECT_NE(text.find("$008000 op=20 sp=01FF"), std::string::npos);
    EXPECT_NE(text.find("[interp_edges] last 2 control transfers (of 2 recorded):"), std::string::npos);
    EXPECT_NE(text.find("call     $008000 -> $008100 op=20 sp=01FD x2"), std::string::npos);
    EXPECT_NE(text.find("[interp_resume] last 0 resume-PC writes (of 0 total):"), std::string::npos);
}

}  // namespace
