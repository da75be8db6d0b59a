// DSP-1 programs assembled here into synthetic firmware: port handshake, ALU
// flags, jumps, the multiplier, clock conversion, reset re-basing and the chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "coprocessors/dsp1/dsp1.h"
#include "coprocessors/dsp1/dsp1_internal.h"
#include "persist/stream/state_stream.h"
#include "runtime/cart/cart.h"
#include "tests/coprocessors/dsp1_instruction_words.h"

namespace {

// The fields are packed from bit 0 upward: dst, src at 4, rp_dec at 8, dp_high at 9, dp_low at 13,
// acc at 15, fn at 16 and p at 20. For example op(1, fn_add, 0, src_dr, 0) = 0x150090, the add
// used by the handshake program.
uint32_t op(uint32_t p, uint32_t fn, uint32_t acc, uint32_t src, uint32_t dst, uint32_t dp_low = 0,
            uint32_t dp_high = 0, uint32_t rp_dec = 0) {
    return p << 20 | fn << 16 | acc << 15 | dp_low << 13 | dp_high << 9 | rp_dec << 8 | src << 4 | dst;
}
// A return is a plain move with bit 22 set, which marks the instruction type.
uint32_t rt(uint32_t src, uint32_t dst) { return 1u << 22 | op(0, 0, 0, src, dst); }

// Source and destination codes used below.
enum { src_a = 1, src_tr = 3, src_dr_request = 8, src_dr = 9, src_sr = 10, src_ram = 15 };
// Destination codes share the 4-bit dst field. The same value 15 addresses RAM at the data pointer
// for both src and dst.
enum { dst_a = 1, dst_b = 2, dst_tr = 3, dst_dp = 4, dst_dr = 6, dst_sr = 7, dst_so = 8, dst_k = 10, dst_l = 13, dst_ram = 15 };
enum { fn_sub = 4, fn_add = 5, fn_shl = 12, fn_shr = 11 };
constexpr uint32_t jump_always = 0x100, jump_call = 0x140, jump_rqm_set = 0x0BE;

// An image holding the program in either byte order; the loader tells the
// orders apart by the first word, so programs that care begin with 0x97C000
// (a jump on RQM set, which falls through at reset).
constexpr uint32_t first_word = 0x97C000;
// The image is zero-filled past the program. The decoder is expected to return 1 for a reversed
// image and 0 for a little-endian one, which tells the byte order it chose.
dsp1* chip_with_program(const std::vector<uint32_t>& program, bool reversed = false) {
    std::vector<uint8_t> image(dsp1_firmware_size, 0);
    // The bytes are laid out as in firmware_image: the middle byte stays at offset 1, and the low
    // and high bytes swap when reversed.
    for (size_t i = 0; i < program.size(); ++i) {
        image[3 * i + (reversed ? 2 : 0)] = uint8_t(program[i]);
        image[3 * i + 1] = uint8_t(program[i] >> 8);
        image[3 * i + (reversed ? 0 : 2)] = uint8_t(program[i] >> 16);
    }
    dsp1* chip = dsp1_create();
    EXPECT_EQ(dsp1_decode_firmware(chip, image.data()), reversed ? 1 : 0);
    return chip;
}

struct DspRunner {
    dsp1* chip;
    uint64_t clock = 0;
    // dsp1_run takes an absolute master clock, so each call raises it by 3000. At 7600000 /
    // 21477272 that is about 1061 chip cycles.
    void run() { dsp1_run(chip, clock += 3000); }  // about a thousand DSP cycles
};

TEST(Dsp1Ports, TwoWordsInOneSumOutFollowingTheHandshake) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed image" : "little-endian image");
        // Waits for two 16-bit parameters, returns their sum, loops.
        dsp1* chip = chip_with_program(
            {
                first_word, op(0, 0, 0, src_dr_request, 0), jp(jump_rqm_set, 2), op(0, 0, 0, src_dr, dst_a),
                op(0, 0, 0, src_dr_request, 0), jp(jump_rqm_set, 5), op(1, fn_add, 0, src_dr, 0),
                op(0, 0, 0, src_a, dst_dr), jp(jump_rqm_set, 8), jp(jump_always, 1),
            },
            reversed);
        DspRunner runner{chip};
        EXPECT_EQ(dsp1_read(chip, 1), 0x00);  // nothing requested before it runs
        runner.run();
        // 0x80 is RQM: after a run the program sits in its jump-on-RQM loop waiting for the first
        // parameter.
        EXPECT_EQ(dsp1_read(chip, 1), 0x80);
        // 16-bit parameters arrive low byte first. The first write sets DRS (0x10) and keeps RQM,
        // and the second write clears both.
        dsp1_write(chip, 0, 0x34);
        EXPECT_EQ(dsp1_read(chip, 1), 0x90) << "the low byte leaves RQM set and shows DRS";
        dsp1_write(chip, 0, 0x12);
        EXPECT_EQ(dsp1_read(chip, 1), 0x00);
        runner.run();
        // 0xCC then 0x0A makes the second parameter 0x0ACC.
        dsp1_write(chip, 0, 0xCC);
        dsp1_write(chip, 0, 0x0A);
        runner.run();
        EXPECT_EQ(dsp1_read(chip, 1), 0x80);
        // The sum 0x1D00 is read low byte first, so 0x00 comes out now and 0x1D on the next read.
        EXPECT_EQ(dsp1_read(chip, 0), 0x00);
        EXPECT_EQ(dsp1_read(chip, 1) & 0x80, 0x80) << "only the second byte clears RQM";
        EXPECT_EQ(dsp1_read(chip, 0), 0x1D);  // 0x1234 + 0x0ACC
        EXPECT_EQ(dsp1_read(chip, 1), 0x00);
        runner.run();
        EXPECT_EQ(dsp1_read(chip, 1), 0x80) << "back to waiting for the next parameter";
        dsp1_free(chip);
    }
}

