// The stream decompressor ($00:AA63) and its front end ($00:AA55) against
// the interpreter with the yield sweep: every chunk kind, long and short
// headers, overlapping and backward copies, the decimal source sum, output
// wrapping in the bank, a stream crossing into the next bank, and the cost
// F + L x n of each command.
#include <gtest/gtest.h>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/bank00_a400/decompressor_listing.h"
#include "tests/gen/bank00_a400/long_entry_kit.h"

namespace {

// The stream is in bank $C2; enter passes its low word in A and its bank in X's low byte.
constexpr uint32_t stream_at = 0xC21000;

class Decompressor : public ::testing::Test {
  protected:
    sa1_test_image image;
    // Each byte is placed at its own address, so a stream can run across a bank boundary. WRAM is
    // refilled on every load, so each case starts from the same contents.
    void load(const std::vector<uint8_t>& stream, uint32_t at = stream_at) {
        image.place(0x00AA55, decompressor_listing());
        for (uint32_t i = 0; i < stream.size(); i++) {
            const uint32_t a = at + i;  // a stream may run on into the next bank
            image.place(a, {stream[i]});
        }
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        kit_fill_wram(63);
    }
    // Registers as the transfer-list walker leaves them: DB $7F, Y the start.
    void enter(uint32_t at, uint16_t start, uint16_t d = 0x0000, bool decimal = false) {
        kit_enter_m0x0(uint16_t(at), uint16_t(0x5500 | at >> 16), start, d, 0x7F);
        main_cpu_context.flag_d = decimal;
        cpu_pack_p(&main_cpu_context);
    }
    // Output goes to bank $7F, the second 64 KiB of wram. The uint16_t sum wraps at the bank end
    // as the routine does, so start $FFFE reads indices $1FFFE, $1FFFF and then $10000.
    static std::vector<uint8_t> output(uint16_t start, size_t n) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < n; i++) out.push_back(wram[0x10000 + uint16_t(start + i)]);
        return out;
    }
};

struct stream_case {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> expected;
};

TEST_F(Decompressor, EveryStreamExampleMatchesTheInterpreter) {
    // A short header holds the kind in its top three bits and count minus one in the low five ($21
    // is a byte fill of two). A long header ($E0 up) holds the kind in bits 2-4 and ten count bits
    // over two bytes ($E4 $04 is a byte fill of five). $FF ends the stream.
    const stream_case cases[] = {
        {"end marker alone", {0xFF}, {}},
        {"literal", {0x02, 0x41, 0x42, 0x43, 0xFF}, {0x41, 0x42, 0x43}},
        {"byte fill", {0x21, 0xAB, 0xFF}, {0xAB, 0xAB}},
        {"word fill", {0x41, 0x34, 0x12, 0xFF}, {0x34, 0x12, 0x34, 0x12}},
        {"incrementing fill wraps", {0x62, 0xFE, 0xFF}, {0xFE, 0xFF, 0x00}},
        {"copy reads its own output", {0x01, 0x01, 0x02, 0x83, 0x00, 0x00, 0xFF}, {1, 2, 1, 2, 1, 2}},
        {"reversed copy", {0x01, 0x0F, 0xB1, 0xA1, 0x00, 0x00, 0xFF}, {0x0F, 0xB1, 0xF0, 0x8D}},
        {"reversed $01", {0x00, 0x01, 0xA0, 0x00, 0x00, 0xFF}, {0x01, 0x80}},
        {"backward copy", {0x02, 0x0A, 0x0B, 0x0C, 0xC2, 0x00, 0x02, 0xFF}, {0x0A, 0x0B, 0x0C, 0x0C, 0x0B, 0x0A}},
        {"long header $FC copies like $80", {0x00, 0x55, 0xFC, 0x00, 0x00, 0x00, 0xFF}, {0x55, 0x55}},
        {"long byte fill", {0xE4, 0x04, 0x77, 0xFF}, {0x77, 0x77, 0x77, 0x77, 0x77}},
        {"long word fill", {0xE8, 0x01, 0x01, 0x02, 0xFF}, {1, 2, 1, 2}},
    };
    for (const stream_case& c : cases) {
        // $0201 has a nonzero D low byte, which may change cycle counts but must not change the
        // output.
        for (uint16_t d : {0x0000, 0x0201}) {
            SCOPED_TRACE(testing::Message() << c.name << " D=" << d);
            load(c.stream);
            enter(stream_at, 0x0100, d);
            EXPECT_EQ(kit_long_differential(bank_00_AA63_M0X0, 0x00AA63), "");
            const kit_end_state e = kit_run_body_long(bank_00_AA63_M0X0, 0x00AA63);
            ASSERT_EQ(e.result, 0);
            EXPECT_EQ(output(0x0100, c.expected.size()), c.expected);
            // X ends just past the last byte written, Y on the end marker's index, and A's low
            // byte holds that $FF.
            EXPECT_EQ(e.ctx.X, 0x0100 + c.expected.size());
            EXPECT_EQ(e.ctx.Y, c.stream.size() - 1);
            EXPECT_EQ(e.ctx.A & 0xFF, 0xFF);
            // The routine returns with M clear and the stack back where it started.
            EXPECT_EQ(e.ctx.flag_m, 0);
            EXPECT_EQ(e.ctx.S, 0x1FF0);
        }
    }
}

