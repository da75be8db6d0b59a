// The program's compiled-entry table as the runtime reads it: its shape, the
// variants planned at each address, the lookups on a synthetic SA-1 image
// bound under its own digest, and the shipped build's empty digest.
#include <gtest/gtest.h>

#include "runtime/bus/bus.h"
#include "runtime/recomp/ram_guard.h"
#include "tests/gen/gen_kit.h"

namespace {

TEST(compiled_entry_table, sorted_unique_and_the_planned_variant_counts) {
    ASSERT_EQ(compiled_entry_count, 243u);
    uint32_t per_variant[4] = {};
    for (uint32_t i = 0; i < compiled_entry_count; i++) {
        const compiled_entry& row = compiled_entry_table[i];
        EXPECT_EQ(row.pc24, compiled_entry_plan[i].pc24);
        EXPECT_EQ(row.pc24 >> 24, 0u);
        EXPECT_EQ(row.flags, 0);
        if (i > 0) {
            EXPECT_LT(compiled_entry_table[i - 1].pc24, row.pc24) << i;
        }
        for (int v = 0; v < 4; v++) {
            const bool planned = (compiled_entry_plan[i].variants >> v & 1) != 0;
            per_variant[v] += planned;
            // A body only where the program compiles that variant.
            if (row.bodies[v] != nullptr) {
                EXPECT_TRUE(planned) << std::hex << row.pc24 << " " << v;
            }
        }
    }
    EXPECT_EQ(per_variant[0], 164u);  // M0X0
    EXPECT_EQ(per_variant[1], 3u);    // M0X1
    EXPECT_EQ(per_variant[2], 69u);   // M1X0
    EXPECT_EQ(per_variant[3], 6u);    // M1X1
    EXPECT_EQ(compiled_entry_table[0].pc24, 0x008000u);
    EXPECT_EQ(compiled_entry_table[compiled_entry_count - 1].pc24, 0xC12FEDu);
    ASSERT_EQ(ram_guard_count, 1u);
    EXPECT_EQ(ram_guard_table[0].pc24, 0xFFFFFFFFu);
    EXPECT_EQ(ram_guard_table[0].byte_count, 0u);
    EXPECT_EQ(ram_guard_table[0].fnv_hash, 0u);
}

class compiled_entry_lookups : public ::testing::Test {
protected:
    sa1_test_image image;
    snes_cpu_context* ctx = &main_cpu_context;

    void SetUp() override {
        ASSERT_TRUE(kit_load(image));
        ASSERT_EQ(kit_bind_program_table(image), 1);
        const compiled_entry* table = nullptr;
        uint32_t count = 0;
        table = compiled_entry_active_table(&count);
        ASSERT_EQ(table, compiled_entry_table);  // the program's own rows, not a copy
        ASSERT_EQ(count, 243u);
    }
    void TearDown() override { compiled_entry_unbind(); }

    void widths(int m, int x) {
        ctx->flag_m = uint8_t(m);
        ctx->flag_x = uint8_t(x);
    }
};

TEST_F(compiled_entry_lookups, rows_slots_and_misses) {
    ASSERT_NE(compiled_entry_find(0x008363), nullptr);
    // $00:85D1 has a row but no M0X0 body: the interpreter runs it.
    widths(0, 0);
    ASSERT_NE(compiled_entry_find(0x0085D1), nullptr);
    EXPECT_EQ(compiled_entry_available(ctx, 0x0085D1), 0);
    EXPECT_STREQ(compiled_entry_policy(0x0085D1, 0), "missing_exact_variant");
    // $00:8216 has four empty slots under any widths, and no flags.
    for (int v = 0; v < 4; v++) {
        widths(v >> 1, v & 1);
        EXPECT_EQ(compiled_entry_available(ctx, 0x008216), 0);
    }
    EXPECT_EQ(compiled_entry_flags(0x008216), 0);
    // Between rows, above the last, below the first.
    for (uint32_t miss : {0x008217u, 0xC12FEEu, 0xC20000u, 0x007FFFu}) {
        EXPECT_EQ(compiled_entry_find(miss), nullptr) << std::hex << miss;
        EXPECT_STREQ(compiled_entry_policy(miss, 0), "missing_entry") << std::hex << miss;
    }
    // The address is taken modulo 2^24.
    EXPECT_EQ(compiled_entry_find(0x01008363), compiled_entry_find(0x008363));
}

TEST_F(compiled_entry_lookups, bank_80_finds_the_bank_00_row_only_where_the_rom_byte_is_the_same) {
    // At power-on the SA-1 maps bank $80 to its third megabyte.
    EXPECT_STREQ(compiled_entry_policy(0x808216, 0), "missing_entry");
    // With EXB switched to block 0 both banks show the same bytes.
    snes_write8(ctx, 0x00, 0x2222, 0x80);
    EXPECT_STREQ(compiled_entry_policy(0x808216, 0), "missing_exact_variant");
    EXPECT_STREQ(compiled_entry_policy(0x8085D1, 0), "missing_exact_variant");
    EXPECT_STREQ(compiled_entry_policy(0x8085D1, 1), "compiled_entry_available_check_policy");
    snes_write8(ctx, 0x00, 0x2222, 0x02);
}

TEST_F(compiled_entry_lookups, work_ram_addresses_find_no_guard_record) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ram_guard_check(ctx, 0x7E0220), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[ram-guard] $7E0220 has an AOT body but no guard record"), std::string::npos) << said;
}

TEST(compiled_entry_table_shipped, an_empty_digest_setting_leaves_every_lookup_missing_with_one_line) {
    const sa1_test_image image;
    ASSERT_TRUE(kit_load(image));
    const program_module shipped = mossel3_program_module_make("");
    uint8_t digest[32];
    sha256(image.bytes.data(), image.bytes.size(), digest);
    testing::internal::CaptureStderr();
    EXPECT_EQ(compiled_entry_bind(&shipped, digest), 0);
    EXPECT_EQ(compiled_entry_find(0x008363), nullptr);
    EXPECT_EQ(compiled_entry_find(0x0085D1), nullptr);
    EXPECT_EQ(compiled_entry_available(&main_cpu_context, 0x008000), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char c : said) lines += c == '\n';
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_EQ(said.rfind("[compiled-entry]", 0), 0u) << said;
    compiled_entry_unbind();
}

}  // namespace
