// The three tables: row keys and limits, RAM-routine fingerprints, cost probes.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/cpu/cpu_context.h"
#include "runtime/system/snes_system.h"
#include "tests/diagnostics/coverage_test_support.h"

namespace {

// Each test starts with capture on, a fresh capture, zeroed work RAM and stderr captured. TearDown
// drains stderr before the base teardown runs.
class coverage_tables : public coverage_test {
protected:
    void SetUp() override {
        coverage_test::SetUp();
        platform_setenv("OSTREL_COVERAGE_DIR", dir.c_str());
        capture_on();
        begin();
        std::memset(wram, 0, snes_wram_size);
        testing::internal::CaptureStderr();
    }
    void TearDown() override {
        testing::internal::GetCapturedStderr();
        coverage_test::TearDown();
    }
};

// The row key includes mxe and kind as well as site and target. The identical tuple returns the
// same index, while a change in either makes a new row.
TEST_F(coverage_tables, a_different_mxe_or_kind_makes_a_separate_row) {
    const int a = tier2_record_site(0x8000, 0x9000, 0, 0, 0);
    EXPECT_EQ(tier2_record_site(0x8000, 0x9000, 0, 0, 0), a);
    const int b = tier2_record_site(0x8000, 0x9000, 4, 0, 0);
    const int c = tier2_record_site(0x8000, 0x9000, 0, 3, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
    EXPECT_EQ(tier2_distinct_sites(), 3);
}

TEST_F(coverage_tables, an_outcome_without_a_pending_entry_leaves_pending_at_zero) {
    tier2_record_outcome(0x8000, 0x9000, 0, 0, tier2_completed);
    const tier2_discovery* row = tier2_discovery_at(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->pending_hits, 0u);
    EXPECT_EQ(row->completed_hits, 1u);
}

// Indexes are handed out in order from 0. Once `tier2_max_rows` rows exist, a new key returns -1
// and counts one overflowed tuple, but existing rows such as 77 still count outcomes.
TEST_F(coverage_tables, the_65537th_row_is_refused_and_earlier_rows_go_on_counting) {
    for (uint32_t i = 0; i < uint32_t(tier2_max_rows); i++) ASSERT_EQ(tier2_record_site(0x8000, i, 0, 0, 0), int(i));
    EXPECT_EQ(tier2_record_site(0x8000, 0x123456, 0, 0, 0), -1);
    EXPECT_EQ(tier2_overflowed_tuples(), 1u);
    EXPECT_EQ(tier2_distinct_sites(), tier2_max_rows);
    tier2_record_outcome(0x8000, 77, 0, 0, tier2_yielded);
    EXPECT_EQ(tier2_discovery_at(77)->yielded_hits, 1u);
}

// At most 64 routines are kept. The 65th counts only as overflow, a repeat of a kept routine still
// adds a hit, and an address outside work RAM changes nothing at all.
TEST_F(coverage_tables, a_65th_routine_counts_only_as_overflow) {
    for (uint32_t i = 0; i < 65; i++) tier2_ram_routine_note(0x7E1000 + i * 16, 0x8000, 0);
    EXPECT_EQ(tier2_ram_routine_count(), 64);
    EXPECT_EQ(tier2_ram_routines_overflow(), 1u);
    tier2_ram_routine_note(0x7E1000, 0x8000, 0);
    EXPECT_EQ(tier2_ram_routine_at(0)->hits, 2u);
    tier2_ram_routine_note(0x808000, 0x8000, 0);  // not work RAM: ignored
    EXPECT_EQ(tier2_ram_routines_overflow(), 1u);
}

// A byte inside the routine at $3000 changes after 64 hits. Hits 65 to 255 do not compare bytes,
// so nothing is noticed until the 256th hit sets the flag. The flag then stays set after the byte
// is restored.
TEST_F(coverage_tables, changed_bytes_count_only_on_a_re_read_hit) {
    for (int i = 0; i < 64; i++) tier2_ram_routine_note(0x7E3000, 0x8000, 1);
    const tier2_ram_routine* r = tier2_ram_routine_at(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->hits, 64u);
    wram[0x3005] = 0xEE;
    for (int hits = 64; hits < 256; hits++) {
        tier2_ram_routine_note(0x7E3000, 0x8000, 1);
        ASSERT_FALSE(r->nondeterministic) << "hit " << hits << " reads nothing";
    }
    tier2_ram_routine_note(0x7E3000, 0x8000, 1);  // the 256th hit re-reads
    EXPECT_TRUE(r->nondeterministic);
    wram[0x3005] = 0;
    for (int i = 0; i < 300; i++) tier2_ram_routine_note(0x7E3000, 0x8000, 1);
    EXPECT_TRUE(r->nondeterministic) << "for good";
}

// `wram[0x10000]` is $7F:0000, and the second write there leaves it at 0x22. A routine at $7EFFFF
// continues at $7E:0000 (0xCD), and one at $7FFFFF continues at $7F:0000 (0x22).
TEST_F(coverage_tables, a_routine_near_the_bank_end_wraps_within_its_bank) {
    wram[0xFFFF] = 0xAB;
    wram[0x0000] = 0xCD;
    wram[0x10000] = 0x99;  // $7F:0000, the wrong place to continue
    wram[0x1FFFF] = 0x11;
    wram[0x10000] = 0x22;
    tier2_ram_routine_note(0x7EFFFF, 0x8000, 0);
    tier2_ram_routine_note(0x7FFFFF, 0x8000, 0);
    EXPECT_EQ(tier2_ram_routine_at(0)->bytes[0], 0xAB);
    EXPECT_EQ(tier2_ram_routine_at(0)->bytes[1], 0xCD);
    EXPECT_EQ(tier2_ram_routine_at(1)->bytes[0], 0x11);
    EXPECT_EQ(tier2_ram_routine_at(1)->bytes[1], 0x22);
}

// Neither the first note nor the repeat notes may change the CPU's open bus value.
TEST_F(coverage_tables, a_fingerprint_leaves_the_open_bus_byte_alone) {
    main_cpu_context.open_bus = 0x5A;
    wram[0x4000] = 0x13;
    tier2_ram_routine_note(0x7E4000, 0x8000, 0);
    for (int i = 0; i < 10; i++) tier2_ram_routine_note(0x7E4000, 0x8000, 0);
    EXPECT_EQ(main_cpu_context.open_bus, 0x5A);
}

TEST_F(coverage_tables, keys_beyond_32_probes_of_one_stretch_lose_their_samples) {
    // pc and pc + $20000 share a home slot: 34,383 x $20000 is 0 modulo $20000.
    for (uint32_t k = 0; k < 40; k++) tier2_cost_sample(k * 0x20000, 0, 0, 3);
    EXPECT_EQ(tier2_dropped_cost_samples(), 8u);
    ASSERT_NE(tier2_cost_find(0, 31 * 0x20000, 0, 0), nullptr);
    EXPECT_EQ(tier2_cost_find(0, 32 * 0x20000, 0, 0), nullptr);
    // A sample for an existing key merges into its row: 2 samples and 3 + 4 = 7 cycles.
    tier2_cost_sample(0, 0, 0, 4);
    EXPECT_EQ(tier2_cost_find(0, 0, 0, 0)->interpreted_instructions, 2u);
    EXPECT_EQ(tier2_cost_find(0, 0, 0, 0)->guest_cycles, 7u);
    begin();  // a new capture starts a new cost table
    EXPECT_EQ(tier2_dropped_cost_samples(), 0u);
    EXPECT_EQ(tier2_cost_find(0, 0, 0, 0), nullptr);
}

const char* named_resolver(uint32_t, uint32_t mxe) { return mxe == 3 ? "missing_exact_variant" : nullptr; }

// The reason is fixed when a row is made. The first row, made before any resolver was set, keeps
// "exact_entry_unavailable" after the resolver is installed.
TEST_F(coverage_tables, a_row_made_without_a_resolver_is_exact_entry_unavailable) {
    tier2_record_site(0x8000, 0x9000, 3, 0, 0);
    EXPECT_STREQ(tier2_discovery_at(0)->fallback_reason, "exact_entry_unavailable");
    tier2_set_entry_resolver(named_resolver);
    tier2_record_site(0x8000, 0x9100, 3, 0, 0);
    EXPECT_STREQ(tier2_discovery_at(1)->fallback_reason, "missing_exact_variant");
}

TEST_F(coverage_tables, capture_off_records_nothing) {
    // A launch value of 0 turns capture off. After that, all four recorders do nothing, and
    // `tier2_record_site` returns -1.
    tier2_set_launch(0, -1, 0);
    EXPECT_EQ(tier2_record_site(0x8000, 0x9000, 3, 0, -1), -1);
    tier2_record_outcome(0x8000, 0x9000, 3, 0, 1);
    tier2_cost_sample(0x8000, 0, 0, 1);
    tier2_ram_routine_note(0x7E0000, 0x8000, 0);
    EXPECT_EQ(tier2_distinct_sites(), 0);
    EXPECT_EQ(tier2_cost_find(0, 0x8000, 0, 0), nullptr);
    EXPECT_EQ(tier2_ram_routine_count(), 0);
}

}  // namespace
