// The transfer-list dispatcher $D29F and its 33 targets as the tests place
// them, with the slot loader and unpacker they reach and a stand-in for the
// list runner at $00:976E that records A, X and Y of each call.
#pragma once
#include <cstdint>
#include <tuple>
#include <vector>

#include "src/gen/bank00_ce80/bodies.h"
#include "tests/gen/bank00_a400/decompressor_listing.h"
#include "tests/gen/bank00_a400/slot_pool_listing.h"

namespace transfer_kit {

// Passed as the last argument of line() on each immediate assembled as a 16-bit word.
constexpr bool w = true;

// Stand-in records: count x 6 at $02FE, then A, X, Y per call from $0300.
constexpr uint16_t calls_at = 0x02FE;
// Each call leaves a 6-byte record from $0300, with A at +0, X at +2 and Y at +4. The word at
// $02FE holds the byte offset of the next record, so after two calls it reads 12.
constexpr uint16_t records_at = 0x0300;

// One jump-table entry of $D29F. It holds the address stored in the table, the list word a plain
// entry loads into A, and the compiled body compared with the interpreter. Routines assembled one
// by one below have 0 as their list.
struct target {
    uint16_t at;
    uint16_t list;    // plain entries; 0 for the others
    compiled_body_fn body;
};
// Kept in jump-table order, so targets[i] is the word at $D2A9 + 2i. The 33rd entry, $D2EB, is the
// address just past the table, where the dispatcher's branch to itself sits.
inline const target targets[33] = {
    {0xD2ED, 0xD2F7, bank_00_D2ED_M0X0}, {0xD300, 0xD30A, bank_00_D300_M0X0}, {0xD31D, 0xD327, bank_00_D31D_M0X0},
    {0xD330, 0, bank_00_D330_M0X0},      {0xD369, 0xD373, bank_00_D369_M0X0}, {0xD37C, 0xD386, bank_00_D37C_M0X0},
    {0xD38F, 0xD399, bank_00_D38F_M0X0}, {0xD3A2, 0xD3AC, bank_00_D3A2_M0X0}, {0xD3B5, 0xD3BF, bank_00_D3B5_M0X0},
    {0xD3C8, 0, bank_00_D3C8_M0X0},      {0xD3F0, 0xD3FA, bank_00_D3F0_M0X0}, {0xD40B, 0, bank_00_D40B_M0X0},
    {0xD586, 0xD5A4, bank_00_D586_M0X0}, {0xD590, 0xD5BD, bank_00_D590_M0X0}, {0xD59A, 0xD5C6, bank_00_D59A_M0X0},
    {0xD5CF, 0xD5D9, bank_00_D5CF_M0X0}, {0xD5E2, 0xD5EC, bank_00_D5E2_M0X0}, {0xD5F5, 0xD5FF, bank_00_D5F5_M0X0},
    {0xD608, 0xD612, bank_00_D608_M0X0}, {0xD61B, 0xD625, bank_00_D61B_M0X0}, {0xD62E, 0xD638, bank_00_D62E_M0X0},
    {0xD641, 0xD64B, bank_00_D641_M0X0}, {0xD654, 0xD65E, bank_00_D654_M0X0}, {0xD667, 0xD671, bank_00_D667_M0X0},
    {0xD67A, 0xD684, bank_00_D67A_M0X0}, {0xD68D, 0xD697, bank_00_D68D_M0X0}, {0xD6A0, 0xD6AA, bank_00_D6A0_M0X0},
    {0xD6B3, 0xD6BD, bank_00_D6B3_M0X0}, {0xD6C6, 0xD6D0, bank_00_D6C6_M0X0}, {0xD6D9, 0, bank_00_D6D9_M0X0},
    {0xD6FB, 0xD705, bank_00_D6FB_M0X0}, {0xD70E, 0, bank_00_D70E_M0X0},     {0xD2EB, 0, bank_00_D2EB_M0X0},
};

// Row v of $D35A: a packed block at $C2:1000 + $10v.
inline uint32_t packed_block(uint16_t v) { return 0xC21000u + 0x10u * v; }
// Cell (n, c) of table t (0: $D466, 1: $D4F6): address and bank word.
inline uint16_t cell_address(int t, uint16_t n, uint16_t c) { return uint16_t(0x1000 + 0x100 * t + 0x10 * n + c); }
// Both words step by table, row and column, so every cell differs: table 1, row 3, column 1 gives
// address $1131 and bank word $2117. Only the bank word's low byte is compared by the tests.
inline uint16_t cell_bank(int t, uint16_t n, uint16_t c) { return uint16_t(0x2100 + 0x10 * t + 2 * n + c); }

// A plain entry is 10 bytes: A takes the list, X is cleared and the jump is long. The runner's RTL
// therefore returns straight to the entry's caller, and Y arrives untouched.
inline void plain(asm_listing& l, uint16_t list) {
    l.line("LDA", am::imm, list, w);
    l.line("LDX", am::imm, 0x0000, w);
    l.line("JML", am::lng, 0x00976E);
}

// TYX copies Y into X and sets Z from it. When Y is 0, the BEQ at at + 4 lands on the LDX at at +
// 9 with A still holding first. Any other Y, $8000 and $FFFF included, falls through and loads
// second.
inline void by_y(asm_listing& l, uint16_t first, uint16_t second) {
    const uint16_t at = uint16_t(l.here());
    l.line("LDA", am::imm, first, w);
    l.line("TYX");
    l.line("BEQ", am::rel, at + 9u);
    l.line("LDA", am::imm, second, w);
    l.line("LDX", am::imm, 0x0000, w);
    l.line("JML", am::lng, 0x00976E);
}

// The dispatcher takes its index in A. CMP #$0021 with a BCS to its own address spins for any A of
// $21 or above; the compare is unsigned, so $8000 spins too. Otherwise ASL makes the index a word
// offset for JMP ($D2A9,X).
inline void place_transfer_lists(sa1_test_image& image) {
    asm_listing l(0x00D29F);
    l.line("CMP", am::imm, 0x0021, w);
    l.line("BCS", am::rel, 0xD2A2);
    l.line("ASL");
    l.line("TAX");
    l.line("JMP", am::abs_ind_x, 0xD2A9);
    // The 33 words go right after the JMP, little-endian, filling $D2A9 up to $D2EB.
    for (const target& t : targets) {
        l.bytes.push_back(uint8_t(t.at));
        l.bytes.push_back(uint8_t(t.at >> 8));
    }
    // Index $20 lands here, on a branch to itself.
    EXPECT_EQ(l.line("BRA", am::rel, 0xD2EB), 0x00D2EBu);
    image.place(l.origin, l.bytes);
    for (const target& t : targets) {
        if (t.list == 0) continue;
        asm_listing p(t.at);
        plain(p, t.list);
        image.place(p.origin, p.bytes);
    }
    // $D3C8 runs two lists. The first is entered by JSL, so control comes back at $D3CE; the
    // second is a plain tail jump.
    asm_listing two(0x00D3C8);
    two.line("LDA", am::imm, 0xD3DC, w);
    two.line("LDX", am::imm, 0x0000, w);
    EXPECT_EQ(two.line("JSL", am::lng, 0x00976E), 0x00D3CEu);
    plain(two, 0xD3E7);
    image.place(two.origin, two.bytes);
    for (const auto& [at, first, second] : {std::tuple{0xD6D9, 0xD6E9, 0xD6F2}, {0xD70E, 0xD71E, 0xD727}}) {
        asm_listing s{uint32_t(at)};
        by_y(s, uint16_t(first), uint16_t(second));
        image.place(s.origin, s.bytes);
    }
    // A = 3 × [$53CF] via ASL then ADC, which holds in binary mode while ASL leaves the carry
    // clear. The product indexes 3-byte long pointers at $D35A. With $53CF = 2, X = 6: A gets the
    // pointer's low word $1020 and X's low byte its bank $C2. $BED3 then unpacks the block and
    // $D351 runs as the list.
    asm_listing u(0x00D330);
    u.line("LDA", am::abs, 0x53CF);
    u.line("ASL");
    u.line("ADC", am::abs, 0x53CF);
    u.line("TAX");
    u.line("LDA", am::lng_x, 0x00D35A);
    u.line("PHA");
    u.line("LDA", am::lng_x, 0x00D35C);
    u.line("TAX");
    u.line("PLA");
    EXPECT_EQ(u.line("JSL", am::lng, 0x00BED3), 0x00D343u);
    plain(u, 0xD351);
    EXPECT_EQ(u.here(), 0x00D351u);
    image.place(u.origin, u.bytes);
    // Five 3-byte little-endian pointers; row v points at packed_block(v).
    std::vector<uint8_t> rows;
    for (uint16_t v = 0; v < 5; v++) {
        const uint32_t a = packed_block(v);
        rows.insert(rows.end(), {uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16)});
        // A literal run of three bytes, then the end.
        image.place(a, {0x02, uint8_t(0x41 + v), uint8_t(0x51 + v), uint8_t(0x61 + v), 0xFF});
    }
    image.place(0x00D35A, rows);

