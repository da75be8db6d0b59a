// Arithmetic and logic: results and flags worked out by hand.
#include <gtest/gtest.h>

#include "tests/apu/spc700_test_support.h"

namespace {

// Status byte bits: N V P B H I Z C.
constexpr uint8_t N = 0x80, V = 0x40, H = 0x08, Z = 0x02, C = 0x01;
constexpr uint8_t arith_flags = N | V | H | Z | C;

// One row runs a single instruction on a fresh bench. The input fields seed A, X, Y and the status
// byte, and the output fields give the values expected after one step.
struct alu_case {
    const char* name;
    std::initializer_list<uint8_t> code;
    uint8_t a, x, y;
    uint8_t psw_in;
    uint8_t a_out, x_out, y_out;
    uint8_t psw_out;  // compared on arith_flags only
};

// Each case builds its own spc_bench, so no registers or memory carry over between rows. The case
// name is streamed into every failure so the failing row can be identified.
void run_cases(std::initializer_list<alu_case> cases) {
    for (const alu_case& c : cases) {
        spc_bench b;
        b.program(c.code);
        spc700* s = b.spc();
        s->a = c.a;
        s->x = c.x;
        s->y = c.y;
        // psw_in is a packed status byte in the N V P B H I Z C layout, so a row's carry is clear
        // unless C is listed.
        spc_set_psw(s, c.psw_in);
        b.step();
        EXPECT_EQ(s->a, c.a_out) << c.name;
        EXPECT_EQ(s->x, c.x_out) << c.name;
        EXPECT_EQ(s->y, c.y_out) << c.name;
        EXPECT_EQ(spc_get_psw(s) & arith_flags, c.psw_out & arith_flags) << c.name;
    }
}

// In "ADC half carry", 0x0F + 0x01 = 0x10: the low nibble overflows past 0xF, so only H is set.
// For SBC, a set C means no borrow. "SBC borrow in" has C clear, so it computes 5 - 1 - 1 = 3 and
// sets C again because the result did not borrow.
TEST(Spc700Alu, AddAndSubtractWithCarry) {
    run_cases({
        {"ADC 1+1", {0x88, 0x01}, 0x01, 0, 0, 0, 0x02, 0, 0, 0},
        {"ADC carry in", {0x88, 0x01}, 0x01, 0, 0, C, 0x03, 0, 0, 0},
        {"ADC half carry", {0x88, 0x01}, 0x0F, 0, 0, 0, 0x10, 0, 0, H},
        {"ADC half carry from carry in", {0x88, 0x00}, 0x0F, 0, 0, C, 0x10, 0, 0, H},
        {"ADC signed overflow", {0x88, 0x01}, 0x7F, 0, 0, 0, 0x80, 0, 0, N | V | H},
        {"ADC carry out to zero", {0x88, 0x01}, 0xFF, 0, 0, 0, 0x00, 0, 0, Z | C | H},
        {"SBC no borrow", {0xA8, 0x01}, 0x05, 0, 0, C, 0x04, 0, 0, C | H},
        {"SBC borrow", {0xA8, 0x01}, 0x00, 0, 0, C, 0xFF, 0, 0, N},
        {"SBC borrow in", {0xA8, 0x01}, 0x05, 0, 0, 0, 0x03, 0, 0, C | H},
        {"SBC overflow", {0xA8, 0x01}, 0x80, 0, 0, C, 0x7F, 0, 0, V | C},
    });
}

// CMP leaves C set when the register is at least the operand. 0x40 - 0x40 gives Z and C, while
// 0x40 - 0x41 gives 0xFF, which sets N and clears the carry supplied on input. The compared
// register itself is never changed.
TEST(Spc700Alu, LogicAndCompare) {
    run_cases({
        {"OR", {0x08, 0x0F}, 0xF0, 0, 0, 0, 0xFF, 0, 0, N},
        {"AND zero", {0x28, 0x0F}, 0xF0, 0, 0, C, 0x00, 0, 0, Z | C},
        {"EOR", {0x48, 0xFF}, 0x0F, 0, 0, 0, 0xF0, 0, 0, N},
        {"CMP equal", {0x68, 0x40}, 0x40, 0, 0, 0, 0x40, 0, 0, Z | C},
        {"CMP below", {0x68, 0x41}, 0x40, 0, 0, C, 0x40, 0, 0, N},
        {"CMP X,#imm", {0xC8, 0x10}, 0, 0x20, 0, 0, 0, 0x20, 0, C},
        {"CMP Y,#imm", {0xAD, 0x30}, 0, 0, 0x20, 0, 0, 0, 0x20, N},
    });
}

// ASL of 0x81 moves bit 7 into C and leaves 0x02. ROL of 0x40 with C set gives 0x81. The CLRV row
// shows V and H cleared together while C survives.
TEST(Spc700Alu, ShiftsRotatesAndSteps) {
    run_cases({
        {"ASL A", {0x1C}, 0x81, 0, 0, 0, 0x02, 0, 0, C},
        {"ROL A", {0x3C}, 0x40, 0, 0, C, 0x81, 0, 0, N},
        {"LSR A", {0x5C}, 0x01, 0, 0, 0, 0x00, 0, 0, Z | C},
        {"ROR A", {0x7C}, 0x02, 0, 0, C, 0x81, 0, 0, N},
        {"INC A wraps", {0xBC}, 0xFF, 0, 0, 0, 0x00, 0, 0, Z},
        {"DEC X", {0x1D}, 0, 0x00, 0, 0, 0, 0xFF, 0, N},
        {"INC Y", {0xFC}, 0, 0, 0x7F, 0, 0, 0, 0x80, N},
        {"XCN", {0x9F}, 0x12, 0, 0, 0, 0x21, 0, 0, 0},
        {"NOTC", {0xED}, 0, 0, 0, 0, 0, 0, 0, C},
        {"CLRV clears H too", {0xE0}, 0, 0, 0, V | H | C, 0, 0, 0, C},
    });
}

// MUL puts Y * A into YA, with Y as the high byte. N and Z come from Y alone: 5 * 3 = 0x000F sets
// Z although A is nonzero, and 0xFF * 0xFF = 0xFE01 sets N from bit 15. DIV divides YA by X:
// 0x0064 / 7 leaves quotient 14 in A and remainder 2 in Y.
TEST(Spc700Alu, MultiplyAndDivide) {
    run_cases({
        {"MUL", {0xCF}, 0x10, 0, 0x10, 0, 0x00, 0, 0x01, 0},
        {"MUL Z from high byte", {0xCF}, 0x05, 0, 0x03, 0, 0x0F, 0, 0x00, Z},
        {"MUL N from bit 15", {0xCF}, 0xFF, 0, 0xFF, 0, 0x01, 0, 0xFE, N},
        {"DIV", {0x9E}, 0x64, 0x07, 0x00, 0, 0x0E, 0x07, 0x02, 0},
        // YA = $1234, X = $10: q = $123 (overflow), r = 4.
        {"DIV quotient above 255", {0x9E}, 0x34, 0x10, 0x12, 0, 0x23, 0x10, 0x04, V | H},
        // X = 0: A = $FF, Y = old A, V set; H: (0 & 15) <= (old Y & 15).
        {"DIV by zero", {0x9E}, 0x34, 0x00, 0x12, 0, 0xFF, 0x00, 0x34, N | V | H},
        {"DIV H clear", {0x9E}, 0x00, 0x0F, 0x01, 0, 0x11, 0x0F, 0x01, 0},
    });
}

// DAA adds 6 when the low digit is above 9 or H is set, so 0x0A becomes 0x10 and 0x12 with H
// becomes 0x18. Above 0x99 it also adds 0x60: 0x9A wraps to 0x00 with C set. For DAS, a clear C or
// H asks for the matching correction, so 0x05 - 0x60 - 6 = 0x9F.
TEST(Spc700Alu, DecimalAdjust) {
    run_cases({
        {"DAA low digit", {0xDF}, 0x0A, 0, 0, 0, 0x10, 0, 0, 0},
        {"DAA high digit", {0xDF}, 0x9A, 0, 0, 0, 0x00, 0, 0, Z | C},
        {"DAA from half carry", {0xDF}, 0x12, 0, 0, H, 0x18, 0, 0, H},
        {"DAS no borrow", {0xBE}, 0x12, 0, 0, C | H, 0x12, 0, 0, C | H},
        {"DAS low digit", {0xBE}, 0x1F, 0, 0, C | H, 0x19, 0, 0, C | H},
        {"DAS borrow", {0xBE}, 0x05, 0, 0, 0, 0x9F, 0, 0, N},
    });
}

// The word operand sits little-endian at direct page $20 and $21. YA is split into A (low byte)
// and Y (high byte) before the step and recombined afterwards.
struct word_case {
    const char* name;
    uint8_t opcode;
    uint16_t ya;
    uint16_t word;
    uint8_t psw_in;
    uint16_t ya_out;
    uint8_t psw_out;
};

// For ADDW, H is the carry out of bit 11 (0x0FFF + 1), and carry in is ignored (1 + 1 = 2 even
// with C set). CMPW keeps the incoming V and H, adds Z and C, and leaves YA unchanged. MOVW takes
// N from bit 15 of 0x8001.
TEST(Spc700Alu, WordArithmetic) {
    const word_case cases[] = {
        {"ADDW half carry from bit 11", 0x7A, 0x0FFF, 0x0001, 0, 0x1000, H},
        {"ADDW no half carry", 0x7A, 0x0FFE, 0x0001, 0, 0x0FFF, 0},
        {"ADDW ignores carry in", 0x7A, 0x0001, 0x0001, C, 0x0002, 0},
        {"ADDW carry and zero", 0x7A, 0xFFFF, 0x0001, 0, 0x0000, C | Z | H},
        {"ADDW overflow", 0x7A, 0x7FFF, 0x0001, 0, 0x8000, N | V | H},
        {"SUBW", 0x9A, 0x1000, 0x0001, 0, 0x0FFF, C},
        {"SUBW borrow", 0x9A, 0x0000, 0x0001, C, 0xFFFF, N},
        {"SUBW overflow", 0x9A, 0x8000, 0x0001, 0, 0x7FFF, V | C},
        {"CMPW equal", 0x5A, 0x1234, 0x1234, V | H, 0x1234, V | H | Z | C},
        {"CMPW below", 0x5A, 0x1234, 0x1235, 0, 0x1234, N},
        {"MOVW YA,dp", 0xBA, 0x0000, 0x8001, 0, 0x8001, N},
    };
    for (const word_case& c : cases) {
        spc_bench b;
        // The second byte, 0x20, is the direct-page address of the word, so every opcode here must
        // be a two-byte dp form.
        b.program({c.opcode, 0x20});
        b.ram()[0x20] = uint8_t(c.word);
        b.ram()[0x21] = uint8_t(c.word >> 8);
        spc700* s = b.spc();
        s->a = uint8_t(c.ya);
        s->y = uint8_t(c.ya >> 8);
        spc_set_psw(s, c.psw_in);
        b.step();
        EXPECT_EQ(s->y << 8 | s->a, c.ya_out) << c.name;
        EXPECT_EQ(spc_get_psw(s) & arith_flags, c.psw_out) << c.name;
    }
}

// Z and N come from the whole word. INCW 0xFFFF wraps to 0 and sets Z. DECW 0x0100 gives 0x00FF: Z
// stays clear, and N stays clear because bit 15 is 0, although the low byte has bit 7 set.
TEST(Spc700Alu, IncrementWordSetsFlagsFromSixteenBits) {
    spc_bench b;
    b.program({0x3A, 0x20, 0x1A, 0x30});  // INCW $20; DECW $30
    b.ram()[0x20] = 0xFF;
    b.ram()[0x21] = 0xFF;
    b.ram()[0x30] = 0x00;
    b.ram()[0x31] = 0x01;
    b.step();
    EXPECT_EQ(b.ram()[0x20], 0x00);
    EXPECT_EQ(b.ram()[0x21], 0x00);
    EXPECT_EQ(b.spc()->z, 1);
    b.step();
    EXPECT_EQ(b.ram()[0x30], 0xFF);
    EXPECT_EQ(b.ram()[0x31], 0x00);
    EXPECT_EQ(b.spc()->z, 0);
    EXPECT_EQ(b.spc()->n, 0);
}

}  // namespace