TEST(Dsp1Ports, StatusWritesAreIgnoredAndEightBitReadsClearRequest) {
    dsp1* chip = chip_with_program({jp(jump_always, 0)});
    // A write to port 1 (status) must leave every status bit clear.
    dsp1_write(chip, 1, 0xFF);
    EXPECT_EQ(dsp1_read(chip, 1), 0x00);
    // DRC set selects 8-bit transfers. Status 0x84 is RQM 0x80 plus the DRC bit 0x04.
    chip->drc = 1;
    chip->rqm = 1;
    chip->dr = 0x5A5A;
    EXPECT_EQ(dsp1_read(chip, 1), 0x84);
    // In 8-bit mode one data read returns the low byte and clears RQM by itself.
    EXPECT_EQ(dsp1_read(chip, 0), 0x5A);
    EXPECT_EQ(chip->rqm, 0);
    // Null chips are accepted: free does nothing and read returns 0.
    dsp1_free(nullptr);
    EXPECT_EQ(dsp1_read(nullptr, 0), 0);
    dsp1_free(chip);
}

struct Dsp1AluCase {
    uint16_t a, operand;
    uint32_t fn;
    uint16_t result;
    dsp1_alu_flags flags;  // ov0, ov1, z, c, s0, s1
};

TEST(Dsp1Alu, FlagSequenceFromAFreshAccumulator) {
    // Each row runs on the accumulator and flags the previous row left.
    const Dsp1AluCase cases[] = {
        {0x7FFF, 0x0001, fn_add, 0x8000, {1, 1, 0, 0, 1, 1}},  // overflow sets OV1 and S1
        {0x8001, 0x7FFF, fn_add, 0x0000, {0, 1, 1, 1, 0, 1}},  // no overflow: OV1, S1 held
        {0x7FFF, 0x0001, fn_add, 0x8000, {1, 1, 0, 0, 1, 1}},  // OV1 set, S0 == S1: stays 1
        {0x8000, 0x8000, fn_add, 0x0000, {1, 0, 1, 1, 0, 1}},  // OV1 set, S0 != S1: cleared
        {0x0000, 0x0001, fn_sub, 0xFFFF, {0, 0, 0, 1, 1, 1}},  // borrow, S1 follows S0 again
        {0x8000, 0x0001, fn_sub, 0x7FFF, {1, 1, 0, 0, 0, 0}},
    };
    // One chip runs every row, so the flags and accumulator from each row are the starting state
    // for the next, as the table expects.
    dsp1* chip = dsp1_create();
    for (const Dsp1AluCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << (c.fn == fn_add ? " + " : " - ") << c.operand);
        // A and TR are set with load-immediate words. Then the ALU op with p = 1 combines TR into
        // A, the same form the handshake program uses with DR.
        dsp1_execute(chip, ld(c.a, dst_a));
        dsp1_execute(chip, ld(c.operand, dst_tr));
        dsp1_execute(chip, op(1, c.fn, 0, src_tr, 0));
        EXPECT_EQ(chip->a, c.result);
        // flags[0] belongs to A and flags[1] to B. Only A's flags are checked here.
        const dsp1_alu_flags& f = chip->flags[0];
        EXPECT_EQ(f.ov0, c.flags.ov0);
        EXPECT_EQ(f.ov1, c.flags.ov1);
        EXPECT_EQ(f.z, c.flags.z);
        EXPECT_EQ(f.c, c.flags.c);
        EXPECT_EQ(f.s0, c.flags.s0);
        EXPECT_EQ(f.s1, c.flags.s1);
    }
    dsp1_free(chip);
}