    // A negative Y goes to $D442. Otherwise X = 4Y, plus 2 when the low byte at $C0:7FD9 is
    // nonzero, then doubled to 8Y or 8Y + 4. A nonzero $5AD3 word reads $D4F6 instead of $D466. A
    // ends holding the cell address, X the bank word and Y $4000 before the jump to $AB81. For
    // example, Y = 3 with a nonzero region gives offset $1C.
    asm_listing c(0x00D40B);
    c.line("TYA");
    c.line("BMI", am::rel, 0xD442);
    c.line("ASL");
    c.line("ASL");
    c.line("TAX");
    c.line("LDA", am::lng, 0xC07FD9);
    c.line("AND", am::imm, 0x00FF, w);
    c.line("BEQ", am::rel, 0xD41C);
    c.line("INX");
    c.line("INX");
    EXPECT_EQ(c.line("TXA"), 0x00D41Cu);
    c.line("ASL");
    c.line("TAX");
    c.line("LDA", am::abs, 0x5AD3);
    c.line("BNE", am::rel, 0xD430);
    c.line("LDA", am::lng_x, 0x00D466);
    c.line("TAY");
    c.line("LDA", am::lng_x, 0x00D468);
    c.line("TAX");
    c.line("BRA", am::rel, 0xD43A);
    EXPECT_EQ(c.line("LDA", am::lng_x, 0x00D4F6), 0x00D430u);
    c.line("TAY");
    c.line("LDA", am::lng_x, 0x00D4F8);
    c.line("TAX");
    EXPECT_EQ(c.line("TYA"), 0x00D43Au);
    c.line("LDY", am::imm, 0x4000, w);
    c.line("JML", am::lng, 0x00AB81);
    // On the negative-Y path, A keeps $D454 when the $5AD3 word is zero, and a nonzero word falls
    // through to $D45D. X is 0 either way when the runner is reached.
    EXPECT_EQ(c.line("LDA", am::imm, 0xD454, w), 0x00D442u);
    c.line("LDX", am::abs, 0x5AD3);
    c.line("BEQ", am::rel, 0xD44D);
    c.line("LDA", am::imm, 0xD45D, w);
    c.line("LDX", am::imm, 0x0000, w);
    c.line("JML", am::lng, 0x00976E);
    EXPECT_EQ(c.here(), 0x00D454u);
    image.place(c.origin, c.bytes);
    // Each table has 18 rows of two cells, each cell an address word then a bank word. That is 8
    // bytes a row and $90 a table, so table 1 starts at $D466 + $90 = $D4F6. Row n, column c sits
    // at offset 8n + 4c, and its bank word is 2 bytes further, read through $D468/$D4F8.
    std::vector<uint8_t> cells;
    for (int t = 0; t < 2; t++)
        for (uint16_t n = 0; n < 18; n++)
            for (uint16_t k = 0; k < 2; k++)
                for (uint16_t v : {cell_address(t, n, k), cell_bank(t, n, k)}) {
                    cells.push_back(uint8_t(v));
                    cells.push_back(uint8_t(v >> 8));
                }
    image.place(0x00D466, cells);

