// The VRAM DMA queue flush at $00:85D1 and ring blocks 0-22 as bodies
// against the interpreter on their listings: empty, one, several and a full
// queue, the wrap from block 63 to block 0, the DMA register order, the
// cycle totals of each road, and yields anywhere in the nested chain.
#include <gtest/gtest.h>

#include <random>

#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/bank00/dma_ring.h"
#include "tests/gen/bank00/bank00_kit.h"

namespace {

void place_ring_exit(sa1_test_image& image) {
    asm_listing x(0x009373);
    x.line("LDX", am::dp, 0x1C);
    x.line("STX", am::dp, 0x1A);
    x.line("REP", am::imm, 0x20);
    x.line("STZ", am::dp, 0x1E);
    x.line("RTS");
    image.place(x.origin, x.bytes);
}

sa1_test_image flush_image() {
    sa1_test_image image;
    asm_listing d(0x0085D1);
    d.line("REP", am::imm, 0x30);
    d.line("LDA", am::dp, 0x1C);
    d.line("ORA", am::imm, 0x0200, true);
    d.line("SEC");
    d.line("SBC", am::dp, 0x1A);
    d.line("AND", am::imm, 0x01FF, true);
    d.line("BNE", am::rel, 0x85E3);
    d.line("JMP", am::abs, 0x9373);
    d.line("LSR");
    d.line("LSR");
    d.line("LSR");
    d.line("TAX");
    d.line("LDA", am::dp, 0x1A);
    d.line("STX", am::dp, 0x1A);
    d.line("LSR");
    d.line("LSR");
    d.line("TAX");
    d.line("SEP", am::imm, 0x20);
    d.line("JMP", am::abs_ind_x, 0x85F3);
    EXPECT_EQ(d.here(), 0x0085F3u);
    for (uint32_t k = 0; k < 64; k++) {
        d.bytes.push_back(uint8_t(dma_ring_entry(k)));
        d.bytes.push_back(uint8_t(dma_ring_entry(k) >> 8));
    }
    image.place(d.origin, d.bytes);
    for (uint32_t k = 0; k < 64; k++) {
        const uint16_t slot = uint16_t(0x6100 + 8 * k);
        asm_listing b(dma_ring_entry(k));
        b.line("LDA", am::abs, slot);
        b.line("TAY");
        b.line("LDX", am::abs_y, 0xFF00);
        b.line("STX", am::abs, 0x4300);
        b.line("LDX", am::abs, slot + 1);
        b.line("STX", am::abs, 0x4305);
        b.line("LDX", am::abs, slot + 3);
        b.line("STX", am::abs, 0x4302);
        b.line("LDX", am::abs, slot + 6);
        b.line("STX", am::abs, 0x2116);
        b.line("LDA", am::abs_y, 0xFF02);
        b.line("STA", am::abs, 0x2115);
        b.line("LDA", am::abs, slot + 5);
        b.line("STA", am::abs, 0x4304);
        b.line("LDA", am::imm, 0x01);
        b.line("STA", am::abs, 0x420B);
        b.line("DEC", am::dp, 0x1A);
        if (k < 63) {
            b.line("BNE", am::rel, dma_ring_entry(k + 1));
            b.line("JMP", am::abs, 0x9373);
        } else {
            b.line("BEQ", am::rel, 0x9373);
            b.line("JMP", am::abs, 0x8673);
        }
        EXPECT_EQ(b.bytes.size(), 52u);
        image.place(b.origin, b.bytes);
    }
    place_ring_exit(image);
    // Kind table: kind 0 writes VRAM words (DMAP $01, B-bus $18, VMAIN $80),
    // kind 4 writes the low bytes only.
    image.place(0x00FF00, {0x01, 0x18, 0x80, 0x00, 0x00, 0x18, 0x00});
    return image;
}

class dma_flush : public ::testing::Test {
protected:
    snes_cpu_context* ctx = &main_cpu_context;
    void SetUp() override {
        static const sa1_test_image image = flush_image();
        ASSERT_TRUE(kit_load(image));
        kit_fill_wram(110);
        snes_write8(ctx, 0x00, 0x2226, 0x80);  // BW-RAM writable from this CPU
        snes_write8(ctx, 0x00, 0x2222, 0x80);  // bank $80 mirrors bank $00 (fast-ROM runs)
        recomp_fault_counts_reset();
        // Every slot: kind 0 or 4, two bytes from work RAM to a VRAM word.
        for (uint32_t k = 0; k < 64; k++) {
            const uint16_t slot = uint16_t(0x6100 + 8 * k);
            const uint8_t bytes[8] = {uint8_t(k & 1 ? 4 : 0), 0x02, 0x00, uint8_t(k * 2), 0x10, 0x7E,
                                      uint8_t(k), 0x20};
            for (int i = 0; i < 8; i++) snes_write8(ctx, 0x00, uint16_t(slot + i), bytes[i]);
        }
        ctx->flag_e = 0;
        ctx->flag_m = 0;
        ctx->flag_x = 1;
        ctx->flag_d = 0;
        ctx->flag_i = 1;
        ctx->X &= 0xFF;
        ctx->Y &= 0xFF;
        cpu_pack_p(ctx);
        ctx->S = 0x1FF0;
        ctx->D = 0x0000;
        ctx->DB = 0x00;
        ctx->PB = 0x00;
    }
    void queue(uint16_t read, uint16_t write) {
        wram[uint16_t(ctx->D + 0x1A)] = uint8_t(read);
        wram[uint16_t(ctx->D + 0x1B)] = uint8_t(read >> 8);
        wram[uint16_t(ctx->D + 0x1C)] = uint8_t(write);
        wram[uint16_t(ctx->D + 0x1D)] = uint8_t(write >> 8);
        wram[uint16_t(ctx->D + 0x1E)] = 0x34;
        wram[uint16_t(ctx->D + 0x1F)] = 0x12;
    }
    uint16_t dp_word(uint8_t offset) const {
        return uint16_t(wram[uint16_t(ctx->D + offset)] | wram[uint16_t(ctx->D + offset + 1)] << 8);
    }
};

struct queue_row {
    const char* name;
    uint16_t read, write;
};
const queue_row queue_rows[] = {
    {"empty", 0x0040, 0x0040},
    {"one entry at slot 0", 0x0000, 0x0008},
    {"one entry at slot 22", 0x00B0, 0x00B8},
    {"three entries wrapping 63, 0, 1", 0x01F8, 0x0010},
    {"one entry at slot 63", 0x01F8, 0x0000},
    {"21 entries into the later blocks", 0x0040, 0x00E8},
    {"full queue, 63 entries", 0x0008, 0x0000},
};

TEST_F(dma_flush, every_queue_matches_the_interpreter) {
    std::mt19937 rng(6110);
    for (const queue_row& r : queue_rows) {
        for (bool fast : {false, true}) {
            for (bool decimal : {false, true}) {
                SCOPED_TRACE(std::string(r.name) + (fast ? ", fast" : "") + (decimal ? ", decimal" : ""));
                ctx->S = 0x1FF0;
                ctx->A = uint16_t(rng());
                ctx->flag_d = decimal;
                ctx->D = uint16_t(rng() & 1 ? 0x0000 : 0x0203);
                cpu_pack_p(ctx);
                memsel_fast_rom = fast;
                queue(r.read, r.write);
                kit_push_jsr_return(0x8FFD);
                const uint32_t at = (fast ? 0x800000u : 0u) | 0x85D1;
                ASSERT_EQ(bank00_differential(bank_00_85D1_M0X1, at), "");
                const kit_end_state e = kit_run_body(bank_00_85D1_M0X1, at);
                EXPECT_EQ(e.result, 0);
                EXPECT_EQ(dp_word(0x1A), r.write) << "the read offset caught up";
                EXPECT_EQ(dp_word(0x1E), 0);
                EXPECT_EQ(e.ctx.flag_m, 0);
                EXPECT_EQ(e.ctx.flag_x, 0);
                EXPECT_EQ(e.ctx.X, r.write);
                EXPECT_EQ(e.ctx.S, 0x1FF0);
                EXPECT_EQ(recomp_stack.depth, 0);
                kit_restore(kit_take());
            }
        }
    }
}

TEST_F(dma_flush, roads_cost_what_they_should) {
    struct row {
        const char* name;
        uint16_t read, write;
        uint32_t cycles, dp_extra;
    };
    // Dispatcher 53 (+4) to its jump; a passing block 78 (+1), a closing
    // one 101 (+4); the empty road 45 (+5). Block 63 passing on costs 80.
    const row rows[] = {
        {"empty", 0x0100, 0x0100, 45, 5},
        {"one entry", 0x0000, 0x0008, 53 + 101, 4 + 4},
        {"three entries", 0x0020, 0x0038, 53 + 78 + 78 + 101, 4 + 1 + 1 + 4},
    };
    for (const row& r : rows) {
        for (uint16_t d : {0x0000, 0x0001}) {
            SCOPED_TRACE(r.name);
            ctx->S = 0x1FF0;
            ctx->D = d;
            queue(r.read, r.write);
            kit_push_jsr_return(0x8FFD);
            const uint64_t cycles = ctx->cpu_cycles;
            const kit_end_state e = kit_run_body(bank_00_85D1_M0X1, 0x0085D1);
            EXPECT_EQ(e.result, 0);
            EXPECT_EQ(e.ctx.cpu_cycles - cycles, r.cycles + (d ? r.dp_extra : 0));
        }
    }
}

TEST_F(dma_flush, one_entry_programs_channel_0_in_order) {
    queue(0x0000, 0x0008);
    kit_push_jsr_return(0x8FFD);
    const kit_end_state e = kit_run_body(bank_00_85D1_M0X1, 0x0085D1);
    ASSERT_EQ(e.result, 0);
    std::vector<bus_trace_entry> io;
    for (const bus_trace_entry& w : bank00_ordered_writes())
        if ((w.address & 0xFFFF) >= 0x2100 && (w.address & 0xFFFF) < 0x4400) io.push_back(w);
    const std::vector<bus_trace_entry> want = {
        {0x004300, 0x01}, {0x004301, 0x18}, {0x004305, 0x02}, {0x004306, 0x00}, {0x004302, 0x00},
        {0x004303, 0x10}, {0x002116, 0x00}, {0x002117, 0x20}, {0x002115, 0x80}, {0x004304, 0x7E},
        {0x00420B, 0x01},
    };
    EXPECT_EQ(io, want);
    EXPECT_EQ(e.ctx.A & 0xFF, 0x01);
    EXPECT_EQ(e.ctx.Y, 0x0000) << "the last slot's kind";
}

TEST_F(dma_flush, a_block_entered_with_64_slots_to_go_runs_the_whole_ring) {
    // From interpreted code a block can be entered with any count; 64 from
    // block 0 transfers every slot once and closes in block 63.
    ctx->flag_m = 1;
    ctx->flag_x = 0;
    ctx->A = 0x0000;
    queue(0x0040, 0x0048);
    wram[0x1A] = 64;
    wram[0x1B] = 0;
    kit_push_jsr_return(0x8FFD);
    ASSERT_EQ(bank00_differential(bank_00_8673_M1X0, 0x008673), "");
    const kit_end_state e = kit_run_body(bank_00_8673_M1X0, 0x008673);
    EXPECT_EQ(e.result, 0);
    size_t starts = 0;
    for (const bus_trace_entry& w : bank00_ordered_writes()) starts += w.address == 0x00420B;
    EXPECT_EQ(starts, 64u);
    EXPECT_EQ(dp_word(0x1A), 0x0048);
}

// Block 63 from the same template (its body belongs to the next range of
// the program): the taken BEQ into the ring exit, and the JMP back to
// block 0, whose body closes the flush.
int32_t block_63(snes_cpu_context* ctx) { return dma_ring_block(ctx, "bank_00_933F_M1X0", 63); }

TEST_F(dma_flush, the_template_closes_the_ring_at_block_63) {
    for (uint8_t count : {1, 2}) {
        SCOPED_TRACE(int(count));
        ctx->S = 0x1FF0;
        ctx->flag_m = 1;
        ctx->flag_x = 0;
        ctx->A = 0x007E;
        queue(0x01F8, 0x0008);
        wram[0x1A] = count;
        wram[0x1B] = 0;
        kit_push_jsr_return(0x8FFD);
        ASSERT_EQ(bank00_differential(block_63, 0x00933F), "");
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state e = kit_run_body(block_63, 0x00933F);
        EXPECT_EQ(e.result, 0);
        // 99 closing in block 63; 80 passing on, then block 0 closing: 101.
        EXPECT_EQ(e.ctx.cpu_cycles - cycles, count == 1 ? 99u : 80u + 101u);
        EXPECT_EQ(dp_word(0x1A), 0x0008);
        ctx->S = 0x1FF0;
        ctx->flag_m = 1;
        ctx->flag_x = 0;
        wram[0x1A] = count;
        wram[0x1B] = 0;
        kit_push_jsr_return(0x8FFD);
        std::vector<uint32_t> resumes;
        ASSERT_EQ(bank00_yield_sweep(block_63, 0x00933F, &resumes), "");
        EXPECT_EQ(resumes.back(), 0x00937Bu);
    }
}

TEST_F(dma_flush, yields_anywhere_in_the_chain) {
    // The wrap starts in block 63, which has no body here: the last forced
    // yield is then the flush entry's jump.
    const std::pair<queue_row, uint32_t> rows[] = {
        {queue_rows[0], 0x00937B}, {queue_rows[1], 0x00937B}, {queue_rows[2], 0x00937B}, {queue_rows[3], 0x0085F0}};
    for (const auto& [r, last] : rows) {
        SCOPED_TRACE(r.name);
        ctx->S = 0x1FF0;
        ctx->flag_m = 0;
        ctx->flag_x = 1;
        queue(r.read, r.write);
        kit_push_jsr_return(0x8FFD);
        std::vector<uint32_t> resumes;
        ASSERT_EQ(bank00_yield_sweep(bank_00_85D1_M0X1, 0x0085D1, &resumes), "");
        ASSERT_FALSE(resumes.empty());
        EXPECT_EQ(resumes.front(), 0x0085D1u);
        EXPECT_EQ(resumes.back(), last);
    }
}

TEST_F(dma_flush, rows_hold_the_flush_and_blocks_0_to_22) {
    static const sa1_test_image image = flush_image();
    ASSERT_EQ(kit_bind_program_table(image), 1);
    const compiled_entry* flush = compiled_entry_find(0x0085D1);
    ASSERT_NE(flush, nullptr);
    EXPECT_EQ(flush->bodies[1], bank_00_85D1_M0X1);
    for (uint32_t k = 0; k < 64; k++) {
        const compiled_entry* row = compiled_entry_find(dma_ring_entry(k));
        ASSERT_NE(row, nullptr) << k;
        EXPECT_EQ(row->bodies[2] != nullptr, k <= 22) << k;
        EXPECT_EQ(row->bodies[2], dma_ring_member(k)) << k;
    }
    compiled_entry_unbind();
}

}  // namespace
