// Decimal ADC and SBC against a reference written from the published
// digit-by-digit rules, over every 8-bit input (invalid digits included),
// and 16-bit results as two chained 8-bit steps.
#include <gtest/gtest.h>

#include <memory>

#include "tests/runtime/interp/interp_flat_bus.h"

namespace {

// Each field holds a plain int, and carry and overflow hold 0 or 1, so the CPU's result and the
// reference compare field by field.
struct decimal_result {
    int value, carry, overflow;
};

// ADC: low digit corrected when 10 or more, carried as +$10; the sum of the
// high digits then corrected by $60 when $A0 or more. Overflow from the
// signed sum before that last correction.
decimal_result reference_adc(int a, int b, int c) {
    // Worked ADC: a=$19, b=$28, c=0 gives low=9+8=$11, which is at least $0A, so it becomes
    // (($11+6)&$0F)+$10=$17; sum=$10+$20+$17=$47 stays below $A0, so the result is $47 with carry
    // 0.
    int low = (a & 0x0F) + (b & 0x0F) + c;
    if (low >= 0x0A) low = ((low + 0x06) & 0x0F) + 0x10;
    int sum = (a & 0xF0) + (b & 0xF0) + low;
    // The int8_t casts sign-extend the high digits, so $80 counts as -128 and overflow is judged
    // on the signed value before the +$60 correction.
    int signed_sum = int8_t(a & 0xF0) + int8_t(b & 0xF0) + low;
    int overflow = signed_sum < -128 || signed_sum > 127;
    // Example: $99+$01 gives low=$10, so sum=$90+$10=$A0, which becomes $100: the value is $00
    // with carry 1.
    if (sum >= 0xA0) sum += 0x60;
    return {sum & 0xFF, sum >= 0x100, overflow};
}

// SBC: low digit borrowed as -$10 after a -6 correction, the result
// corrected by -$60 when it went below zero; carry and overflow as in binary.
decimal_result reference_sbc(int a, int b, int c) {
    // c is the carry, so the borrow taken is 1-c. Example: $10-$01 with c=1 gives low=-1, which
    // becomes ((-7)&$0F)-$10=-7, and diff=$10-$00-7=$09.
    int low = (a & 0x0F) - (b & 0x0F) + c - 1;
    if (low < 0) low = ((low - 0x06) & 0x0F) - 0x10;
    int diff = (a & 0xF0) - (b & 0xF0) + low;
    if (diff < 0) diff -= 0x60;
    // Carry and overflow come from the plain binary difference, whatever the digits are.
    int binary = a - b - (1 - c);
    int signed_diff = int8_t(a) - int8_t(b) - (1 - c);
    return {diff & 0xFF, binary >= 0, signed_diff < -128 || signed_diff > 127};
}

class InterpDecimal : public ::testing::Test {
protected:
    // Ports off makes every address plain RAM, so the immediate bytes at $8000 are never taken as
    // port writes. Only byte callbacks are attached.
    void SetUp() override {
        bus = std::make_unique<interp_flat_bus>();
        bus->ports = false;
        interp_flat_attach(bus.get(), false);
    }

    // Runs ADC # or SBC # once in decimal mode at the given width.
    decimal_result run(bool subtract, int a, int b, int c, bool wide, int* flag_z, int* flag_n) {
        // The same CPU is reused for every call, so PC, bank, mode, width, D and C are set again
        // each time, because the previous step moved PC. pb=0 makes the fetch come from $00:8000.
        interp_cpu* cpu = &bus->cpu;
        cpu->pc = 0x8000;
        cpu->pb = 0;
        cpu->flag_e = 0;
        cpu->flag_m = wide ? 0 : 1;
        cpu->flag_d = 1;
        cpu->flag_c = uint8_t(c);
        cpu->a = uint16_t(a);
        // Opcode $69 is ADC # and $E9 is SBC #. Both operand bytes are always written, but in
        // 8-bit mode the instruction takes only the first.
        bus->memory[0x8000] = subtract ? 0xE9 : 0x69;
        bus->memory[0x8001] = uint8_t(b);
        bus->memory[0x8002] = uint8_t(b >> 8);
        interp_cpu_step(cpu);
        *flag_z = cpu->flag_z;
        *flag_n = cpu->flag_n;
        // In 8-bit mode only the low byte of A is the result, so the high byte is masked off
        // before comparing.
        return {wide ? cpu->a : (cpu->a & 0xFF), cpu->flag_c, cpu->flag_v};
    }