TEST(Dsp1Alu, ShiftsUseTheOtherAccumulatorsCarry) {
    dsp1* chip = dsp1_create();
    chip->b = 0x8001;
    chip->flags[0].c = 1;  // carry of A feeds B's shift
    // acc = 1 selects B. 0x8001 shifted left is 0x0002, A's carry of 1 fills bit 0 to give 0x0003,
    // and the bit shifted out sets B's carry.
    dsp1_execute(chip, op(0, fn_shl, 1, 0, 0));
    EXPECT_EQ(chip->b, 0x0003);
    EXPECT_EQ(chip->flags[1].c, 1);
    chip->a = 0x8003;
    // The right shift keeps the sign bit. 0x8003 becomes 0xC001, the bit shifted out sets the
    // carry, and S0 shows the negative result.
    dsp1_execute(chip, op(0, fn_shr, 0, 0, 0));
    EXPECT_EQ(chip->a, 0xC001);
    EXPECT_EQ(chip->flags[0].c, 1);
    EXPECT_EQ(chip->flags[0].s0, 1);
    dsp1_free(chip);
}

TEST(Dsp1Moves, StatusThroughTheBusHidesDrsInEightBitMode) {
    dsp1* chip = dsp1_create();
    chip->drs = 1;
    // Reading SR onto the bus: bit 12 (0x1000) shows DRS in 16-bit mode.
    dsp1_execute(chip, op(0, 0, 0, src_sr, dst_a));
    EXPECT_EQ(chip->a & 0x1000, 0x1000);
    chip->drc = 1;
    // With DRC set, bit 12 reads as 0 although DRS is still 1, and bit 10 (0x0400) shows DRC.
    dsp1_execute(chip, op(0, 0, 0, src_sr, dst_a));
    EXPECT_EQ(chip->a & 0x1000, 0);
    EXPECT_EQ(chip->a & 0x0400, 0x0400);
    // SR writes cannot touch RQM or DRS.
    dsp1_execute(chip, ld(0xFFFF, dst_sr));
    EXPECT_EQ(chip->rqm, 0);
    EXPECT_EQ(chip->drs, 1);
    EXPECT_EQ(chip->usf1, 1);
    EXPECT_EQ(chip->p0, 1);
    dsp1_free(chip);
}

TEST(Dsp1Moves, DataPointerModifiersAndMultiplier) {
    dsp1* chip = dsp1_create();
    dsp1_execute(chip, ld(0x2F, dst_dp));
    // dp_low = 1 steps the low nibble only. 0x2F becomes 0x20, with no carry into the high bits.
    dsp1_execute(chip, op(0, 0, 0, 0, 0, 1));  // low nibble wraps within itself
    EXPECT_EQ(chip->dp, 0x20);
    // dp_low = 2 steps the low nibble down, so 0x20 becomes 0x2F. Then dp_high = 3 XORs the high
    // bits with 0x30.
    dsp1_execute(chip, op(0, 0, 0, 0, 0, 2, 0x3));
    EXPECT_EQ(chip->dp, 0x1F);  // 0x2F ^ 0x30
    // A RAM destination writes data_ram at the current data pointer, here 0x1F.
    dsp1_execute(chip, ld(0x1234, dst_ram));
    EXPECT_EQ(chip->data_ram[0x1F], 0x1234);
    // Writing K and L runs the multiplier. 0x4000 * 0x4000 = 0x10000000, shifted left once gives
    // 0x20000000, so M (high half) is 0x2000 and N (low half) is 0.
    dsp1_execute(chip, ld(0x4000, dst_k));
    dsp1_execute(chip, ld(0x4000, dst_l));
    EXPECT_EQ(chip->m, 0x2000);
    EXPECT_EQ(chip->n, 0x0000);
    // Signed: -2 * 3 = -6 = 0xFFFFFFFA, shifted left once gives 0xFFFFFFF4, so M = 0xFFFF and N =
    // 0xFFF4.
    dsp1_execute(chip, ld(0xFFFE, dst_k));
    dsp1_execute(chip, ld(0x0003, dst_l));
    EXPECT_EQ(chip->m, 0xFFFF);
    EXPECT_EQ(chip->n, 0xFFF4);
    dsp1_free(chip);
}

