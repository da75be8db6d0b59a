// The sound module's power-on routines ($00:DD21-$DEAE) as the tests place
// them, and a tiny sound program with its two streams that answers them on
// the real sound CPU model.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/gen/gen_kit.h"

namespace sound_kit {

constexpr bool w = true;

// $DD21-$DEAE: stream sender, word sender, loader, transfer-mode entry and
// exit, boot-ROM upload.
inline std::vector<uint8_t> sound_loader_listing() {
    asm_listing l(0x00DD21);
    l.line("SEP", am::imm, 0x10);
    l.line("LDX", am::dp, 0x12);
    EXPECT_EQ(l.line("LDA", am::dp_ind_long, 0x00), 0x00DD25u);
    l.line("BEQ", am::rel, 0xDD4D);
    l.line("JSR", am::abs, 0xDD52);
    l.line("INC", am::dp, 0x00);
    l.line("STA", am::dp, 0x12);
    l.line("LDA", am::dp_ind_long, 0x00);
    l.line("JSR", am::abs, 0xDD52);
    l.line("INC", am::dp, 0x00);
    EXPECT_EQ(l.line("LDA", am::dp_ind_long, 0x00), 0x00DD37u);
    l.line("INC", am::dp, 0x00);
    l.line("CPX", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDD3B);
    l.line("STA", am::abs, 0x2142);
    l.line("STX", am::abs, 0x2140);
    l.line("INX");
    l.line("DEC", am::dp, 0x12);
    l.line("BNE", am::rel, 0xDD37);
    l.line("BRA", am::rel, 0xDD25);
    EXPECT_EQ(l.line("STX", am::dp, 0x12), 0x00DD4Du);
    l.line("REP", am::imm, 0x10);
    l.line("RTS");
    EXPECT_EQ(l.line("INC", am::dp, 0x00), 0x00DD52u);
    l.line("CPX", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDD54);
    l.line("STA", am::abs, 0x2142);
    l.line("STX", am::abs, 0x2140);
    l.line("INX");
    l.line("RTS");
    EXPECT_EQ(l.line("PHB"), 0x00DD61u);
    l.line("PEA", am::abs, 0x0000);
    l.line("PLB");
    l.line("PLB");
    l.line("LDA", am::abs, 0x2140);
    l.line("CMP", am::imm, 0xBBAA, w);
    l.line("BNE", am::rel, 0xDD72);
    l.line("JSR", am::abs, 0xDE47);
    l.line("JSR", am::abs, 0xDDDB);
    for (uint16_t start : {0x0000, 0xA0EF}) {
        l.line("LDA", am::imm, start, w);
        l.line("STA", am::dp, 0x00);
        l.line("LDA", am::imm, 0x00CE, w);
        l.line("STA", am::dp, 0x02);
        l.line("JSR", am::abs, 0xDD21);
    }
    l.line("STZ", am::abs, 0x7356);
    EXPECT_EQ(l.line("JSR", am::abs, 0xDE16), 0x00DD92u);
    for (uint16_t a : {0x7342, 0x733E, 0x7340, 0x7350}) l.line("STZ", am::abs, a);
    l.line("SEP", am::imm, 0x20);
    for (uint16_t a : {0x7352, 0x7353, 0x7354, 0x7355, 0x734D}) l.line("STZ", am::abs, a);
    l.line("LDA", am::imm, 0x00);
    l.line("STA", am::abs, 0x7343);
    l.line("LDA", am::imm, 0xFF);
    for (uint16_t a : {0x7344, 0x7345, 0x7346}) l.line("STA", am::abs, a);
    EXPECT_EQ(l.line("LDA", am::imm, 0x75), 0x00DDC2u);
    l.line("STA", am::abs, 0x2140);
    l.line("CMP", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDDC2);
    l.line("STZ", am::abs, 0x2142);
    l.line("STZ", am::abs, 0x2141);
    l.line("LDA", am::abs, 0x2141);
    l.line("BNE", am::rel, 0xDDD2);
    l.line("REP", am::imm, 0x20);
    l.line("PLB");
    EXPECT_EQ(l.line("RTL"), 0x00DDDAu);
    // Transfer-mode entry.
    l.line("LDA", am::imm, 0xFFFF, w);
    l.line("STA", am::abs, 0x733C);
    l.line("SEP", am::imm, 0x20);
    l.line("BIT", am::abs, 0x7357);
    l.line("BMI", am::rel, 0xDDFB);
    l.line("LDA", am::abs, 0x2140);
    l.line("BEQ", am::rel, 0xDDFB);
    EXPECT_EQ(l.line("STZ", am::abs, 0x2141), 0x00DDEDu);
    l.line("STZ", am::abs, 0x2142);
    l.line("LDA", am::abs, 0x2141);
    l.line("ORA", am::abs, 0x2142);
    l.line("BNE", am::rel, 0xDDED);
    EXPECT_EQ(l.line("STZ", am::abs, 0x2142), 0x00DDFBu);
    l.line("LDA", am::imm, 0x78);
    l.line("STA", am::abs, 0x2143);
    l.line("LDA", am::imm, 0xFF);
    l.line("STA", am::abs, 0x2140);
    l.line("DEC");
    l.line("STA", am::abs, 0x2141);
    l.line("CMP", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDDFB);
    l.line("STA", am::dp, 0x12);
    l.line("REP", am::imm, 0x20);
    EXPECT_EQ(l.line("RTS"), 0x00DE15u);
    // Transfer-mode exit.
    l.line("SEP", am::imm, 0x10);
    l.line("LDX", am::dp, 0x12);
    l.line("CPX", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDE1A);
    l.line("STZ", am::abs, 0x2142);
    l.line("STX", am::abs, 0x2140);
    l.line("CPX", am::imm, 0xFE);
    l.line("BNE", am::rel, 0xDE32);
    l.line("INX");
    l.line("CPX", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDE2A);
    l.line("STX", am::abs, 0x2140);
    EXPECT_EQ(l.line("LDX", am::imm, 0xFE), 0x00DE32u);
    l.line("CPX", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDE34);
    l.line("STX", am::abs, 0x2140);
    l.line("CPX", am::abs, 0x2140);
    l.line("BEQ", am::rel, 0xDE3C);
    l.line("REP", am::imm, 0x10);
    l.line("STZ", am::abs, 0x733C);
    EXPECT_EQ(l.line("RTS"), 0x00DE46u);
    // Boot-ROM upload.
    l.line("LDY", am::imm, 0x0000, w);
    l.line("LDA", am::imm, 0x3EFC, w);
    l.line("STA", am::dp, 0x00);
    l.line("LDA", am::imm, 0x00D0, w);
    l.line("STA", am::dp, 0x02);
    l.line("SEP", am::imm, 0x20);
    l.line("LDA", am::imm, 0xCC);
    EXPECT_EQ(l.line("BRA", am::rel, 0xDE80), 0x00DE58u);
    l.line("LDA", am::dp_ind_long_y, 0x00);
    l.line("INY");
    l.line("XBA");
    l.line("LDA", am::imm, 0x00);
    EXPECT_EQ(l.line("BRA", am::rel, 0xDE6D), 0x00DE60u);
    l.line("XBA");
    l.line("LDA", am::dp_ind_long_y, 0x00);
    l.line("INY");
    l.line("XBA");
    EXPECT_EQ(l.line("CMP", am::abs, 0x2140), 0x00DE67u);
    l.line("BNE", am::rel, 0xDE67);
    l.line("INC");
    EXPECT_EQ(l.line("REP", am::imm, 0x20), 0x00DE6Du);
    l.line("STA", am::abs, 0x2140);
    l.line("SEP", am::imm, 0x20);
    l.line("DEX");
    l.line("BNE", am::rel, 0xDE62);
    l.line("CMP", am::abs, 0x2140);
    l.line("BNE", am::rel, 0xDE77);
    EXPECT_EQ(l.line("ADC", am::imm, 0x03), 0x00DE7Cu);
    l.line("BEQ", am::rel, 0xDE7C);
    EXPECT_EQ(l.line("PHA"), 0x00DE80u);
    l.line("REP", am::imm, 0x20);
    l.line("LDA", am::dp_ind_long_y, 0x00);
    l.line("INY");
    l.line("INY");
    l.line("TAX");
    l.line("LDA", am::dp_ind_long_y, 0x00);
    l.line("INY");
    l.line("INY");
    l.line("STA", am::abs, 0x2142);
    l.line("SEP", am::imm, 0x20);
    l.line("CPX", am::imm, 0x0001, w);
    l.line("LDA", am::imm, 0x00);
    l.line("ROL");
    l.line("STA", am::abs, 0x2141);
    l.line("ADC", am::imm, 0x7F);
    l.line("PLA");
    l.line("STA", am::abs, 0x2140);
    EXPECT_EQ(l.line("CMP", am::abs, 0x2140), 0x00DEA0u);
    l.line("BNE", am::rel, 0xDEA0);
    l.line("BVS", am::rel, 0xDE5A);
    l.line("REP", am::imm, 0x20);
    EXPECT_EQ(l.line("LDA", am::abs, 0x2140), 0x00DEA9u);
    l.line("BNE", am::rel, 0xDEA9);
    EXPECT_EQ(l.line("RTS"), 0x00DEAEu);
    return l.bytes;
}

inline void place_sound_loader(sa1_test_image& image) { image.place(0x00DD21, sound_loader_listing()); }

// A sound program for $0200 that answers the loader's protocol: clears its
// ports, acknowledges the transfer-mode command with $FE, answers each
// stream exchange tagged t with t + 1, takes a data word of $0000 for the
// end of transfer mode (answers $FE, then $00 once $FE came back), and from
// then on echoes port 0.
inline std::vector<uint8_t> tiny_sound_program() {
    return {
        0x8F, 0x00, 0xF4,        // MOV $F4,#$00
        0x8F, 0x00, 0xF5,        // MOV $F5,#$00
        0x78, 0xFF, 0xF4,        // 0206: CMP $F4,#$FF
        0xD0, 0xFB,              //       BNE 0206
        0x78, 0xFE, 0xF5,        //       CMP $F5,#$FE
        0xD0, 0xF6,              //       BNE 0206
        0xCD, 0xFE,              //       MOV X,#$FE
        0xD8, 0xF4,              //       MOV $F4,X
        0x3E, 0xF4,              // 0214: CMP X,$F4
        0xD0, 0xFC,              //       BNE 0214
        0xE4, 0xF6,              //       MOV A,$F6
        0x04, 0xF7,              //       OR A,$F7
        0xF0, 0x05,              //       BEQ 0223
        0x3D,                    //       INC X
        0xD8, 0xF4,              //       MOV $F4,X
        0x2F, 0xF1,              //       BRA 0214
        0x8F, 0xFE, 0xF4,        // 0223: MOV $F4,#$FE
        0x78, 0xFE, 0xF4,        // 0226: CMP $F4,#$FE
        0xD0, 0xFB,              //       BNE 0226
        0x8F, 0x00, 0xF4,        //       MOV $F4,#$00
        0xE4, 0xF4,              // 022E: MOV A,$F4
        0xC4, 0xF4,              //       MOV $F4,A
        0x2F, 0xFA,              //       BRA 022E
    };
}

// The block list at $D0:3EFC (the program at $0200, started there) and two
// streams at $CE:0000 and $CE:A0EF whose words are never $0000; the
// exchanges leave the counter at `final_counter` (not $FE).
constexpr uint8_t final_counter = 0x07;

inline void place_tiny_sound_data(sa1_test_image& image) {
    const std::vector<uint8_t> program = tiny_sound_program();
    std::vector<uint8_t> list = {uint8_t(program.size()), uint8_t(program.size() >> 8), 0x00, 0x02};
    list.insert(list.end(), program.begin(), program.end());
    list.insert(list.end(), {0x00, 0x00, 0x00, 0x02});
    image.place(0xD03EFC, list);
    // Stream 1: one block of 3 data steps (5 exchanges). Stream 2: one block
    // of 2 (4 exchanges). $FE + 9 = $07. A data step reads the word at each
    // byte, so the last one takes the end word's low byte.
    image.place(0xCE0000, {0x03, 0x00, 0x11, 0x22, 0x31, 0x32, 0x33, 0x00, 0x00});
    image.place(0xCEA0EF, {0x02, 0x00, 0x44, 0x55, 0x61, 0x62, 0x00, 0x00});
}

}  // namespace sound_kit
