// $00:97E6, the VRAM transfer request, against the interpreter on its
// listing with the yield sweep: the immediate transfer on channel 1 and
// the queue path (totals, decimal sums, the offset wrap), and both waits,
// which a forced deadline ends in a yield that the interpreter resumes once
// the flush has changed the word the wait reads.
#include <gtest/gtest.h>

#include <cstring>

#include "ppu/ppu.h"
#include "src/gen/bank00_8b00/bodies.h"
#include "tests/gen/bank00_8b00/range_kit.h"

namespace {

class vram_request : public range_fixture {
protected:
    // The record at dp $94 of D; queue words in bank `db`.
    void enter(uint16_t d, uint8_t db, const uint8_t (&record)[8], uint16_t mode, uint16_t read, uint16_t write,
               uint16_t total) {
        // The record goes to dp $94 onward of D, with the offset wrapping in bank $00.
        for (int i = 0; i < 8; i++) wram[uint16_t(d + 0x94 + i)] = record[i];
        // Bank $7E is work RAM from index 0 and $7F from $10000. Bank $00 goes through the bus
        // instead.
        const uint32_t base = db == 0x7E ? 0 : 0x10000;
        auto put = [&](uint16_t at, uint16_t v) {
            if (db == 0x00) {
                set_word(at, v);
            } else {
                kit_set_wram_word(base + at, v);
            }
        };
        put(0x604B, mode);
        put(0x601A, read);
        put(0x601C, write);
        put(0x601E, total);
        // A points at the record's dp offset. X and Y hold markers: X comes back as $0094 and Y
        // unchanged.
        kit_enter_m0x0(0x0094, 0x5555, 0x6666, d, db);
    }
    uint16_t queue_word(uint8_t db, uint16_t at) { return db == 0x00 ? word(at) : kit_wram_word(at); }
};

// Kind 0, count 2, source $7E:1000, VRAM word $3000.
const uint8_t plain_record[8] = {0x00, 0x02, 0x00, 0x00, 0x10, 0x7E, 0x00, 0x30};

TEST_F(vram_request, the_immediate_transfer_programs_channel_1_in_order) {
    const uint8_t kinds[] = {0x00, 0x04, 0xFE, 0xFF};
    for (uint8_t kind : kinds) {
        for (uint16_t d : {0x0000, 0x0101}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " D " << d);
            SetUp();
            uint8_t record[8];
            std::memcpy(record, plain_record, 8);
            record[0] = kind;
            enter(d, 0x00, record, 0x8000, 0x0000, 0x0000, 0x0000);
            ASSERT_EQ(kit_long_differential(bank_00_97E6_M0X0, 0x0097E6), "");
            // VRAM is cleared after the differential run, so the check below sees only the
            // compiled body's transfer.
            std::memset(snes_sys->ppu->vram, 0, ppu_vram_words * 2);
            const uint64_t cycles = ctx->cpu_cycles;
            const kit_end_state e = kit_run_body_long(bank_00_97E6_M0X0, 0x0097E6);
            ASSERT_EQ(e.result, 0);
            // 112 cycles, plus 5 when D's low byte is non-zero.
            EXPECT_EQ(e.ctx.cpu_cycles - cycles, 112u + (d & 0xFF ? 5 : 0));
            // For VRAM word $3000 and count 2, A returns as $3002.
            EXPECT_EQ(e.ctx.A, 0x3002);
            EXPECT_EQ(e.ctx.X, 0x0094);
            EXPECT_EQ(e.ctx.Y, 0x6666);
            EXPECT_EQ(e.ctx.S, 0x1FF0);
            EXPECT_EQ(e.ctx.flag_m, 0);
            // Channel 1 mode and B-bus address, count low/high, source low/high, VRAM address
            // low/high, VMAIN, source bank, then the start.
            const std::vector<uint32_t> order = {0x004310, 0x004311, 0x004315, 0x004316, 0x004312, 0x004313,
                                                 0x002116, 0x002117, 0x002115, 0x004314, 0x00420B};
            std::vector<uint32_t> io;
            for (const bus_trace_entry& w : io_writes()) io.push_back(w.address);
            EXPECT_EQ(io, order);
            EXPECT_EQ(io_writes().back().value, 0x02);
            // Only kind 0, a word transfer by the kind table, is checked for the word from
            // $7E:1000 arriving at VRAM $3000.
            if (kind == 0x00) {
                EXPECT_EQ(snes_sys->ppu->vram[0x3000], uint16_t(wram[0x1000] | wram[0x1001] << 8));
            }
        }
    }
}

struct request_queue_row {
    const char* name;
    uint16_t write, total, count;
    bool decimal;
};

// Worked values: write offset ($01F8 + 8) & $1FF = 0; total $FFF0 + $20 = $10010, which keeps
// $0010 and then adds $60 and the carry for $0071.
const request_queue_row request_queue_rows[] = {
    {"below $1400", 0x0010, 0x0100, 0x0002, false},
    {"write offset $01F8 wraps to 0", 0x01F8, 0x0000, 0x0040, false},
    {"decimal sums", 0x0098, 0x0199, 0x0009, true},
    {"a total past $FFFF wraps below $1400", 0x0020, 0xFFF0, 0x0020, false},
};