TEST(Dsp1Jumps, AcknowledgeConditionsCallsAndReturns) {
    dsp1* chip = dsp1_create();
    // dsp1_execute does not advance pc, so a jump not taken leaves it at the 5 set here.
    chip->pc = 5;
    dsp1_execute(chip, jp(0x0B6, 0x100));
    EXPECT_EQ(chip->pc, 5) << "serial acknowledge never set";
    dsp1_execute(chip, jp(0x0B4, 0x100));
    EXPECT_EQ(chip->pc, 0x100);
    dsp1_execute(chip, jp(0x0C0, 0x200));
    EXPECT_EQ(chip->pc, 0x100) << "unknown code does nothing";
    // A call pushes the current pc 0x100 and moves sp to 1. The return pops it back to 0x100 and
    // sp 0.
    dsp1_execute(chip, jp(jump_call, 0x300));
    EXPECT_EQ(chip->pc, 0x300);
    EXPECT_EQ(chip->sp, 1);
    dsp1_execute(chip, rt(0, 0));
    EXPECT_EQ(chip->pc, 0x100);
    EXPECT_EQ(chip->sp, 0);
    // SO holds 0x0FFF, but pc keeps only 11 bits, so the jump lands on 0x7FF.
    dsp1_execute(chip, ld(0x0FFF, dst_so));
    dsp1_execute(chip, jp(0x000, 0x12));
    EXPECT_EQ(chip->pc, 0x7FF) << "code 0 jumps to SO";
    dsp1_free(chip);
}

TEST(Dsp1Run, ConvertsMasterCyclesWithACarriedRemainder) {
    dsp1* chip = chip_with_program({jp(jump_always, 0)});
    uint64_t clock = 0;
    // Each call of 1337 master cycles is worth about 473.1 chip cycles. Dropping the fraction
    // every call would total 473000, about 114 short of the single conversion the test expects, so
    // the remainder must be carried between calls.
    for (int i = 0; i < 1000; ++i) dsp1_run(chip, clock += 1337);
    EXPECT_EQ(chip->executed_cycles, 1337000ull * 7600000 / 21477272);
    uint64_t before = chip->executed_cycles;
    // Repeating the same clock gives zero elapsed time. A clock that goes back must run nothing,
    // but last_clock still follows the value passed.
    dsp1_run(chip, clock);
    dsp1_run(chip, clock - 500);
    EXPECT_EQ(chip->executed_cycles, before) << "no time, or time going back, runs nothing";
    EXPECT_EQ(chip->last_clock, clock - 500);
    dsp1_free(chip);
}

TEST(Dsp1Run, WithoutFirmwareReportsOnceAndOwesNothing) {
    dsp1* chip = dsp1_create();
    testing::internal::CaptureStderr();
    dsp1_run(chip, 100000);
    dsp1_run(chip, 200000);
    std::string out = testing::internal::GetCapturedStderr();
    // The message must start the output and not appear again, so a chip with no firmware reports
    // only on its first run.
    EXPECT_EQ(out.find("[dsp1] firmware missing"), 0u);
    EXPECT_EQ(out.find("firmware missing", 10), std::string::npos);
    // No cycles are banked while the firmware is missing, so nothing is owed once it appears.
    EXPECT_EQ(chip->cycle_budget, 0);
    dsp1_free(chip);
}

