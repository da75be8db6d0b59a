// The sixteen entries of the six-word colour set copy ($CE1C-$CE76) and
// their shared tail ($CEAF-$CF27) as the tests place them.
#pragma once
#include <cstdint>
#include <vector>

#include "src/gen/bank00_a400/bodies.h"
#include "tests/gen/gen_kit.h"

namespace colour_set_kit {

// Marks an immediate operand as two bytes, so LDA #imm is three bytes long; the entry addresses
// depend on this (kind 3 is LDA plus BRA, five bytes: $CE2E to $CE33).
constexpr bool w = true;

struct colour_entry {
    uint16_t at;
    // Kind 1 jumps straight to the store at $CEB3 with Y already the slot. Kinds 2 and 3 go to
    // $CEAF, which looks the slot up at $16A2 + Y. Kind 4 does its own lookup and branches to
    // $CEB3.
    int kind;
    uint16_t offset, other;  // other: kind 4's offset for a slot other than 0
    compiled_body_fn body;
};
// These must stay in address order, because the placer checks each entry's at against where the
// previous entry ended; a kind 4 entry takes seventeen bytes.
inline const colour_entry entries[16] = {
    {0xCE1C, 1, 0x0460, 0, bank_00_CE1C_M0X0},      {0xCE22, 1, 0x0478, 0, bank_00_CE22_M0X0},
    {0xCE28, 2, 0x0514, 0, bank_00_CE28_M0X0},      {0xCE2E, 3, 0x052C, 0, bank_00_CE2E_M0X0},
    {0xCE33, 3, 0x0544, 0, bank_00_CE33_M0X0},      {0xCE38, 3, 0x055C, 0, bank_00_CE38_M0X0},
    {0xCE3D, 3, 0x0460, 0, bank_00_CE3D_M0X0},      {0xCE42, 3, 0x0574, 0, bank_00_CE42_M0X0},
    {0xCE47, 3, 0x058C, 0, bank_00_CE47_M0X0},      {0xCE4C, 3, 0x05A4, 0, bank_00_CE4C_M0X0},
    {0xCE51, 3, 0x05BC, 0, bank_00_CE51_M0X0},      {0xCE56, 3, 0x05D4, 0, bank_00_CE56_M0X0},
    {0xCE5B, 3, 0x05EC, 0, bank_00_CE5B_M0X0},      {0xCE60, 4, 0x0604, 0x061C, bank_00_CE60_M0X0},
    {0xCE71, 3, 0x0634, 0, bank_00_CE71_M0X0},      {0xCE76, 4, 0x064C, 0x0664, bank_00_CE76_M0X0},
};

inline void place_colour_set_listing(sa1_test_image& image) {
    asm_listing l(0x00CE1C);
    for (const colour_entry& e : entries) {
        EXPECT_EQ(l.here(), e.at);
        if (e.kind == 4) {
            l.line("LDA", am::abs_y, 0x16A2);
            l.line("TAY");
            l.line("LDA", am::imm, e.offset, w);
            l.line("CPY", am::imm, 0x0000, w);
            l.line("BEQ", am::rel, 0xCEB3);
            l.line("LDA", am::imm, e.other, w);
            l.line("BRA", am::rel, 0xCEB3);
            continue;
        }
        l.line("LDA", am::imm, e.offset, w);
        if (e.kind == 1) l.line("JMP", am::abs, 0xCEB3);
        if (e.kind == 2) l.line("JMP", am::abs, 0xCEAF);
        if (e.kind == 3) l.line("BRA", am::rel, 0xCEAF);
    }
    while (l.here() < 0x00CEAF) l.line("NOP");
    l.line("TYX");
    l.line("LDY", am::abs_x, 0x16A2);
    EXPECT_EQ(l.line("STA", am::abs_y, 0x5535), 0x00CEB3u);
    l.line("TAX");
    // A zero offset skips the addition and the copy and lands on the LDY $D2 / RTL that ends the
    // first block at $CEF8.
    l.line("BEQ", am::rel, 0xCEF8);
    // Twelve is added only when $367D is nonzero and $578D is zero; with D set, the ADC is a
    // decimal sum.
    l.line("LDA", am::abs, 0x367D);
    l.line("BEQ", am::rel, 0xCEC9);
    l.line("LDA", am::abs, 0x578D);
    l.line("BNE", am::rel, 0xCEC9);
    l.line("TXA");
    l.line("CLC");
    l.line("ADC", am::imm, 0x000C, w);
    l.line("TAX");
    // This also leaves carry set for slots 2 and up. Slot 2 takes the second block ($CEFB, into
    // $6462); any other slot takes the first (into $6442).
    EXPECT_EQ(l.line("CPY", am::imm, 0x0002, w), 0x00CEC9u);
    l.line("BEQ", am::rel, 0xCEFB);
    for (uint16_t destination : {0x6442, 0x6462}) {
        for (uint16_t k = 0; k < 6; k++) {
            l.line("LDA", am::lng_x, 0xC60000 + 2u * k);
            l.line("STA", am::abs, uint32_t(destination + 2 * k));
        }
        l.line("LDY", am::dp, 0xD2);
        l.line("RTL");
    }
    EXPECT_EQ(l.here(), 0x00CF28u);
    image.place(l.origin, l.bytes);
}

}  // namespace colour_set_kit
