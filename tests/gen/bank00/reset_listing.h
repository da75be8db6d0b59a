// The reset routine at $00:8000 as its bodies are compiled from, with
// everything it reaches: the table behind it, the SA-1 start-up at $00:8239
// (the SA-1's own program, a loop, right behind it), stubs for the sound
// start-up and the warm-reset check, and a main program at $C1:0012 cut
// short to one RTS. No test framework, so benchmarks place it too.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/gen/bank00_a400/listing_check.h"
#include "tests/support/asm65816.h"
#include "tests/support/sa1_test_image.h"

// Places the SA-1 start-up at $8239. It saves P and DB, sets DB to $00 with PHA/PLB, writes the
// listed registers, fills four words at $72A2–$72AF, stores $8294 at $2203, clears $2200 again,
// and restores DB and P before returning long.
inline void place_sa1_init(sa1_test_image& image) {
    asm_listing l(0x008239);
    l.line("PHP");
    // With 8-bit A and 16-bit index, LDA #imm takes one operand byte and LDX #imm takes two, which
    // fixes the listing's length.
    l.line("SEP", am::imm, 0x20);
    l.line("REP", am::imm, 0x10);
    l.line("PHB");
    l.line("LDA", am::imm, 0x00);
    l.line("PHA");
    l.line("PLB");
    // A value of -1 means STZ; any other value is loaded into A and stored.
    const std::pair<uint16_t, int> stores[] = {{0x2200, 0x20}, {0x2201, -1},  {0x2202, 0xA0}, {0x2220, -1},
                                               {0x2221, 0x01}, {0x2222, 0x02}, {0x2223, 0x03}, {0x2224, 0x03},
                                               {0x2228, 0x02}, {0x2226, 0x80}, {0x2229, 0xFF}};
    for (const auto& [reg, value] : stores) {
        if (value < 0) {
            l.line("STZ", am::abs, reg);
        } else {
            l.line("LDA", am::imm, uint32_t(value));
            l.line("STA", am::abs, reg);
        }
    }
    l.line("LDX", am::imm, 0x0000, true);
    l.line("STX", am::abs, 0x72A4);
    l.line("STX", am::abs, 0x72A2);
    l.line("LDX", am::imm, 0xFFFF, true);
    l.line("STX", am::abs, 0x72AC);
    l.line("STX", am::abs, 0x72AE);
    l.line("LDX", am::imm, 0x8294, true);
    l.line("STX", am::abs, 0x2203);
    l.line("STZ", am::abs, 0x2200);
    l.line("PLB");
    l.line("PLP");
    l.line("RTL");
    // The SA-1 program is placed at $8294, so the listing must end exactly there. Any change in
    // operand widths would break this check.
    asm_expect_at(l.here(), 0x008294);
    image.place(l.origin, l.bytes);
    image.place(0x008294, {0x80, 0xFE});  // the SA-1's program: BRA to itself
}

// Stores a zero word at seed, then has MVN copy count + 1 bytes from X to X + 1 in the same bank,
// carrying the zero forward. For example, $00FE at X = $1F00 moves 255 bytes and clears
// $1F00–$1FFF. The caller must have 16-bit A and index registers, and MVN leaves DB at bank.
inline void mvn_clear(asm_listing& l, uint32_t seed, uint16_t x, uint16_t count, uint8_t bank) {
    l.line("LDA", am::imm, 0x0000, true);
    l.line("STA", am::lng, seed);
    l.line("LDX", am::imm, x, true);
    l.line("LDY", am::imm, uint16_t(x + 1), true);
    l.line("LDA", am::imm, count, true);
    l.line("MVN", am::block, uint32_t(bank) << 8 | bank);
}

// For value ≥ 0, LDA #value is emitted first. For 0 those two bytes are dropped again, which
// assumes 8-bit A. For -1, STZ is emitted. Any other negative value falls through to a bare STA of
// whatever A holds.
inline void stores(asm_listing& l, const std::vector<std::pair<uint16_t, int>>& rows) {
    for (const auto& [address, value] : rows) {
        if (value >= 0) l.line("LDA", am::imm, uint32_t(value));
        if (value == 0 || value == -1) {
            if (value == 0) l.bytes.resize(l.bytes.size() - 2);  // zero: STZ alone
            l.line("STZ", am::abs, address);
        } else {
            l.line("STA", am::abs, address);
        }
    }
}

