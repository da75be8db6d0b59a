// The slot pool's listing as the tests place it: the reset at $00:E93C, the
// hub at $00:E98A with its jump table, the five appenders, eight type records
// at $00:FC02 and the ROM word at $00:B87E; and the slot set-up routine at
// $00:AB79 that calls the hub.
#pragma once
#include <cstdint>
#include <vector>

#include "src/gen/bank00_e93c/slot_pool.h"
#include "tests/gen/gen_kit.h"

namespace slot_pool_kit {

// Marks a 16-bit immediate for the listing.
constexpr bool w = true;  // 16-bit immediate

// Sets $3524, $36D0 and $36D2 to $FFFF, INX brings X to 0 for the four zeroed counters, then 64
// slots at word steps 0-$7E get $FFFF in $0022 (free), zeros and two constants; X ends at $80.
inline std::vector<uint8_t> reset_listing() {
    asm_listing l(0x00E93C);
    l.line("LDX", am::imm, 0xFFFF, w);
    for (uint32_t a : {0x3524, 0x36D0, 0x36D2}) l.line("STX", am::abs, a);
    l.line("INX");
    for (uint32_t a : {0x3528, 0x352A, 0x3526, 0x3522}) l.line("STX", am::abs, a);
    // line() returns the address of the instruction, which serves as the branch target.
    const uint32_t loop = l.line("LDA", am::imm, 0xFFFF, w);
    for (uint32_t a : {0x0022, 0x00A2, 0x01A2, 0x34A2}) l.line("STA", am::abs_x, a);
    for (uint32_t a : {0x0122, 0x03A2, 0x04A2}) l.line("STZ", am::abs_x, a);
    l.line("LDA", am::imm, 0xEFC6, w);
    l.line("STA", am::abs_x, 0x7358);
    l.line("LDA", am::imm, 0xF2CD, w);
    l.line("STA", am::abs_x, 0x73D8);
    l.line("LDA", am::imm, 0x0000, w);
    l.line("STA", am::abs_x, 0x2222);
    l.line("STA", am::abs_x, 0x22A2);
    l.line("INX");
    l.line("INX");
    l.line("CPX", am::imm, 0x0080, w);
    l.line("BNE", am::rel, loop);
    l.line("RTL");
    EXPECT_EQ(l.here(), 0x00E98Au);
    return l.bytes;
}

// Counts the call in $3526, saves the type in A and scans from the last slot in $352A for a $0022
// word with bit 15 set, wrapping Y to 0 at $80; if no slot is free, the BRA keeps the scan going
// forever.
inline std::vector<uint8_t> hub_listing() {
    asm_listing l(0x00E98A);
    l.line("INC", am::abs, 0x3526);
    l.line("PHA");
    l.line("LDY", am::abs, 0x352A);
    l.line("LDA", am::abs_y, 0x0022);  // $E991
    l.line("BMI", am::rel, 0xE9A2);
    l.line("INY");
    l.line("INY");
    l.line("CPY", am::imm, 0x0080, w);
    l.line("BCC", am::rel, 0xE991);
    l.line("LDY", am::imm, 0x0000, w);
    l.line("BRA", am::rel, 0xE991);
    // Found slot: Y goes to $352A as the next search start, Y/2 goes to $3528, and the type is
    // stored in the slot, marking it taken.
    EXPECT_EQ(l.line("TYA"), 0x00E9A2u);
    l.line("STA", am::abs, 0x352A);
    l.line("LSR");
    l.line("STA", am::abs, 0x3528);
    l.line("PLA");
    l.line("STA", am::abs_y, 0x0022);
    // Record offset is 10 times the type: ASL gives 2t in $B0, two more give 8t, and ADC adds 2t;
    // for t = 3 that is 6, 24, then 30. ADC follows the decimal flag.
    l.line("ASL");
    l.line("STA", am::dp, 0xB0);
    l.line("ASL");
    l.line("ASL");
    l.line("ADC", am::dp, 0xB0);
    l.line("TAX");
    // Record words 0, 1 and 2 go to the slot's $0222, $02A2 and $00A2 words; word 2 is the list
    // selector used below.
    l.line("LDA", am::lng_x, 0x00FC02);
    l.line("STA", am::abs_y, 0x0222);
    l.line("LDA", am::lng_x, 0x00FC04);
    l.line("STA", am::abs_y, 0x02A2);
    l.line("LDA", am::lng_x, 0x00FC06);
    l.line("STA", am::abs_y, 0x00A2);
    // Word 4 goes to $0122 only when $B87E and $5E1A are both nonzero; otherwise word 3 is used.
    l.line("LDA", am::lng, 0x00B87E);
    l.line("BEQ", am::rel, 0xE9DC);
    l.line("LDA", am::abs, 0x5E1A);
    l.line("BEQ", am::rel, 0xE9DC);
    l.line("LDA", am::lng_x, 0x00FC0A);
    l.line("BRA", am::rel, 0xE9E0);
    EXPECT_EQ(l.line("LDA", am::lng_x, 0x00FC08), 0x00E9DCu);
    l.line("STA", am::abs_y, 0x0122);
    l.line("LDA", am::imm, 0x0000, w);
    l.line("STA", am::abs_y, 0x0322);
    l.line("STA", am::abs_y, 0x05A2);
    // With $3524 negative (reset leaves $FFFF), it returns at once with X = A = slot and Y
    // reloaded from dp $D2; otherwise it jumps through the table at $E9FC, indexed by the
    // selector.
    l.line("LDA", am::abs, 0x3524);
    l.line("BPL", am::rel, 0xE9F6);
    l.line("TYX");
    l.line("TYA");
    l.line("LDY", am::dp, 0xD2);
    l.line("RTL");
    EXPECT_EQ(l.line("LDX", am::abs_y, 0x00A2), 0x00E9F6u);
    l.line("JMP", am::abs_ind_x, 0xE9FC);
    // The five jump table words, one for each appender entry.
    for (uint16_t word : {0xEA06, 0xEA19, 0xEA2C, 0xEA3F, 0xEA52}) {
        l.bytes.push_back(uint8_t(word));
        l.bytes.push_back(uint8_t(word >> 8));
    }
    EXPECT_EQ(l.here(), 0x00EA06u);
    return l.bytes;
}

// Appender: takes the list offset from the given dp word, stores the slot at array+offset, records
// the offset in the slot's $01A2 word, advances the dp word by 2, and returns like the hub, with X
// = A = slot and Y from $D2.
inline std::vector<uint8_t> appender_listing(uint16_t at, uint8_t offset_dp, uint16_t array) {
    asm_listing l(at);
    l.line("LDX", am::dp, offset_dp);
    l.line("TYA");
    l.line("STA", am::abs_x, array);
    l.line("TXA");
    l.line("STA", am::abs_y, 0x01A2);
    l.line("INX");
    l.line("INX");
    l.line("STX", am::dp, offset_dp);
    l.line("TYX");
    l.line("TYA");
    l.line("LDY", am::dp, 0xD2);
    l.line("RTL");
    EXPECT_EQ(l.here(), uint32_t(at + 19));
    return l.bytes;
}

// One appender: its entry, the dp word holding its next offset, its array, and the compiled body
// of that entry.
struct list_row {
    uint16_t at;
    uint8_t offset_dp;
    uint16_t array;
    compiled_body_fn body;
};
inline const list_row lists[5] = {
    {0xEA06, 0xEC, 0x3222, bank_00_EA06_M0X0}, {0xEA19, 0xEE, 0x32A2, bank_00_EA19_M0X0},
    {0xEA2C, 0xF0, 0x3322, bank_00_EA2C_M0X0}, {0xEA3F, 0xF2, 0x33A2, bank_00_EA3F_M0X0},
    {0xEA52, 0xF4, 0x3422, bank_00_EA52_M0X0},
};

// Type records at $00:FC02: type t has words t*$100 + 0..4, word 2 the
// list selector given per type (10 lies past the five-word table).
inline const uint16_t selectors[8] = {0, 2, 4, 6, 8, 10, 4, 2};

// Record t at $FC02 + 10t; the words other than word 2 are t<<8 | $10 | k, so type 3's word 4 is
// $0314.
inline sa1_test_image pool_image() {
    sa1_test_image image;
    image.place(0x00E93C, reset_listing());
    image.place(0x00E98A, hub_listing());
    for (const list_row& r : lists) image.place(r.at, appender_listing(r.at, r.offset_dp, r.array));
    for (uint16_t t = 0; t < 8; t++) {
        std::vector<uint8_t> record;
        for (uint16_t k = 0; k < 5; k++) {
            const uint16_t v = k == 2 ? selectors[t] : uint16_t(t << 8 | 0x10 | k);
            record.push_back(uint8_t(v));
            record.push_back(uint8_t(v >> 8));
        }
        image.place(0x00FC02 + 10u * t, record);
    }
    // A nonzero word here leaves $5E1A alone deciding between record words 3 and 4.
    image.place(0x00B87E, {0x01, 0x00});
    // Selector 10 reads the word $ECA6 at $E9FC + 10 (the first appender's
    // first bytes): an RTL there.
    image.place(0x00ECA6, {0x6B});
    return image;
}

// The slot set-up entries $AB79, $AB81, $AB89 and their shared part.
inline std::vector<uint8_t> setup_listing() {
    // Three entries, each of which saves the caller's Y at $0004, loads its own constant into Y
    // and branches to the shared part.
    asm_listing l(0x00AB79);
    for (uint16_t constant : {0x0800, 0x0400, 0x0200}) {
        l.line("STY", am::abs, 0x0004);
        l.line("LDY", am::imm, constant, true);
        l.line("BRA", am::rel, 0xAB97);
    }
    // Three 8-byte entries end at $AB91, and six NOPs pad the code out to the shared part at
    // $AB97.
    for (int i = 0; i < 6; i++) l.line("NOP");
    EXPECT_EQ(l.line("STY", am::abs, 0x0002), 0x00AB97u);
    // Rebuilds X as $7F00 | X's low byte; X = $1234 becomes $7F34.
    l.line("PHA");
    l.line("TXA");
    l.line("AND", am::imm, 0x00FF, true);
    l.line("XBA");
    l.line("ORA", am::imm, 0x007F, true);
    l.line("XBA");
    l.line("TAX");
    l.line("PLA");
    l.line("LDY", am::imm, 0x0000, true);
    l.line("REP", am::imm, 0x30);
    // Pushes 0, the rebuilt X and the caller's A, then calls the hub with type 0; the hub's
    // returned X indexes the slot arrays for the pops that follow.
    l.line("PHY");
    l.line("PHX");
    l.line("PHA");
    l.line("LDA", am::imm, 0x0000, true);
    EXPECT_EQ(l.line("JSL", am::lng, 0x00E98A), 0x00ABB1u);
    // Pops in reverse order: A goes to $0D22, the rebuilt X to $0DA2, and 0 to $0E22 and $0AA2.
    l.line("PLA");
    l.line("STA", am::abs_x, 0x0D22);
    l.line("PLA");
    l.line("STA", am::abs_x, 0x0DA2);
    l.line("PLA");
    l.line("STA", am::abs_x, 0x0E22);
    l.line("STA", am::abs_x, 0x0AA2);
    // $0002 holds the entry's constant and $0004 the caller's Y.
    l.line("LDA", am::abs, 0x0002);
    l.line("STA", am::abs_x, 0x0EA2);
    l.line("LDA", am::abs, 0x0004);
    l.line("STA", am::abs_x, 0x0F22);
    l.line("LDA", am::imm, 0x0000, true);
    l.line("STA", am::abs, 0x0000);
    l.line("STA", am::abs_x, 0x10A2);
    l.line("LDA", am::imm, 0x0000, true);
    l.line("STA", am::abs_x, 0x0722);
    l.line("LDA", am::imm, 0x0001, true);
    l.line("STA", am::abs_x, 0x0A22);
    EXPECT_EQ(l.line("RTL"), 0x00ABE5u);
    return l.bytes;
}

}  // namespace slot_pool_kit