TEST_F(Decompressor, LongLiteralOf256BytesAndTheLongestFill) {
    // $E0 $FF is a long literal of kind 0 with count 255 + 1 = 256.
    std::vector<uint8_t> stream = {0xE0, 0xFF};
    for (int i = 0; i < 256; i++) stream.push_back(uint8_t(i * 7));
    stream.insert(stream.end(), {0xE7, 0xFF, 0x5A, 0xFF});  // byte fill of 1,024
    load(stream);
    enter(stream_at, 0x2000);
    // The sweep is off for this run of 1,280 output bytes.
    EXPECT_EQ(kit_long_differential(bank_00_AA63_M0X0, 0x00AA63, nullptr, false), "");
    ASSERT_EQ(kit_run_body_long(bank_00_AA63_M0X0, 0x00AA63).result, 0);
    for (int i = 0; i < 256; i++) EXPECT_EQ(wram[0x12000 + i], uint8_t(i * 7));
    for (int i = 256; i < 256 + 1024; i++) ASSERT_EQ(wram[0x12000 + i], 0x5A);
    // 256 literal bytes plus 1,024 fill bytes: X = $2000 + 1280.
    EXPECT_EQ(main_cpu_context.X, 0x2000 + 1280);
}

TEST_F(Decompressor, DecimalSourceSumWrapAndBankCarry) {
    // Decimal: $0009 + $0001 reads DB:$0010.
    load({0x80, 0x00, 0x01, 0xFF});
    enter(stream_at, 0x0009, 0x0000, true);
    EXPECT_EQ(kit_long_differential(bank_00_AA63_M0X0, 0x00AA63), "");
    // The byte at $7F:0010 is read before the run so that the copied byte can be compared with it.
    const uint8_t source = wram[0x10010];
    ASSERT_EQ(kit_run_body_long(bank_00_AA63_M0X0, 0x00AA63).result, 0);
    EXPECT_EQ(wram[0x10009], source);
    EXPECT_EQ(main_cpu_context.flag_d, 1);

    // Output from $FFFE wraps to $0000 inside DB.
    load({0x03, 1, 2, 3, 4, 0xFF});
    enter(stream_at, 0xFFFE);
    EXPECT_EQ(kit_long_differential(bank_00_AA63_M0X0, 0x00AA63), "");
    ASSERT_EQ(kit_run_body_long(bank_00_AA63_M0X0, 0x00AA63).result, 0);
    EXPECT_EQ(output(0xFFFE, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    // X wrapped past $FFFF to $0002.
    EXPECT_EQ(main_cpu_context.X, 0x0002);

    // A stream at $C5:FFFE reads its third byte from $C6:0000.
    load({0x02, 0x41, 0x42, 0x43, 0xFF}, 0xC5FFFE);
    enter(0xC5FFFE, 0x0300);
    EXPECT_EQ(kit_long_differential(bank_00_AA63_M0X0, 0x00AA63), "");
    ASSERT_EQ(kit_run_body_long(bank_00_AA63_M0X0, 0x00AA63).result, 0);
    EXPECT_EQ(output(0x0300, 3), (std::vector<uint8_t>{0x41, 0x42, 0x43}));
}

// One chunk of n elements costs 46 (prologue, end marker, return) + F + L x n,
// with one more cycle per direct-page access when D's low byte is not zero.
TEST_F(Decompressor, ChunkCostsPerCommand) {
    // f_short and f_long are the fixed costs for short and long headers, and d_short, d_long the
    // extra cycles when D's low byte is nonzero; l and d_l are the same per element. operands is
    // the byte count after the header, except for literals, which take n bytes.
    struct cost {
        uint8_t command;
        uint32_t f_short, d_short, f_long, d_long, l, d_l;
        uint32_t operands;
    };
    const cost costs[] = {
        {0x00, 60, 4, 95, 7, 31, 2, 0},    {0x20, 74, 6, 109, 9, 12, 0, 1},
        {0x40, 87, 6, 122, 9, 15, 0, 2},   {0x60, 82, 6, 117, 9, 14, 0, 1},
        {0x80, 98, 8, 133, 11, 30, 1, 2},  {0xA0, 102, 8, 137, 11, 89, 10, 2},
        {0xC0, 106, 8, 141, 11, 30, 1, 2}, {0xE0, 0, 0, 140, 11, 30, 1, 2},
    };
    for (const cost& c : costs) {
        for (int longh = 0; longh < 2; longh++) {
            // Kind 7 exists only as a long header; a short $E0 | (n - 1) would itself read as a
            // long header.
            if (!longh && c.command == 0xE0) continue;
            for (uint32_t n : {1u, 5u}) {
                for (uint16_t d : {0x0000, 0x0001}) {
                    SCOPED_TRACE(testing::Message() << "command " << int(c.command) << " long " << longh << " n "
                                                    << n << " D " << d);
                    std::vector<uint8_t> stream;
                    if (longh) {
                        // Example: command $40 with a long header and n = 5 gives $E8 $04.
                        stream.push_back(uint8_t(0xE0 | (c.command >> 5) << 2 | (n - 1) >> 8));
                        stream.push_back(uint8_t(n - 1));
                    } else {
                        stream.push_back(uint8_t(c.command | (n - 1)));
                    }
                    const uint32_t operand_bytes = c.command == 0x00 ? n : c.operands;
                    // Copy commands get a zero source operand; the other commands get $11 filler
                    // bytes.
                    for (uint32_t i = 0; i < operand_bytes; i++) stream.push_back(c.command >= 0x80 ? 0 : 0x11);
                    stream.push_back(0xFF);
                    load(stream);
                    enter(stream_at, 0x0400, d);
                    const uint64_t before = main_cpu_context.cpu_cycles;
                    const kit_end_state e = kit_run_body_long(bank_00_AA63_M0X0, 0x00AA63);
                    ASSERT_EQ(e.result, 0);
                    // Example: a short literal with n = 5 and D = $0001 costs 46 + 4 + 60 + 4 +
                    // (31 + 2) x 5 = 279 cycles.
                    const uint32_t dx = d & 0xFF ? 1 : 0;
                    const uint32_t expected = 46 + 4 * dx + (longh ? c.f_long + c.d_long * dx : c.f_short + c.d_short * dx) +
                                              (c.l + c.d_l * dx) * n;
                    EXPECT_EQ(e.ctx.cpu_cycles - before, expected);
                }
            }
        }
    }
}

TEST_F(Decompressor, FrontEndSetsTheDataBankFromX) {
    load({0x21, 0x3C, 0x00, 0x99, 0xFF}, 0xC28000);
    // With X = $7EC2 and DB $12 on entry, the output lands at $7E:0500 (wram[0x0500]), and DB is
    // $12 again on return.
    kit_enter_m0x0(0x8000, 0x7EC2, 0x0500, 0x0000, 0x12);
    EXPECT_EQ(kit_long_differential(bank_00_AA55_M0X0, 0x00AA55), "");
    const kit_end_state e = kit_run_body_long(bank_00_AA55_M0X0, 0x00AA55);
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(e.ctx.DB, 0x12);
    // $21 $3C is a two-byte fill of $3C, then $00 is a one-byte literal of $99.
    EXPECT_EQ(wram[0x0500], 0x3C);
    EXPECT_EQ(wram[0x0501], 0x3C);
    EXPECT_EQ(wram[0x0502], 0x99);
}

}  // namespace
