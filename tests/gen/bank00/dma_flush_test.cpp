// The VRAM DMA queue flush at $00:85D1 and its ring blocks as bodies
// against the interpreter on their listings: empty, one, several and a full
// queue, the wrap from block 63 to block 0, the DMA register order, the
// cycle totals of each road, and yields anywhere in the nested chain.
#include <gtest/gtest.h>

#include <random>

#include "src/gen/bank00/bank00_bodies.h"
#include "src/gen/bank00/dma_ring.h"
#include "src/gen/bank00_8b00/bodies.h"
#include "tests/gen/bank00/bank00_kit.h"
#include "tests/gen/bank00/dma_ring_listing.h"

namespace {

// Tests run on dma_queue_fixture, which loads the flush image, fills all 64 slots and leaves the
// registers M0X1 with D = 0.
class dma_flush : public dma_queue_fixture {};

// One queue state: read and write are byte offsets into the ring of 64 eight-byte slots, kept at
// direct page $1A and $1C. The flush takes ((write | $200) - read) & $1FF as the byte count, so
// read $01F8 and write $0010 give $0018, three entries in slots 63, 0 and 1. Read $0008 with write
// $0000 gives $01F8, 63 entries. Equal offsets mean empty.
struct flush_queue_row {
    const char* name;
    uint16_t read, write;
};
const flush_queue_row flush_queue_rows[] = {
    {"empty", 0x0040, 0x0040},
    {"one entry at slot 0", 0x0000, 0x0008},
    {"one entry at slot 22", 0x00B0, 0x00B8},
    {"three entries wrapping 63, 0, 1", 0x01F8, 0x0010},
    {"one entry at slot 63", 0x01F8, 0x0000},
    {"21 entries into the later blocks", 0x0040, 0x00E8},
    {"full queue, 63 entries", 0x0008, 0x0000},
};

TEST_F(dma_flush, every_queue_matches_the_interpreter) {
    // A fixed seed makes a failing row reproduce, while A and D still vary from row to row.
    std::mt19937 rng(6110);
    for (const flush_queue_row& r : flush_queue_rows) {
        for (bool fast : {false, true}) {
            for (bool decimal : {false, true}) {
                SCOPED_TRACE(std::string(r.name) + (fast ? ", fast" : "") + (decimal ? ", decimal" : ""));
                ctx->S = 0x1FF0;
                ctx->A = uint16_t(rng());
                // The decimal flag reaches the SBC that measures the queue, so both modes are
                // checked against the interpreter. The later expectations hold either way, because
                // the ring exit copies $1C into $1A whatever the count was.
                ctx->flag_d = decimal;
                // D is either zero or a page with a nonzero low byte. queue and dp_word address
                // relative to D, so every direct-page access in the flush must honour it.
                ctx->D = uint16_t(rng() & 1 ? 0x0000 : 0x0203);
                cpu_pack_p(ctx);
                memsel_fast_rom = fast;
                queue(r.read, r.write);
                kit_push_jsr_return(0x8FFD);
                // Fast runs enter through the bank $80 mirror that the fixture's $2222 write turns
                // on.
                const uint32_t at = (fast ? 0x800000u : 0u) | 0x85D1;
                ASSERT_EQ(bank00_differential(bank_00_85D1_M0X1, at), "");
                const kit_end_state e = kit_run_body(bank_00_85D1_M0X1, at);
                EXPECT_EQ(e.result, 0);
                EXPECT_EQ(dp_word(0x1A), r.write) << "the read offset caught up";
                // queue leaves $1234 in $1E. Only the exit's STZ clears it, so zero shows that the
                // exit ran.
                EXPECT_EQ(dp_word(0x1E), 0);
                // REP #$30 at entry and REP #$20 in the exit leave both widths 16-bit, and X holds
                // $1C from the exit's LDX.
                EXPECT_EQ(e.ctx.flag_m, 0);
                EXPECT_EQ(e.ctx.flag_x, 0);
                EXPECT_EQ(e.ctx.X, r.write);
                // The RTS pops the return that kit_push_jsr_return pushed, so S comes back to
                // where it was set.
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
        // D = 1 gives D a nonzero low byte, which adds a cycle to each direct-page access. The
        // dispatcher's LDA $1C, SBC $1A, LDA $1A and STX $1A make 4. A passing block's DEC $1A
        // makes 1. A closing DEC plus the exit's LDX, STX and STZ make 4. The empty road's LDA and
        // SBC plus those three exit accesses make 5.
        for (uint16_t d : {0x0000, 0x0001}) {
            SCOPED_TRACE(r.name);
            ctx->S = 0x1FF0;
            ctx->D = d;
            // Three entries from $0020 to $0038 start at slot 4: blocks 4 and 5 pass on and block
            // 6 closes.
            queue(r.read, r.write);
            kit_push_jsr_return(0x8FFD);
            const uint64_t cycles = ctx->cpu_cycles;
            const kit_end_state e = kit_run_body(bank_00_85D1_M0X1, 0x0085D1);
            EXPECT_EQ(e.result, 0);
            EXPECT_EQ(e.ctx.cpu_cycles - cycles, r.cycles + (d ? r.dp_extra : 0));
        }
    }
}

// Slot 0 holds kind 0, length $0002 at slot+1, source $7E:1000 from slot+3 and slot+5, and VRAM
// address $2000 at slot+6.
TEST_F(dma_flush, one_entry_programs_channel_0_in_order) {
    queue(0x0000, 0x0008);
    kit_push_jsr_return(0x8FFD);
    const kit_end_state e = kit_run_body(bank_00_85D1_M0X1, 0x0085D1);
    ASSERT_EQ(e.result, 0);
    std::vector<bus_trace_entry> io;
    // Only writes to $2100-$43FF, the PPU and CPU I/O registers, are kept, so slot and direct-page
    // writes drop out.
    for (const bus_trace_entry& w : bank00_ordered_writes())
        if ((w.address & 0xFFFF) >= 0x2100 && (w.address & 0xFFFF) < 0x4400) io.push_back(w);
    // Each 16-bit STX lands low byte then high byte. Kind 0 supplies $01/$18 from $FF00 and $80
    // from $FF02. The $420B write of 1 starts channel 0 only after every other register is set.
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
    // A's high byte must be zero: with an 8-bit accumulator and 16-bit index, TAY copies all
    // sixteen bits, and Y indexes the kind table at $FF00.
    ctx->A = 0x0000;
    queue(0x0040, 0x0048);
    // $1A holds the remaining count while blocks run. 64 decrements carry blocks 0 to 62 past BNE
    // and bring block 63 to zero, where BEQ leaves for the exit.
    wram[0x1A] = 64;
    wram[0x1B] = 0;
    kit_push_jsr_return(0x8FFD);
    ASSERT_EQ(bank00_differential(bank_00_8673_M1X0, 0x008673), "");
    const kit_end_state e = kit_run_body(bank_00_8673_M1X0, 0x008673);
    EXPECT_EQ(e.result, 0);
    size_t starts = 0;
    // Each block writes $420B once, so the count of those writes is the number of transfers.
    for (const bus_trace_entry& w : bank00_ordered_writes()) starts += w.address == 0x00420B;
    EXPECT_EQ(starts, 64u);
    EXPECT_EQ(dp_word(0x1A), 0x0048);
}

// Block 63: the taken BEQ into the ring exit, and the JMP back to block 0,
// whose body closes the flush.
TEST_F(dma_flush, the_template_closes_the_ring_at_block_63) {
    for (uint8_t count : {1, 2}) {
        SCOPED_TRACE(int(count));
        ctx->S = 0x1FF0;
        ctx->flag_m = 1;
        ctx->flag_x = 0;
        ctx->A = 0x007E;
        // queue sets $1C to $0008 for the exit to copy; $1A is overwritten with the count just
        // below.
        queue(0x01F8, 0x0008);
        wram[0x1A] = count;
        wram[0x1B] = 0;
        kit_push_jsr_return(0x8FFD);
        ASSERT_EQ(bank00_differential(bank_00_933F_M1X0, 0x00933F), "");
        const uint64_t cycles = ctx->cpu_cycles;
        const kit_end_state e = kit_run_body(bank_00_933F_M1X0, 0x00933F);
        EXPECT_EQ(e.result, 0);
        // 99 closing in block 63; 80 passing on, then block 0 closing: 101.
        EXPECT_EQ(e.ctx.cpu_cycles - cycles, count == 1 ? 99u : 80u + 101u);
        EXPECT_EQ(dp_word(0x1A), 0x0008);
        // The first run consumed the count and moved S, so the state is set again before the yield
        // sweep.
        ctx->S = 0x1FF0;
        ctx->flag_m = 1;
        ctx->flag_x = 0;
        wram[0x1A] = count;
        wram[0x1B] = 0;
        kit_push_jsr_return(0x8FFD);
        std::vector<uint32_t> resumes;
        ASSERT_EQ(bank00_yield_sweep(bank_00_933F_M1X0, 0x00933F, &resumes), "");
        // The ring exit's instructions sit at $9373, $9375, $9377 and $9379, so its RTS at $937B
        // is the last place a yield can resume.
        EXPECT_EQ(resumes.back(), 0x00937Bu);
    }
}

TEST_F(dma_flush, yields_anywhere_in_the_chain) {
    // Every road, empty or not, ends in the ring exit's RTS, so each row's last resume is $937B.
    // The first resume is the entry itself.
    const std::pair<flush_queue_row, uint32_t> rows[] = {
        {flush_queue_rows[0], 0x00937B},
        {flush_queue_rows[1], 0x00937B},
        {flush_queue_rows[2], 0x00937B},
        {flush_queue_rows[3], 0x00937B}};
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

TEST_F(dma_flush, rows_hold_the_flush_and_every_block) {
    static const sa1_test_image image = flush_image();
    ASSERT_EQ(kit_bind_program_table(image), 1);
    const compiled_entry* flush = compiled_entry_find(0x0085D1);
    ASSERT_NE(flush, nullptr);
    // Rows index bodies by m * 2 + x. The flush is entered M0X1, and its SEP #$20 leaves m = 1, x
    // = 0 for the jump into the ring, so each block holds only an M1X0 body in slot 2.
    EXPECT_EQ(flush->bodies[1], bank_00_85D1_M0X1);
    for (uint32_t k = 0; k < 64; k++) {
        const compiled_entry* row = compiled_entry_find(dma_ring_entry(k));
        ASSERT_NE(row, nullptr) << k;
        EXPECT_NE(row->bodies[2], nullptr) << k;
        EXPECT_EQ(row->bodies[0], nullptr) << k;
        EXPECT_EQ(row->bodies[1], nullptr) << k;
        EXPECT_EQ(row->bodies[3], nullptr) << k;
        EXPECT_EQ(row->bodies[2], dma_ring_member(k)) << k;
    }
    compiled_entry_unbind();
}

}  // namespace