    std::unique_ptr<interp_flat_bus> bus;
};

// Covers 2 ops × 256 × 256 × 2 carries = 262144 cases. Z and N are checked against the reference
// value, with N as its bit 7.
TEST_F(InterpDecimal, EightBitMatchesThePublishedRulesForEveryInput) {
    int mismatches = 0;
    for (int subtract = 0; subtract < 2; subtract++) {
        for (int a = 0; a < 256; a++) {
            for (int b = 0; b < 256; b++) {
                for (int c = 0; c < 2; c++) {
                    decimal_result want = subtract ? reference_sbc(a, b, c) : reference_adc(a, b, c);
                    int z, n;
                    decimal_result got = run(subtract, a, b, c, false, &z, &n);
                    bool same = got.value == want.value && got.carry == want.carry &&
                                got.overflow == want.overflow && z == (want.value == 0) && n == (want.value >> 7);
                    // The post-increment prints the first five mismatches only, but every mismatch
                    // is still counted for the final check.
                    if (!same && mismatches++ < 5) {
                        ADD_FAILURE() << (subtract ? "SBC" : "ADC") << std::hex << " a=" << a << " b=" << b
                                      << " c=" << c << ": got " << got.value << " c" << got.carry << " v"
                                      << got.overflow << ", want " << want.value << " c" << want.carry << " v"
                                      << want.overflow;
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(InterpDecimal, SixteenBitIsTwoChainedEightBitSteps) {
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator makes the 20000 pairs the same on every run.
    for (int i = 0; i < 20000; i++) {
        seed = seed * 1103515245 + 12345;
        int a = (seed >> 8) & 0xFFFF;
        seed = seed * 1103515245 + 12345;
        int b = (seed >> 8) & 0xFFFF;
        int c = (seed >> 4) & 1;
        for (int subtract = 0; subtract < 2; subtract++) {
            auto step = subtract ? reference_sbc : reference_adc;
            decimal_result low = step(a & 0xFF, b & 0xFF, c);
            // The chaining rule: the high byte uses the low byte's carry out as its carry in. Only
            // the high step's carry and overflow are expected from the 16-bit instruction, and N
            // comes from bit 15.
            decimal_result high = step(a >> 8, b >> 8, low.carry);
            int z, n;
            decimal_result got = run(subtract, a, b, c, true, &z, &n);
            int want = high.value << 8 | low.value;
            ASSERT_EQ(got.value, want) << std::hex << (subtract ? "SBC " : "ADC ") << a << " " << b << " " << c;
            ASSERT_EQ(got.carry, high.carry);
            ASSERT_EQ(got.overflow, high.overflow);
            ASSERT_EQ(z, want == 0);
            ASSERT_EQ(n, want >> 15);
        }
    }
}

TEST_F(InterpDecimal, ValidDigitsGiveDecimalArithmetic) {
    struct Case { bool subtract; int a, b, c, value, carry; };
    // Valid BCD cases with readable answers. For example, $9999+1 wraps to $0000 with carry 1, and
    // $0000-1 with carry set gives $9999 with carry clear, which is a borrow.
    const Case cases[] = {
        {false, 0x1234, 0x5678, 0, 0x6912, 0}, {false, 0x9999, 0x0001, 0, 0x0000, 1},
        {false, 0x0999, 0x0000, 1, 0x1000, 0}, {true, 0x5000, 0x0001, 1, 0x4999, 1},
        {true, 0x0000, 0x0001, 1, 0x9999, 0},  {true, 0x1000, 0x0999, 0, 0x0000, 1},
    };
    for (const Case& t : cases) {
        int z, n;
        decimal_result got = run(t.subtract, t.a, t.b, t.c, true, &z, &n);
        EXPECT_EQ(got.value, t.value) << std::hex << t.a << (t.subtract ? " - " : " + ") << t.b;
        EXPECT_EQ(got.carry, t.carry) << std::hex << t.a << (t.subtract ? " - " : " + ") << t.b;
    }
}

}  // namespace