    // The list runner's stand-in.
    asm_listing r(0x00976E);
    r.line("PHX");
    r.line("LDX", am::abs, calls_at);
    r.line("STA", am::abs_x, records_at);
    r.line("TYA");
    r.line("STA", am::abs_x, records_at + 4u);
    r.line("PLA");
    r.line("STA", am::abs_x, records_at + 2u);
    for (int i = 0; i < 6; i++) r.line("INX");
    r.line("STX", am::abs, calls_at);
    r.line("RTL");
    image.place(r.origin, r.bytes);

    // The unpack front end and the unpacker; the slot loader and the pool.
    asm_listing unpack(0x00BED3);
    // PEA $7F7F followed by two PLB leaves B = $7F with the stack as it was after PHB. The test
    // finds the unpacked bytes at $7F:0000, and the last PLB restores the caller's bank.
    unpack.line("LDY", am::imm, 0x0000, w);
    unpack.line("PHB");
    unpack.line("PEA", am::abs, 0x7F7F);
    unpack.line("PLB");
    unpack.line("PLB");
    unpack.line("JSL", am::lng, 0x00AA63);
    unpack.line("PLB");
    unpack.line("RTL");
    image.place(0x00BED3, unpack.bytes);
    // The JSL above enters this listing at $AA63, $0E bytes past its start.
    image.place(0x00AA55, decompressor_listing());
    // $D40B's JML enters this listing at $AB81, 8 bytes past $AB79.
    image.place(0x00AB79, slot_pool_kit::setup_listing());
}

// Starts from the slot pool image and overlays the routines, tables and packed blocks on it.
inline sa1_test_image transfer_image() {
    sa1_test_image image = slot_pool_kit::pool_image();
    place_transfer_lists(image);
    return image;
}

}  // namespace transfer_kit
