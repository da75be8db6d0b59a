// $00:937C, the HDMA channel commit, against the interpreter on its listing
// with the yield sweep: nothing pending, one block or both, HDMAEN held
// back by dp $4C, and a destination whose stores pass into the next bank.
#include <gtest/gtest.h>

#include "src/gen/bank00_8b00/bodies.h"
#include "tests/gen/bank00_8b00/range_kit.h"

namespace {

class hdma_commit : public range_fixture {
protected:
    void stage(uint16_t d, uint8_t db, uint8_t pending, uint16_t first, uint16_t second, uint8_t hold) {
        ctx->flag_e = 0;
        ctx->flag_m = 0;
        ctx->flag_x = 1;
        ctx->flag_i = 1;
        ctx->X &= 0xFF;
        ctx->Y &= 0xFF;
        cpu_pack_p(ctx);
        ctx->S = 0x1FF0;
        ctx->D = d;
        ctx->DB = db;
        wram[uint16_t(d + 0x03)] = 0x01;
        wram[uint16_t(d + 0x05)] = pending;
        for (uint8_t i = 0; i < 10; i++) wram[uint16_t(d + 0x06 + i)] = uint8_t(0xA0 + i);
        wram[uint16_t(d + 0x10)] = uint8_t(first);
        wram[uint16_t(d + 0x11)] = uint8_t(first >> 8);
        wram[uint16_t(d + 0x12)] = uint8_t(second);
        wram[uint16_t(d + 0x13)] = uint8_t(second >> 8);
        wram[uint16_t(d + 0x4C)] = hold;
        kit_push_jsr_return(0x8FFD);
    }
};

struct commit_row {
    const char* name;
    uint8_t pending;
    uint16_t first, second;
    uint8_t hold;
    uint32_t cycles, dp_extra;
};

const commit_row commit_rows[] = {
    {"nothing pending", 0x00, 0x4320, 0x4350, 0x00, 30, 3},
    {"nothing pending, held back", 0x00, 0x4320, 0x4350, 0x80, 24, 2},
    {"pending, no destination", 0x0C, 0x0000, 0x0000, 0x00, 0, 0},
    {"second block only", 0x20, 0x0000, 0x4350, 0x00, 0, 0},
    {"both blocks", 0x24, 0x4320, 0x4350, 0x00, 128, 16},
    {"both blocks, held back", 0x24, 0x4320, 0x4350, 0xC0, 0, 0},
};

TEST_F(hdma_commit, every_case_matches_the_interpreter) {
    for (const commit_row& r : commit_rows) {
        for (uint16_t d : {0x0000, 0x0301}) {
            SCOPED_TRACE(std::string(r.name) + (d ? ", D low byte set" : ""));
            SetUp();
            stage(d, 0x00, r.pending, r.first, r.second, r.hold);
            ASSERT_EQ(bank00_differential(bank_00_937C_M1X0, 0x00937C), "");
            ASSERT_EQ(bank00_yield_sweep(bank_00_937C_M1X0, 0x00937C, nullptr), "");
            const uint64_t cycles = ctx->cpu_cycles;
            const kit_end_state e = kit_run_body(bank_00_937C_M1X0, 0x00937C);
            ASSERT_EQ(e.result, 0);
            if (r.cycles != 0) {
                EXPECT_EQ(e.ctx.cpu_cycles - cycles, r.cycles + (d ? r.dp_extra : 0));
            }
            EXPECT_EQ(e.ctx.flag_m, 1);
            EXPECT_EQ(e.ctx.flag_x, 0);
            EXPECT_EQ(wram[uint16_t(d + 0x03)], uint8_t(0x01 | r.pending));
            EXPECT_EQ(wram[uint16_t(d + 0x05)], 0);
            const bool copies = r.pending != 0;
            EXPECT_EQ(kit_wram_word(uint16_t(d + 0x10)), copies ? 0 : r.first);
            EXPECT_EQ(kit_wram_word(uint16_t(d + 0x12)), copies ? 0 : r.second);
            // The channel registers in order, then HDMAEN unless held back.
            std::vector<bus_trace_entry> want;
            for (uint16_t to : {r.first, r.second}) {
                if (!copies || to == 0) continue;
                const uint8_t base = to == r.first ? 0xA0 : 0xA5;
                for (uint8_t i = 0; i < 5; i++) want.push_back({uint32_t(to + i), uint8_t(base + i)});
            }
            if ((r.hold & 0x80) == 0) want.push_back({0x00420C, uint8_t(0x01 | r.pending)});
            EXPECT_EQ(io_writes(), want);
            EXPECT_EQ(e.ctx.A & 0xFF, (r.hold & 0x80) ? r.hold : uint8_t(0x01 | r.pending));
        }
    }
}

TEST_F(hdma_commit, a_destination_above_FFFB_passes_into_the_next_bank) {
    // $FFFC: the byte store at X + 4 goes to $7F:0000. (A word store that
    // straddles $FFFF stays in its bank in generated code, while the CPU,
    // and the interpreter, carry its high byte on: no destination of the
    // game's lies there, so that case is left out of the comparison.)
    stage(0x0000, 0x7E, 0x01, 0xFFFC, 0x0000, 0x80);
    ASSERT_EQ(bank00_differential(bank_00_937C_M1X0, 0x00937C), "");
    const kit_end_state e = kit_run_body(bank_00_937C_M1X0, 0x00937C);
    ASSERT_EQ(e.result, 0);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(wram[0xFFFC + i], 0xA0 + i) << i;
    EXPECT_EQ(wram[0x10000], 0xA4) << "X + 4 carries into bank $7F";
}

}  // namespace
