// The sound request side ($D730, $D7BD, $D927-$DA1C, $DAF8-$DB22) as the
// tests place it, over synthetic request tables in banks $CF/$D0 and the
// signal routine at $A958, whose computed jump (signal flag $72A2 zero)
// reaches a stand-in that records each handed-over address ($72AC).
#pragma once
#include <cstdint>
#include <vector>

#include "src/gen/bank00_ce80/bodies.h"
#include "tests/gen/bank00_a400/signal_wait_listing.h"

namespace sound_request_kit {

// Marks a line's immediate operand as a 16-bit word, for the lines that run with M clear.
constexpr bool w = true;

// Stand-in records: count x 2 at $02FE, the handed addresses from $0300.
constexpr uint16_t handed_count_at = 0x02FE;
constexpr uint16_t handed_at = 0x0300;

// One request's table entries.
struct request {
    // n indexes every table; priority is compared with the slot priorities at $7344-$7346, where a
    // lower number is stronger and $FF is free; mask bits 0-2 pick slots 0-2; commands of $75 and
    // up are not handed over.
    uint8_t n, priority, mask, hold, set, kind, command;
};
inline const request requests[] = {
    {1, 5, 0x01, 0x00, 0, 0, 0x75},  // slot 0, no set, no command
    {2, 5, 0x07, 0x7F, 3, 0, 0x10},  // every slot, set 3 in slot 0
    {3, 9, 0x02, 0x80, 4, 1, 0x74},  // slot 1, kind 1
    {4, 1, 0x04, 0xFF, 5, 2, 0x00},  // slot 2, kind 2
    {5, 0, 0xF8, 0x05, 0, 0, 0x75},  // no slot selected
    {6, 4, 0x03, 0x10, 6, 7, 0x20},  // kind 7 acts as slot 0
    {7, 4, 0x01, 0x10, 2, 0x80, 0x20},  // kind with bit 7: endless loop
    {0xB9, 3, 0x05, 0x81, 9, 0, 0x01},  // the last number the tables hold
};

// Each field lands at its table's base plus n, matching the listing's long,X loads with X = the
// request number.
inline void place_tables(sa1_test_image& image) {
    for (const request& r : requests) {
        image.place(0xD0C8B9 + r.n, {r.priority});
        image.place(0xD0C973 + r.n, {r.mask});
        image.place(0xD0C745 + r.n, {r.hold});
        image.place(0xCFFF35 + r.n, {r.set});
        image.place(0xD0C68B + r.n, {r.kind});
        image.place(0xD0C7FF + r.n, {r.command});
    }
}

inline std::vector<uint8_t> request_listing() {
    asm_listing l(0x00D927);
    l.line("PHY");
    // Only the low byte counts: A = $AB00 is request 0 and $12FF is request $FF; the word goes to
    // $7340 before SEP #$30.
    l.line("AND", am::imm, 0x00FF, w);
    l.line("STA", am::abs, 0x7340);
    l.line("SEP", am::imm, 0x30);
    l.line("CMP", am::imm, 0xBA);
    // The branch targets itself: requests $BA and up loop here forever, with $7340 already holding
    // the number.
    EXPECT_EQ(l.line("BCS", am::rel, 0xD932), 0x00D932u);
    l.line("TAX");
    l.line("BNE", am::rel, 0xD94B);
    // Request 0 frees slots 0 and 1 by setting their priorities to $FF; slot 2 and the hold words
    // stay as they were.
    l.line("STZ", am::abs, 0x7340);
    l.line("LDA", am::imm, 0xFF);
    l.line("STA", am::abs, 0x7344);
    l.line("STA", am::abs, 0x7345);
    l.line("JMP", am::abs, 0xD9AC);
    EXPECT_EQ(l.line("REP", am::imm, 0x30), 0x00D945u);
    l.line("PLY");
    EXPECT_EQ(l.line("RTL"), 0x00D948u);
    l.bytes.insert(l.bytes.end(), {0x00, 0x00});  // not code
    EXPECT_EQ(l.line("LDA", am::lng_x, 0xD0C8B9), 0x00D94Bu);
    l.line("TAY");
    l.line("LDA", am::lng_x, 0xD0C973);
    // All selected slots are checked before any is written: CPY sets carry when the priority is at
    // least the slot's, so equal falls through and greater branches to the refusal at $D945, e.g.
    // priority 5 against a slot at 4; one refusal stops the whole request.
    for (uint16_t k = 0; k < 3; k++) {
        const uint16_t next = uint16_t(0xD95F + 11 * k);
        l.line("BIT", am::imm, 1u << k);
        l.line("BEQ", am::rel, next);
        l.line("CPY", am::abs, 0x7344u + k);
        l.line("BEQ", am::rel, next);
        l.line("BCS", am::rel, 0xD945);
    }
    EXPECT_EQ(l.line("STX", am::abs, 0x7340), 0x00D975u);
    l.line("STA", am::dp, 0xB6);
    l.line("LDA", am::lng_x, 0xD0C745);
    // Hold code h becomes h + 1 with bit 7 clear and (h & $7F) x 4 + 1 with it set: $7F gives 128,
    // $80 gives 1, $FF gives 509.
    EXPECT_EQ(l.line("REP", am::imm, 0x20), 0x00D97Eu);
    l.line("AND", am::imm, 0x00FF, w);
    l.line("BIT", am::imm, 0x0080, w);
    l.line("BEQ", am::rel, 0xD98D);
    l.line("AND", am::imm, 0x007F, w);
    l.line("ASL");
    l.line("ASL");
    EXPECT_EQ(l.line("INC"), 0x00D98Du);
    // LSR shifts the mask's bit 0 out first; each selected slot gets the priority by an 8-bit STY
    // and the hold word by a 16-bit STA.
    for (uint16_t k = 0; k < 3; k++) {
        l.line("LSR", am::dp, 0xB6);
        l.line("BCC", am::rel, 0xD998u + 10 * k);
        l.line("STY", am::abs, 0x7344u + k);
        l.line("STA", am::abs, 0x7347u + 2 * k);
    }
    EXPECT_EQ(l.line("REP", am::imm, 0x30), 0x00D9ACu);
    l.line("LDA", am::abs, 0x7340);
    l.line("BNE", am::rel, 0xD9BF);
    l.line("LDA", am::imm, 0xDA40, w);
    l.line("LDX", am::imm, 0x0000, w);
    EXPECT_EQ(l.line("JSL", am::lng, 0x00A958), 0x00D9B9u);
    l.line("PLY");
    EXPECT_EQ(l.line("RTL"), 0x00D9BEu);
    // $DA67 is handed over only when $7356 is non-zero, and before the set step.
    l.line("LDA", am::abs, 0x7356);
    l.line("BEQ", am::rel, 0xD9CE);
    l.line("LDA", am::imm, 0xDA67, w);
    l.line("LDX", am::imm, 0x0000, w);
    EXPECT_EQ(l.line("JSL", am::lng, 0x00A958), 0x00D9CAu);
    EXPECT_EQ(l.line("SEP", am::imm, 0x30), 0x00D9CEu);
    l.line("LDX", am::abs, 0x7340);
    // A zero set skips the set-slot call; a kind with bit 7 set reaches the BMI at $D9DD, which
    // targets itself.
    l.line("LDA", am::lng_x, 0xCFFF35);
    l.line("BEQ", am::rel, 0xD9E7);
    l.line("LDA", am::lng_x, 0xD0C68B);
    EXPECT_EQ(l.line("BMI", am::rel, 0xD9DD), 0x00D9DDu);
    l.line("TAY");
    l.line("LDA", am::lng_x, 0xCFFF35);
    EXPECT_EQ(l.line("JSR", am::abs, 0xDAF8), 0x00D9E4u);
    // dp $14 becomes $0A only for kinds 0 and 1 whose set differs from slot 0's set after the
    // set-slot call; every other case leaves 0.
    EXPECT_EQ(l.line("LDX", am::abs, 0x7340), 0x00D9E7u);
    l.line("LDY", am::imm, 0x00);
    l.line("LDA", am::lng_x, 0xD0C68B);
    l.line("CMP", am::imm, 0x02);
    l.line("BCS", am::rel, 0xD9FF);
    l.line("LDA", am::lng_x, 0xCFFF35);
    l.line("CMP", am::abs, 0x7352);
    l.line("BEQ", am::rel, 0xD9FF);
    l.line("LDY", am::imm, 0x0A);
    EXPECT_EQ(l.line("STY", am::dp, 0x14), 0x00D9FFu);
    l.line("LDA", am::lng_x, 0xD0C7FF);
    // CMP leaves carry clear below $75, so ADC adds just the offset: request 3 gives $74 + $0A =
    // $7E in dp $BA before $DA1D is handed over.
    l.line("CMP", am::imm, 0x75);
    l.line("BCS", am::rel, 0xDA19);
    l.line("ADC", am::dp, 0x14);
    l.line("STA", am::dp, 0xBA);
    EXPECT_EQ(l.line("REP", am::imm, 0x30), 0x00DA0Du);
    l.line("LDA", am::imm, 0xDA1D, w);
    l.line("LDX", am::imm, 0x0000, w);
    EXPECT_EQ(l.line("JSL", am::lng, 0x00A958), 0x00DA15u);
    EXPECT_EQ(l.line("REP", am::imm, 0x30), 0x00DA19u);
    l.line("PLY");
    EXPECT_EQ(l.line("RTL"), 0x00DA1Cu);
    return l.bytes;
}

// Entered by JSR with A = set and Y = kind in 8-bit registers; kinds 0 and 1 return if slot 1
// already holds the set, kind 2 uses slot 2, kinds 3 and up use slot 0, and the set is written and
// $DB23 handed over only if that slot does not already hold it.
inline std::vector<uint8_t> set_slot_listing() {
    asm_listing l(0x00DAF8);
    l.line("CPY", am::imm, 0x02);
    l.line("BCS", am::rel, 0xDB02);
    l.line("CMP", am::abs, 0x7353);
    l.line("BNE", am::rel, 0xDB08);
    EXPECT_EQ(l.line("RTS"), 0x00DB01u);
    l.line("CPY", am::imm, 0x02);
    l.line("BEQ", am::rel, 0xDB08);
    l.line("LDY", am::imm, 0x00);
    EXPECT_EQ(l.line("CMP", am::abs_y, 0x7352), 0x00DB08u);
    l.line("BEQ", am::rel, 0xDB01);
    l.line("STY", am::dp, 0x0A);
    l.line("STZ", am::dp, 0x0B);
    l.line("STA", am::abs_y, 0x7352);
    l.line("REP", am::imm, 0x30);
    l.line("LDA", am::imm, 0xDB23, w);
    l.line("LDX", am::imm, 0x0000, w);
    EXPECT_EQ(l.line("JSL", am::lng, 0x00A958), 0x00DB1Cu);
    l.line("SEP", am::imm, 0x30);
    EXPECT_EQ(l.line("RTS"), 0x00DB22u);
    return l.bytes;
}

// $D730 runs request 0, then $D7BD with A = 0; $D7BD stores A as a word at dp $BA and hands over
// $D7CC, keeping Y through PHY/PLY.
inline std::vector<uint8_t> request_pair_listing(uint32_t at) {
    asm_listing l(at);
    if (at == 0x00D730) {
        l.line("PHY");
        l.line("LDA", am::imm, 0x0000, w);
        l.line("JSL", am::lng, 0x00D927);
        l.line("LDA", am::imm, 0x0000, w);
        l.line("JSL", am::lng, 0x00D7BD);
        l.line("PLY");
        EXPECT_EQ(l.line("RTL"), 0x00D740u);
    } else {
        l.line("STA", am::dp, 0xBA);
        l.line("PHY");
        l.line("LDA", am::imm, 0xD7CC, w);
        l.line("LDX", am::imm, 0x0000, w);
        EXPECT_EQ(l.line("JSL", am::lng, 0x00A958), 0x00D7C6u);
        l.line("PLY");
        EXPECT_EQ(l.line("RTL"), 0x00D7CBu);
    }
    return l.bytes;
}

inline sa1_test_image request_image() {
    sa1_test_image image;
    image.place(0x00A93D, signal_wait_listing());
    // The computed jump at $A983 (X = 0) reads $FFA0: the recording stand-in.
    image.place(0x00FFA0, {0x00, 0xFF});
    asm_listing s(0x00FF00);
    s.line("PHX");
    s.line("LDX", am::abs, handed_count_at);
    s.line("LDA", am::abs, 0x72AC);
    s.line("STA", am::abs_x, handed_at);
    s.line("INX");
    s.line("INX");
    s.line("STX", am::abs, handed_count_at);
    s.line("PLX");
    s.line("RTL");
    image.place(s.origin, s.bytes);
    image.place(0x00D927, request_listing());
    image.place(0x00DAF8, set_slot_listing());
    image.place(0x00D730, request_pair_listing(0x00D730));
    image.place(0x00D7BD, request_pair_listing(0x00D7BD));
    place_tables(image);
    return image;
}

}  // namespace sound_request_kit
