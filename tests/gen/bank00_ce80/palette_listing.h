// The palette commands $CE87-$D29E (object records, fixed loads, selecting
// loads with their tables) as the tests place them, over the colour set
// tail at $CEAF and the block copy at $A694.
#pragma once
#include <cstdint>
#include <vector>

#include "src/gen/bank00_ce80/bodies.h"
#include "tests/gen/bank00_a400/colour_block_copy_listing.h"
#include "tests/gen/bank00_a400/colour_set_listing.h"

namespace palette_kit {

// Passed as the last argument of immediate lines whose operand is a word.
constexpr bool w = true;

// Each entry is an LDA of its offset followed by a BRA, 5 bytes in all, so the addresses step by 5
// while the offsets are not in address order.
struct object_entry {
    uint16_t at, offset;
    compiled_body_fn body;
};
inline const object_entry object_entries[8] = {
    {0xCE87, 0x067C, bank_00_CE87_M0X0}, {0xCE8C, 0x0694, bank_00_CE8C_M0X0}, {0xCE91, 0x06AC, bank_00_CE91_M0X0},
    {0xCE96, 0x06C4, bank_00_CE96_M0X0}, {0xCE9B, 0x06DC, bank_00_CE9B_M0X0}, {0xCEA0, 0x070C, bank_00_CEA0_M0X0},
    {0xCEA5, 0x06F4, bank_00_CEA5_M0X0}, {0xCEAA, 0x0724, bank_00_CEAA_M0X0},
};

// The source is an address in bank $C6, and colours packs the first colour (high byte) with the
// count (low byte).
struct block {
    uint16_t source, colours;
};
struct fixed_command {
    uint16_t at;
    std::vector<block> blocks;
    compiled_body_fn body;
};
// The list is built once; its order is the order in which fixed_at finds the commands.
inline const std::vector<fixed_command>& fixed_commands() {
    static const std::vector<fixed_command> list = [] {
        std::vector<fixed_command> c = {
            {0xD03C, {{0x1E04, 0x0020}, {0x1E44, 0x8060}}, bank_00_D03C_M0X0},
            {0xD056, {{0x1564, 0x0040}, {0x13E4, 0x4040}, {0x1464, 0x8080}}, bank_00_D056_M0X0},
            {0xD07D, {{0x1F04, 0x0060}}, bank_00_D07D_M0X0},
            {0xD08A, {{0x22E4, 0x0000}}, bank_00_D08A_M0X0},
            {0xD0AC, {{0x4544, 0x0000}}, bank_00_D0AC_M0X0},
            {0xD0B9, {{0x4744, 0x0000}}, bank_00_D0B9_M0X0},
            {0xD120, {{0x4504, 0xF010}}, bank_00_D120_M0X0},
            {0xD12D, {{0x4524, 0xE010}}, bank_00_D12D_M0X0},
        };
        const compiled_body_fn palettes[13] = {
            bank_00_D13A_M0X0, bank_00_D154_M0X0, bank_00_D16E_M0X0, bank_00_D188_M0X0, bank_00_D1A2_M0X0,
            bank_00_D1BC_M0X0, bank_00_D1D6_M0X0, bank_00_D1F0_M0X0, bank_00_D20A_M0X0, bank_00_D224_M0X0,
            bank_00_D23E_M0X0, bank_00_D258_M0X0, bank_00_D272_M0X0,
        };
        // Each palette load is two 13-byte loads, 26 bytes in all: k = 1 sits at $D154 and copies
        // colours $00-$7F from $2D04 and colours $80-$FF from $2E04.
        for (uint16_t k = 0; k < 13; k++)
            c.push_back({uint16_t(0xD13A + 26 * k),
                         {{uint16_t(0x2B04 + 0x200 * k), 0x0080}, {uint16_t(0x2C04 + 0x200 * k), 0x8080}},
                         palettes[k]});
        return c;
    }();
    return list;
}

// The command's code is 19 bytes long, so the source table begins at at + $13 and the Y-word table
// right after its entries words; $CF28 gives $CF3B and then $CF53.
struct table_command {
    uint16_t at, sources, y_words, entries;
    compiled_body_fn body;
};
inline const table_command table_commands[4] = {
    {0xCF28, 0xCF3B, 0xCF53, 12, bank_00_CF28_M0X0},
    {0xCF6B, 0xCF7E, 0xCF9C, 15, bank_00_CF6B_M0X0},
    {0xCFBA, 0xCFCD, 0xCFDD, 8, bank_00_CFBA_M0X0},
    {0xCFED, 0xD000, 0xD01E, 15, bank_00_CFED_M0X0},
};
// Entry k of a table command: source $1000 + $40k, colours $10k, count 8.
inline uint16_t table_source(uint16_t k) { return uint16_t(0x1000 + 0x40 * k); }
// Entry k's Y word names colours $10k onwards, 8 of them: k = 3 gives $3008, so colours $30-$37
// are copied from $10C0.
inline uint16_t table_y_word(uint16_t k) { return uint16_t((0x10 * k) << 8 | 8); }

// Command 16's records: source, bank word, colours.
inline const uint16_t records[6][3] = {
    {0x0100, 0x00C6, 0x0010}, {0x0200, 0x00C6, 0x1008}, {0x0300, 0x80C6, 0x2004},
    {0x0400, 0x00C7, 0x2004}, {0x0500, 0x00C6, 0x3002}, {0x0600, 0x00C6, 0x4004},
};

// Each load is 13 bytes. The last one jumps with JML, so the copy routine's RTL returns to the
// command's caller, while the earlier ones use JSL and return to the next load.
inline void emit_load(asm_listing& l, uint16_t source, uint16_t colours, bool last) {
    l.line("LDA", am::imm, source, w);
    l.line("LDX", am::imm, 0x00C6, w);
    l.line("LDY", am::imm, colours, w);
    l.line(last ? "JML" : "JSL", am::lng, 0x00A694);
}

// Writes the word low byte first.
inline void put_word(asm_listing& l, uint16_t v) {
    l.bytes.push_back(uint8_t(v));
    l.bytes.push_back(uint8_t(v >> 8));
}

// The listings are laid out back to back, and each EXPECT_EQ pins a piece to its address, so a
// change in any piece's size is reported at the first address it moves.
inline void place_palette_commands(sa1_test_image& image) {
    image.place(0x00A694, colour_block_copy_listing());
    colour_set_kit::place_colour_set_listing(image);
    asm_listing o(0x00CE87);
    for (const object_entry& e : object_entries) {
        EXPECT_EQ(o.line("LDA", am::imm, e.offset, w), e.at);
        o.line("BRA", am::rel, 0xCEAF);
    }
    image.place(o.origin, o.bytes);

    asm_listing l(0x00CF28);
    for (const table_command& t : table_commands) {
        EXPECT_EQ(l.line("TXA"), t.at);
        l.line("ASL");
        l.line("TAX");
        // After the ASL, X is twice the entry number, and the tables are read in bank $00.
        l.line("LDA", am::lng_x, t.y_words);
        l.line("TAY");
        l.line("LDA", am::lng_x, t.sources);
        l.line("LDX", am::imm, 0x00C6, w);
        l.line("JML", am::lng, 0x00A694);
        EXPECT_EQ(l.here(), t.sources);
        for (uint16_t k = 0; k < t.entries; k++) put_word(l, table_source(k));
        EXPECT_EQ(l.here(), t.y_words);
        for (uint16_t k = 0; k < t.entries; k++) put_word(l, table_y_word(k));
    }
    // Emits the command at `at` only if one is listed there, and expects the listing to have
    // reached exactly that address.
    auto fixed_at = [&](uint16_t at) {
        for (const fixed_command& c : fixed_commands()) {
            if (c.at != at) continue;
            EXPECT_EQ(l.here(), at);
            for (size_t i = 0; i < c.blocks.size(); i++)
                emit_load(l, c.blocks[i].source, c.blocks[i].colours, i + 1 == c.blocks.size());
        }
    };
    for (uint16_t at : {0xD03C, 0xD056, 0xD07D, 0xD08A}) fixed_at(at);
    EXPECT_EQ(l.line("LDA", am::imm, 0x5A44, w), 0x00D097u);
    l.line("LDX", am::abs, 0x5AD3);
    l.line("BEQ", am::rel, 0xD0A2);
    l.line("LDA", am::imm, 0x6D44, w);
    l.line("LDX", am::imm, 0x00C6, w);
    l.line("LDY", am::imm, 0x0000, w);
    l.line("JML", am::lng, 0x00A694);
    for (uint16_t at : {0xD0AC, 0xD0B9}) fixed_at(at);
    EXPECT_EQ(l.line("LDA", am::abs, 0x53CF), 0x00D0C6u);
    l.line("ASL");
    l.line("STA", am::dp, 0xB0);
    l.line("ASL");
    l.line("CLC");
    l.line("ADC", am::dp, 0xB0);
    l.line("TAX");
    // The word at $D0FE+6n is the record's bank word, and BMI on its bit 15 skips straight to the
    // RTL.
    l.line("LDA", am::lng_x, 0x00D0FE);
    l.line("BMI", am::rel, 0xD0FB);
    // The bank word is carried through the stack into X, since A is then needed for the colours
    // and the source.
    l.line("PHA");
    l.line("LDA", am::lng_x, 0x00D100);
    l.line("TAY");
    l.line("LDA", am::lng_x, 0x00D0FC);
    l.line("PLX");
    EXPECT_EQ(l.line("JSL", am::lng, 0x00A694), 0x00D0E2u);
    l.line("LDA", am::abs, 0x53CF);
    l.line("CMP", am::imm, 0x0005, w);
    l.line("BNE", am::rel, 0xD0FB);
    emit_load(l, 0x04D4, 0xB010, true);
    // The records follow this RTL directly, at $D0FC.
    EXPECT_EQ(l.line("RTL"), 0x00D0FBu);
    for (const auto& r : records)
        for (uint16_t v : r) put_word(l, v);
    // Walks $D120-$D28B one command at a time; if nothing was emitted, the listing has not moved,
    // so the loop reports the address and stops instead of looping forever.
    for (uint16_t at = 0xD120; at < 0xD28C;) {
        fixed_at(at);
        if (uint16_t(l.here()) == at) {
            ADD_FAILURE() << "no fixed command at " << at;
            break;
        }
        at = uint16_t(l.here());
    }
    EXPECT_EQ(l.line("LDA", am::imm, 0x21E4, w), 0x00D28Cu);
    l.line("TYX");
    l.line("BEQ", am::rel, 0xD295);
    l.line("LDA", am::imm, 0x20E4, w);
    l.line("LDX", am::imm, 0x00C6, w);
    l.line("LDY", am::imm, 0x0080, w);
    l.line("JML", am::lng, 0x00A694);
    // The listing must end exactly where $D29F begins.
    EXPECT_EQ(l.here(), 0x00D29Fu);
    image.place(l.origin, l.bytes);
    // The words in bank $C6 hold their own addresses, so a copied colour shows which source
    // address it came from.
    place_self_addressed_bank_c6(image);
    // Bank $C7 too: one of command 16's records reads from there.
    for (uint32_t a = 0; a < 0x10000; a += 2) image.place(0xC70000 | a, {uint8_t(a), uint8_t(a >> 8 ^ 0xFF)});
}

}  // namespace palette_kit