inline void place_reset(sa1_test_image& image) {
    asm_listing l(0x008000);
    // CLC then XCE switch to native mode before REP can select 16-bit widths.
    l.line("CLC");
    l.line("XCE");
    l.line("SEP", am::imm, 0x30);
    l.line("STZ", am::abs, 0x4200);
    l.line("REP", am::imm, 0x30);
    // Clears the stack page $1F00–$1FFF before S is set to $1FFF inside it.
    mvn_clear(l, 0x7E1F00, 0x1F00, 0x00FE, 0x00);
    // These address checks pin the listing, so the reset tests' fixed addresses such as $81D8 and
    // $81E3 stay correct.
    asm_expect_at(l.here(), 0x00801C);
    l.line("LDX", am::imm, 0x1FFF, true);
    l.line("TXS");
    l.line("LDA", am::imm, 0x3600, true);
    l.line("TCD");
    l.line("JSL", am::lng, 0x008239);
    // MVN leaves DB at $40, so PHB/PLB restore the earlier DB. The clear covers $40:6000–$7FFE and
    // stops one byte short of $7FFF.
    l.line("PHB");
    mvn_clear(l, 0x406000, 0x6000, 0x1FFD, 0x40);
    l.line("PLB");
    // 8-bit A is needed for every stores() call that follows, including its two-byte drop for
    // zero.
    l.line("SEP", am::imm, 0x20);
    asm_expect_at(l.here(), 0x00803F);
    // -1: STZ; -2: STA of the value A holds; else LDA #value / STA (0 too).
    std::vector<std::pair<uint16_t, int>> picture = {{0x2100, 0x80}, {0x604C, -2}, {0x6097, -2}, {0x602E, -1},
                                                     {0x602F, -1}};
    for (uint16_t a : {0x2101, 0x604D, 0x2102, 0x2103, 0x2105, 0x604E, 0x2106, 0x604F, 0x2107, 0x6050, 0x2108,
                       0x6051, 0x2109, 0x6052, 0x210A, 0x6053, 0x210B, 0x6054, 0x210C, 0x6055})
        picture.push_back({a, -1});
    // Each register here gets two STZ, followed by one STZ to its shadow address.
    for (const auto& [reg, copy] : {std::pair{0x210D, 0x606F}, {0x210E, 0x6073}, {0x210F, 0x6077},
                                    {0x2110, 0x607B}, {0x2111, 0x607F}, {0x2112, 0x6083}, {0x2113, 0x6085},
                                    {0x2114, 0x6087}}) {
        picture.push_back({uint16_t(reg), -1});
        picture.push_back({uint16_t(reg), -1});
        picture.push_back({uint16_t(copy), -1});
    }
    // Among these, $211B and $211E each get $00 and then $01.
    picture.insert(picture.end(), {{0x2115, 0x80}, {0x2116, -1}, {0x2117, -1}, {0x211A, -1}, {0x6089, 0xFF},
                                   {0x608A, -2}, {0x211B, -1}, {0x211B, 0x01}, {0x211C, -1}, {0x211C, -1},
                                   {0x211D, -1}, {0x211D, -1}, {0x211E, -1}, {0x211E, 0x01}, {0x211F, -1},
                                   {0x211F, -1}, {0x2120, -1}, {0x2120, -1}, {0x2121, -1}});
    for (uint16_t a : {0x2123, 0x6056, 0x2124, 0x6057, 0x2125, 0x6058, 0x2126, 0x6059, 0x2127, 0x605A, 0x2128,
                       0x605B, 0x2129, 0x605C, 0x212A, 0x605D, 0x212B, 0x605E})
        picture.push_back({a, -1});
    picture.insert(picture.end(), {{0x212C, 0x17}, {0x605F, -2}});
    for (uint16_t a : {0x212D, 0x6060, 0x212E, 0x6061, 0x212F, 0x6062, 0x2130, 0x6063, 0x2131, 0x6064})
        picture.push_back({a, -1});
    picture.insert(picture.end(), {{0x2132, 0xE0}, {0x6065, -1}, {0x6067, -1}, {0x6069, -1}, {0x606B, -1},
                                   {0x2133, -1}, {0x6066, -1}});
    stores(l, picture);
    asm_expect_at(l.here(), 0x008188);
    // $4202 gets $FF and then $00. $6003 is cleared between $420C and $420D.
    stores(l, {{0x4200, -1}, {0x6002, -1}, {0x4202, 0xFF}, {0x4202, -1}, {0x4203, -1}, {0x4204, -1},
               {0x4205, -1}, {0x4206, -1}, {0x4207, -1}, {0x4208, -1}, {0x4209, -1}, {0x420A, -1},
               {0x420B, -1}, {0x420C, -1}, {0x6003, -1}, {0x420D, -1}});
    asm_expect_at(l.here(), 0x0081BA);
    // X is still 16-bit, since only A was narrowed. These LDX/STX pairs store the same words at
    // $6016 and $6018 as the $83B0 routine.
    l.line("LDX", am::imm, 0x8375, true);
    l.line("STX", am::abs, 0x6016);
    l.line("LDX", am::imm, 0x0000, true);
    l.line("STX", am::abs, 0x6018);
    l.line("REP", am::imm, 0x30);
    // 57,327 bytes are moved, which with the seed word clears $7E:2000–$FFEF.
    mvn_clear(l, 0x7E2000, 0x2000, 0xDFEE, 0x7E);
    asm_expect_at(l.here(), 0x0081DB);
    // PEA pushes $40 twice, and the two PLB pull both bytes. This sets DB to $40, replacing the
    // $7E left by MVN, and leaves S unchanged.
    l.line("PEA", am::abs, 0x4040);
    l.line("PLB");
    l.line("PLB");
    // Copies words from $00:8216 + X to $7E:0220 + X while X < $23. X runs 0, 2, … $22, which is
    // 18 passes and 36 bytes, the last of them the SA-1 start-up's first byte.
    l.line("LDX", am::imm, 0x0000, true);
    l.line("LDA", am::lng_x, 0x008216);
    l.line("STA", am::lng_x, 0x7E0220);
    l.line("INX");
    l.line("INX");
    l.line("CPX", am::imm, 0x0023, true);
    // The branch returns to the LDA at $81E3 while the compare leaves carry clear.
    l.line("BCC", am::rel, 0x81E3);
    // With DB = $40, these four stores clear bytes in bank $40.
    for (uint16_t a : {0x6014, 0x6028, 0x60AD, 0x60B1}) l.line("STZ", am::abs, a);
    l.line("JSL", am::lng, 0x00DD61);
    l.line("SEP", am::imm, 0x20);
    l.line("LDA", am::imm, 0x01);
    l.line("STA", am::abs, 0x6002);
    l.line("STA", am::abs, 0x4200);
    l.line("REP", am::imm, 0x20);
    l.line("JSL", am::lng, 0x00A411);
    asm_expect_at(l.here(), 0x008212);
    l.line("JML", am::lng, 0xC10012);
    asm_expect_at(l.here(), 0x008216);  // 534 bytes
    image.place(l.origin, l.bytes);
    // The 35 bytes behind the routine, then the SA-1 start-up.
    std::vector<uint8_t> table;
    // The 35 distinct bytes $A0 to $C2 make each copied byte recognisable in $7E:0220 onward.
    for (int i = 0; i < 35; i++) table.push_back(uint8_t(0xA0 + i));
    image.place(0x008216, table);
    place_sa1_init(image);
    // Sound start-up and warm-reset check: 16-bit A, a mark in the direct
    // page (SA-1 I-RAM at D = $3600), long return.
    for (const auto& [at, mark] : {std::pair{0x00DD61u, 0x10u}, {0x00A411u, 0x12u}}) {
        asm_listing s(at);
        s.line("REP", am::imm, 0x20);
        s.line("LDA", am::imm, at & 0xFFFF, true);
        s.line("STA", am::dp, mark);
        s.line("RTL");
        image.place(s.origin, s.bytes);
    }
    // The main program, cut short: it returns through the two bytes above
    // the stack ($00:2000, cleared), which ends the test's run.
    asm_listing m(0xC10012);
    m.line("RTS");
    image.place(m.origin, m.bytes);
}
