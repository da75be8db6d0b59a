// Blocks 23-63 of the DMA queue ring against the interpreter on the ring's
// listing: single slots, the wrap through block 63, the full queue, the
// cycle totals of the ring, the channel-0 register order and what reaches
// VRAM, and a flush entered with a count of 0 that nests 256 frames.
#include <gtest/gtest.h>

#include <cstring>

#include "ppu/ppu.h"
#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/bank00_8b00/bodies.h"
#include "tests/gen/bank00/dma_ring_listing.h"

namespace {

// Adds a helper that enters a single ring block directly, with the registers the flush would hand
// it, instead of going through the flush entry.
class dma_ring : public dma_queue_fixture {
protected:
    // Registers as the flush entry hands them to block k: M = 1, X = 0,
    // A = X = 2k, the count in dp $1A.
    void enter_block(uint32_t k, uint16_t count) {
        ctx->S = 0x1FF0;
        ctx->flag_m = 1;
        ctx->flag_x = 0;
        ctx->A = uint16_t(2 * k);
        ctx->X = uint16_t(2 * k);
        cpu_pack_p(ctx);
        // The count goes to D+$1A as a little-endian word, so a nonzero D low byte moves it off an
        // aligned address.
        wram[uint16_t(ctx->D + 0x1A)] = uint8_t(count);
        wram[uint16_t(ctx->D + 0x1B)] = uint8_t(count >> 8);
        // The pushed JSR return is what the last block's RTS pulls.
        kit_push_jsr_return(0x8FFD);
    }
    static uint16_t* vram() { return snes_sys->ppu->vram; }
};

// `read` and `write` are byte offsets into the queue, 8 per slot (slot 23 is $00B8). `first` is
// read/8 and `slots` is the count handed to the first block.
struct ring_row {
    const char* name;
    uint16_t read, write;
    uint32_t first, slots;
    uint32_t cycles;  // the ring alone, D low byte 0
};

// 78n + 23, 2 more for each pass from block 63 to block 0, 2 fewer when the
// flush ends in block 63.
const ring_row ring_rows[] = {
    {"slot 0", 0x0000, 0x0008, 0, 1, 101},
    {"slot 23", 0x00B8, 0x00C0, 23, 1, 101},
    {"slot 63", 0x01F8, 0x0000, 63, 1, 99},
    {"wrap 60 to 1", 0x01E0, 0x0010, 60, 6, 78 * 6 + 23 + 2},
    {"full, 63 slots from slot 1", 0x0008, 0x0000, 1, 63, 78 * 63 + 23 - 2},
    {"full, 63 slots from slot 40", 0x0140, 0x0138, 40, 63, 78 * 63 + 23 + 2},
};

// Every row is run through the flush entry at $85D1, at both ROM speeds and with D's low byte
// clear and set. Fast ROM enters through the $80 mirror. A finished flush leaves dp $1A equal to
// the write index and dp $1E at 0.
TEST_F(dma_ring, every_queue_through_the_flush_matches_the_interpreter) {
    for (const ring_row& r : ring_rows) {
        for (bool fast : {false, true}) {
            for (uint16_t d : {0x0000, 0x0203}) {
                SCOPED_TRACE(std::string(r.name) + (fast ? ", fast" : "") + (d ? ", D low byte set" : ""));
                ctx->S = 0x1FF0;
                ctx->flag_m = 0;
                ctx->flag_x = 1;
                ctx->D = d;
                memsel_fast_rom = fast;
                queue(r.read, r.write);
                kit_push_jsr_return(0x8FFD);
                const uint32_t at = (fast ? 0x800000u : 0u) | 0x85D1;
                ASSERT_EQ(bank00_differential(bank_00_85D1_M0X1, at), "");
                const kit_end_state e = kit_run_body(bank_00_85D1_M0X1, at);
                EXPECT_EQ(e.result, 0);
                EXPECT_EQ(dp_word(0x1A), r.write);
                EXPECT_EQ(dp_word(0x1E), 0);
                EXPECT_EQ(e.ctx.flag_m, 0);
                EXPECT_EQ(e.ctx.S, 0x1FF0);
                EXPECT_EQ(recomp_stack.depth, 0);
                EXPECT_EQ(bank00_fault_counts(), "");
            }
        }
    }
}

// Starts at the row's first block, skipping the flush entry, so only the ring's own cycles are
// counted.
TEST_F(dma_ring, the_ring_costs_78n_plus_23) {
    for (const ring_row& r : ring_rows) {
        for (uint16_t d : {0x0000, 0x0001}) {
            SCOPED_TRACE(std::string(r.name) + (d ? ", D low byte set" : ""));
            ctx->D = d;
            queue(r.read, r.write);
            enter_block(r.first, uint16_t(r.slots));
            const compiled_body_fn first = dma_ring_member(r.first);
            ASSERT_EQ(bank00_differential(first, dma_ring_entry(r.first)), "");
            const uint64_t cycles = ctx->cpu_cycles;
            const kit_end_state e = kit_run_body(first, dma_ring_entry(r.first));
            EXPECT_EQ(e.result, 0);
            // A set D low byte adds slots + 3 cycles. The wrap row then costs 493 + 9 = 502.
            EXPECT_EQ(e.ctx.cpu_cycles - cycles, r.cycles + (d ? r.slots + 3 : 0));
            EXPECT_EQ(e.ctx.A, 0x0001) << "A's high byte 0 from the flush, $01 from the last block";
        }
    }
}

TEST_F(dma_ring, the_wrap_programs_channel_0_slot_by_slot_and_fills_vram) {
    // Slots 60-63, 0, 1 in that order, each: DMAP0/BBAD0, DAS0, A1T0,
    // VMADD, VMAIN, A1B0, then MDMAEN.
    snes_write8(ctx, 0x00, 0x2100, 0x80);  // forced blank: VRAM takes writes
    queue(0x01E0, 0x0010);
    enter_block(60, 6);
    // Both runs start from the same snapshot with VRAM zeroed. This way the comparison sees only
    // what each run wrote.
    const kit_snapshot start = kit_take();
    std::memset(vram(), 0, ppu_vram_words * 2);
    const kit_end_state interp = kit_run_interpreted(dma_ring_entry(60));
    std::vector<uint16_t> interp_vram(vram(), vram() + ppu_vram_words);
    kit_restore(start);
    std::memset(vram(), 0, ppu_vram_words * 2);
    const kit_end_state e = kit_run_body(bank_00_92A3_M1X0, dma_ring_entry(60));
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(kit_compare(e, interp), "");
    EXPECT_TRUE(std::equal(interp_vram.begin(), interp_vram.end(), vram())) << "VRAM as the interpreter left it";

    std::vector<bus_trace_entry> want;
    for (uint32_t k : {60u, 61u, 62u, 63u, 0u, 1u}) {
        // Even slots use kind 0: DMAP $01 and VMAIN $80, which is a word to VRAM $2000+k. Odd
        // slots use kind 4: DMAP $00 and VMAIN $00. Every slot moves 2 bytes from $7E:1000+2k.
        const uint8_t kind = k & 1 ? 4 : 0;
        const std::vector<bus_trace_entry> slot = {
            {0x004300, uint8_t(kind ? 0x00 : 0x01)}, {0x004301, 0x18}, {0x004305, 0x02}, {0x004306, 0x00},
            {0x004302, uint8_t(2 * k)}, {0x004303, 0x10}, {0x002116, uint8_t(k)}, {0x002117, 0x20},
            {0x002115, uint8_t(kind ? 0x00 : 0x80)}, {0x004304, 0x7E}, {0x00420B, 0x01},
        };
        want.insert(want.end(), slot.begin(), slot.end());
    }
    std::vector<bus_trace_entry> io;
    // The bank is masked off so that only the PPU and DMA register range $2100-$43FF is kept.
    for (const bus_trace_entry& w : bank00_ordered_writes())
        if ((w.address & 0xFFFF) >= 0x2100 && (w.address & 0xFFFF) < 0x4400) io.push_back(w);
    EXPECT_EQ(io, want);
    // Kind 0 moves a whole word; kind 4 only low bytes, into two words.
    for (uint32_t k : {60u, 62u, 0u}) {
        const uint16_t source = uint16_t(0x1000 + 2 * k);
        EXPECT_EQ(vram()[0x2000 + k], uint16_t(wram[source] | wram[source + 1] << 8)) << k;
    }
    EXPECT_EQ(vram()[0x2001] & 0xFF, wram[0x1002]);
    EXPECT_EQ(vram()[0x2002] & 0xFF, wram[0x1003]);
}

TEST_F(dma_ring, yields_anywhere_in_a_wrapping_chain_resume_in_the_interpreter) {
    queue(0x01E0, 0x0010);
    enter_block(60, 6);
    std::vector<uint32_t> resumes;
    ASSERT_EQ(bank00_yield_sweep(bank_00_92A3_M1X0, dma_ring_entry(60), &resumes), "");
    // A prologue and the instructions up to the branch in each of six
    // blocks; JMP $8673 in block 63 and JMP $9373 in block 1; the exit's five.
    EXPECT_EQ(resumes.size(), 6u * 19 + 2 + 5);
    EXPECT_EQ(resumes.front(), 0x0092A3u);
    // Block 60 takes indices 0-18, so index 19 is the first point of block 61.
    EXPECT_EQ(resumes[19], 0x0092D7u) << "block 61's prologue";
    EXPECT_EQ(resumes.back(), 0x00937Bu);
}

// A count of $0100 has a zero low byte, so the chain runs 256 slots. The test counts each write to
// $420B as one start.
TEST_F(dma_ring, a_count_of_0_runs_256_slots_in_256_nested_frames) {
    queue(0x0100, 0x0120);
    enter_block(23, 0x0100);  // high byte set: the blocks only touch the low byte
    ASSERT_EQ(bank00_differential(bank_00_8B1F_M1X0, 0x008B1F), "");
    const uint64_t dispatched = compiled_dispatch_count;
    const kit_end_state e = kit_run_body(bank_00_8B1F_M1X0, 0x008B1F);
    EXPECT_EQ(e.result, 0);
    size_t starts = 0;
    for (const bus_trace_entry& w : bank00_ordered_writes()) starts += w.address == 0x00420B;
    EXPECT_EQ(starts, 256u);
    EXPECT_EQ(dp_word(0x1A), 0x0120);
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(recomp_faults.no_entry_returns + recomp_faults.abandoned_frames + recomp_faults.bail_returns, 0u);
    // The count does not change because each block reaches the next without going through compiled
    // dispatch, even though 256 frames nest.
    EXPECT_EQ(compiled_dispatch_count, dispatched) << "every step a direct tail call";
}

// The same run is made twice: once with no table, as the reference, and once with the table bound.
// With the table, exactly one dispatch is expected, the one into block 23.
TEST_F(dma_ring, an_interpreted_caller_reaches_the_blocks_through_the_table) {
    // JSR $8B1F from interpreted code with 256 slots to go: the table sends
    // the interpreter into block 23's body, whose chain nests 256 frames.
    sa1_test_image image = flush_image();
    asm_listing caller(0x009FF0);
    caller.line("JSR", am::abs, 0x8B1F);
    caller.line("RTS");
    image.place(caller.origin, caller.bytes);
    ASSERT_TRUE(kit_load(image));
    fill_slots();
    queue(0x0100, 0x0120);
    enter_block(23, 0x0000);
    const kit_snapshot start = kit_take();
    const kit_end_state interp = kit_run_interpreted(0x009FF0);
    kit_restore(start);
    ASSERT_EQ(kit_bind_program_table(image), 1);
    const uint64_t dispatched = compiled_dispatch_count;
    const kit_end_state e = kit_run_interpreted(0x009FF0);
    compiled_entry_unbind();
    EXPECT_EQ(e.result, interp_result_done);
    EXPECT_EQ(kit_compare(e, interp), "");
    EXPECT_EQ(compiled_dispatch_count - dispatched, 1u);
    EXPECT_EQ(recomp_stack.depth, 0);
    EXPECT_EQ(bank00_fault_counts(), "");
}

// Block k sits at row 12+k, so blocks 23-63 fill rows 35-75. Each row holds the body only in
// variant 2, which is M1X0. Rows 76-83 each hold a single body in the listed variant and nullptr
// in the other three slots.
TEST_F(dma_ring, rows_76_to_83_and_the_blocks_rows_hold_their_bodies) {
    static const sa1_test_image image = flush_image();
    ASSERT_EQ(kit_bind_program_table(image), 1);
    const compiled_body_fn blocks[41] = {
        bank_00_8B1F_M1X0, bank_00_8B53_M1X0, bank_00_8B87_M1X0, bank_00_8BBB_M1X0, bank_00_8BEF_M1X0,
        bank_00_8C23_M1X0, bank_00_8C57_M1X0, bank_00_8C8B_M1X0, bank_00_8CBF_M1X0, bank_00_8CF3_M1X0,
        bank_00_8D27_M1X0, bank_00_8D5B_M1X0, bank_00_8D8F_M1X0, bank_00_8DC3_M1X0, bank_00_8DF7_M1X0,
        bank_00_8E2B_M1X0, bank_00_8E5F_M1X0, bank_00_8E93_M1X0, bank_00_8EC7_M1X0, bank_00_8EFB_M1X0,
        bank_00_8F2F_M1X0, bank_00_8F63_M1X0, bank_00_8F97_M1X0, bank_00_8FCB_M1X0, bank_00_8FFF_M1X0,
        bank_00_9033_M1X0, bank_00_9067_M1X0, bank_00_909B_M1X0, bank_00_90CF_M1X0, bank_00_9103_M1X0,
        bank_00_9137_M1X0, bank_00_916B_M1X0, bank_00_919F_M1X0, bank_00_91D3_M1X0, bank_00_9207_M1X0,
        bank_00_923B_M1X0, bank_00_926F_M1X0, bank_00_92A3_M1X0, bank_00_92D7_M1X0, bank_00_930B_M1X0,
        bank_00_933F_M1X0,
    };
    for (uint32_t k = 23; k < 64; k++) {
        const compiled_entry& row = compiled_entry_table[12 + k];
        EXPECT_EQ(row.pc24, dma_ring_entry(k)) << k;
        EXPECT_EQ(row.bodies[2], blocks[k - 23]) << k;
        EXPECT_EQ(dma_ring_member(k), blocks[k - 23]) << k;
    }
    const struct {
        uint32_t row, pc24, variant;
        compiled_body_fn body;
    } others[] = {
        {76, 0x00937C, 2, bank_00_937C_M1X0}, {77, 0x009404, 0, bank_00_9404_M0X0},
        {78, 0x0095BC, 0, bank_00_95BC_M0X0}, {79, 0x009615, 0, bank_00_9615_M0X0},
        {80, 0x00966C, 0, bank_00_966C_M0X0}, {81, 0x0096C5, 0, bank_00_96C5_M0X0},
        {82, 0x00976E, 0, bank_00_976E_M0X0}, {83, 0x0097E6, 0, bank_00_97E6_M0X0},
    };
    for (const auto& o : others) {
        const compiled_entry& row = compiled_entry_table[o.row];
        EXPECT_EQ(row.pc24, o.pc24) << o.row;
        for (uint32_t v = 0; v < 4; v++) EXPECT_EQ(row.bodies[v], v == o.variant ? o.body : nullptr) << o.row;
    }
    compiled_entry_unbind();
}

}  // namespace