TEST_F(vram_request, the_queue_path_matches_the_interpreter) {
    for (const request_queue_row& r : request_queue_rows) {
        for (uint16_t d : {0x0000, 0x0101}) {
            SCOPED_TRACE(testing::Message() << r.name << " D " << d);
            SetUp();
            uint8_t record[8];
            std::memcpy(record, plain_record, 8);
            record[1] = uint8_t(r.count);
            record[2] = uint8_t(r.count >> 8);
            enter(d, 0x7E, record, 0x0000, 0x0100, r.write, r.total);
            // Decimal mode is packed into P before entry, so both sums run as BCD and P must come
            // back with D still set.
            main_cpu_context.flag_d = r.decimal;
            cpu_pack_p(&main_cpu_context);
            ASSERT_EQ(kit_long_differential(bank_00_97E6_M0X0, 0x0097E6), "");
            const uint64_t cycles = ctx->cpu_cycles;
            const kit_end_state e = kit_run_body_long(bank_00_97E6_M0X0, 0x0097E6);
            ASSERT_EQ(e.result, 0);
            // In decimal, $0098 + 8 gives $0106 rather than $00A0.
            const uint16_t next = r.decimal ? 0x0106 : uint16_t((r.write + 8) & 0x1FF);
            EXPECT_EQ(kit_wram_word(0x601C), next);
            EXPECT_EQ(e.ctx.A, next);
            EXPECT_EQ(e.ctx.flag_d, r.decimal) << "P restored";
            // The slot sits at $6100 plus the write offset as it was on entry.
            for (int i = 0; i < 8; i++) EXPECT_EQ(wram[0x6100 + r.write + i], record[i]) << i;
            if (!r.decimal) {
                EXPECT_EQ(e.ctx.cpu_cycles - cycles, 133u + (d & 0xFF ? 5 : 0));
                const uint32_t sum = uint32_t(r.total) + r.count;
                // The carry from total + count feeds the add of $60, hence the extra 1 past $FFFF.
                EXPECT_EQ(kit_wram_word(0x601E), uint16_t(sum + 0x60 + (sum > 0xFFFF)));
            } else {
                EXPECT_EQ(kit_wram_word(0x601E), 0x0268) << "$0199 + $0009 + $0060 in decimal";
            }
        }
    }
}

// A body forced to yield inside a wait; the flush then changes the word
// and the interpreter finishes from the resume address.
struct wait_row {
    const char* name;
    uint16_t read, write, total;
    // The value passed to interp_force_yield_at_test; resume is the yield address it should
    // produce.
    uint32_t test;
    uint32_t resume;
};

TEST_F(vram_request, both_waits_yield_and_resume_in_the_interpreter) {
    // Totals $13B0 and $2000 plus count and $60 both reach $1400 or more, so the body waits; for
    // the full rows write + 8 equals the read offset $18.
    const wait_row rows[] = {
        {"total wait at its load", 0x0100, 0x0010, 0x13B0, 41, 0x0097FF},
        {"total wait at its branch", 0x0100, 0x0010, 0x2000, 40, 0x009802},
        {"queue-full wait at its compare", 0x0018, 0x0010, 0x0000, 61, 0x009829},
        {"queue-full wait at its branch", 0x0018, 0x0010, 0x0000, 60, 0x00982C},
    };
    for (const wait_row& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        enter(0x0000, 0x7E, plain_record, 0x0000, r.read, r.write, r.total);
        // The interpreter resumes with the stack pointer the body had on entry.
        const uint16_t entry_s = uint16_t(ctx->S);
        kit_refresh_neutralise();
        ctx->PB = 0x00;
        ctx->host_return_valid = 3;
        interp_sched_depth = 1;
        bounce_owner_depth = 1;
        interp_force_yield_at_test(r.test);
        const int32_t result = bank_00_97E6_M0X0(ctx);
        interp_force_yield_clear();
        // $40000000 is the yield result; nothing may stay on the compiled call stack.
        EXPECT_EQ(result, 0x40000000);
        EXPECT_EQ(yield_resume_pc, r.resume);
        EXPECT_EQ(recomp_stack.depth, 0);
        const bool full = r.total == 0;
        if (full) {
            // Slot $6110 is $6100 plus write offset $10; its first and last bytes show the record
            // was stored.
            EXPECT_EQ(wram[0x6110], 0x00) << "the slot is written before the wait";
            EXPECT_EQ(wram[0x6117], 0x30);
            EXPECT_EQ(kit_wram_word(0x601C), 0x0010) << "the offset moves only after it";
            kit_set_wram_word(0x601A, 0x0020);  // the flush took a slot
        } else {
            // Before the total wait, the total already holds total + 2 + $60.
            EXPECT_EQ(kit_wram_word(0x601E), uint16_t(r.total + 0x0002 + 0x60));
            kit_set_wram_word(0x601E, 0x0000);  // the flush emptied the queue
        }
        const uint32_t resume = yield_resume_pc;
        interp_bridge_reset_activation();
        // The interpreter finishes the body from the yield address, reading the queue word the
        // flush changed.
        const int32_t finished = interp_bridge_enter(ctx, resume, entry_s, nullptr, nullptr, interp_mode_nested, 0);
        EXPECT_EQ(finished, interp_result_done);
        EXPECT_EQ(ctx->S, 0x1FF0);
        EXPECT_EQ(kit_wram_word(0x601C), 0x0018);
        // After a total wait the total starts again at the count, 2; the full rows go 0 + 2 + $60
        // = $0062.
        EXPECT_EQ(kit_wram_word(0x601E), full ? 0x0062 : 0x0002) << "a full total starts again at the count";
        EXPECT_EQ(ctx->Y, 0x6666);
    }
}

}  // namespace