TEST(Dsp1Run, ConsoleResetBringsTheClockToTheMasterClock) {
    uint8_t rom[0x8000] = {};
    // The master clock is owned by the test, and the cart reads it through the pointer. Load
    // output is captured only to keep it out of the test log.
    snes_cart* cart = cart_create(nullptr);
    uint64_t master = 5000000000ull;
    cart_set_clock(cart, &master);
    testing::internal::CaptureStderr();
    ASSERT_EQ(cart_load(cart, cart_type_dsp1, rom, sizeof rom, 0), 1);
    testing::internal::GetCapturedStderr();
    std::vector<uint8_t> image(dsp1_firmware_size, 0);
    // The bytes are laid out little-endian: byte 2 = 0xA0 and byte 1 = 0x00 give 0xA00000, which
    // is jp(jump_always, 0) = 2 << 22 | 0x100 << 13.
    image[2] = 0x80 | (jump_always >> 3);  // word 0: JP always to 0
    image[1] = uint8_t(jump_always << 5);
    dsp1_decode_firmware(cart->dsp1, image.data());
    // Reset re-bases last_clock on the current master clock. Without that, the first catch-up
    // would convert all 5e9 cycles since power-on.
    cart_reset(cart);
    EXPECT_EQ(cart->dsp1->last_clock, master);
    // 21477272 master cycles is one second, which converts to exactly 7600000 chip cycles.
    master += 21477272;
    cart_catch_up(cart, master);
    EXPECT_EQ(cart->dsp1->executed_cycles, 7600000u) << "one second of chip time, not the whole run since power-on";
    cart_free(cart);
}

TEST(Dsp1Chunk, LayoutAndRoundTrip) {
    dsp1* chip = dsp1_create();
    chip->data_ram[0] = 0xBEEF;
    chip->stack[15] = 0x0123;
    chip->pc = 0x7AB;
    chip->sp = 9;
    chip->a = 0x4455;
    chip->dr = 0x6677;
    chip->rqm = 1;
    chip->flags[1].s1 = 1;
    chip->cycle_budget = 42;
    chip->clock_remainder = 1234567;
    // The buffer is 4 bytes larger than the chunk and filled with 0xEE. The position check then
    // shows the serializer wrote exactly dsp1_chunk_size bytes, no more.
    std::vector<uint8_t> bytes(dsp1_chunk_size + 4, 0xEE);
    state_buffer_stream out = state_buffer_stream_make(bytes.data(), bytes.size(), 0, true);
    dsp1_serialize(chip, &out.ops);
    ASSERT_EQ(out.error, 0);
    ASSERT_EQ(out.position, dsp1_chunk_size);
    // Fields are stored little-endian at fixed offsets. For example, the low byte of stack[15] is
    // at 542, pc at 544–545 and the remainder at 608–611.
    EXPECT_EQ(bytes[0], 0xEF);
    EXPECT_EQ(bytes[542], 0x23);
    EXPECT_EQ(bytes[544] | bytes[545] << 8, 0x7AB);
    EXPECT_EQ(bytes[550], 9);
    EXPECT_EQ(bytes[564] | bytes[565] << 8, 0x4455);
    EXPECT_EQ(bytes[572] | bytes[573] << 8, 0x6677);
    EXPECT_EQ(bytes[584], 1);
    EXPECT_EQ(bytes[599], 1);
    EXPECT_EQ(bytes[600], 42);
    uint32_t remainder;
    std::memcpy(&remainder, &bytes[608], 4);
    EXPECT_EQ(remainder, 1234567u);
    EXPECT_EQ(bytes[715], 0);

    dsp1* copy = dsp1_create();
    // The same function reads when the stream is made for input, here limited to exactly the chunk
    // size.
    state_buffer_stream in = state_buffer_stream_make(bytes.data(), dsp1_chunk_size, 0, false);
    dsp1_serialize(copy, &in.ops);
    EXPECT_EQ(in.error, 0);
    EXPECT_EQ(std::memcmp(copy->data_ram, chip->data_ram, 600), 0);
    EXPECT_EQ(copy->cycle_budget, 42);
    EXPECT_EQ(copy->clock_remainder, 1234567u);
    dsp1_free(copy);
    dsp1_free(chip);
}

TEST(Dsp1Chunk, DamagedRegistersAreBroughtIntoRange) {
    // An all-0xFF chunk stands for a damaged save. After reading, every register must be within
    // its range: pc 11 bits, dp 8 bits, sp at most 15, and the remainder below the master rate.
    std::vector<uint8_t> bytes(dsp1_chunk_size, 0xFF);
    dsp1* chip = dsp1_create();
    state_buffer_stream in = state_buffer_stream_make(bytes.data(), bytes.size(), 0, false);
    dsp1_serialize(chip, &in.ops);
    EXPECT_LE(chip->pc, 0x7FF);
    EXPECT_LE(chip->dp, 0xFF);
    EXPECT_LE(chip->sp, 15);
    EXPECT_LT(chip->clock_remainder, 21477272u);
    dsp1_free(chip);
}

}  // namespace
