// Listings more than one test places: the SA-1 start-up at $00:8239 with
// the SA-1's own program (a loop) right behind it, the reset routine and
// the picture-register upload at $00:83CE.
#pragma once
#include <utility>
#include <vector>

#include "tests/gen/bank00/bank00_kit.h"

inline void place_sa1_init(sa1_test_image& image) {
    asm_listing l(0x008239);
    l.line("PHP");
    l.line("SEP", am::imm, 0x20);
    l.line("REP", am::imm, 0x10);
    l.line("PHB");
    l.line("LDA", am::imm, 0x00);
    l.line("PHA");
    l.line("PLB");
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
    EXPECT_EQ(l.bytes.size(), 91u);
    image.place(l.origin, l.bytes);
    image.place(0x008294, {0x80, 0xFE});  // the SA-1's program: BRA to itself
}

inline void mvn_clear(asm_listing& l, uint32_t seed, uint16_t x, uint16_t count, uint8_t bank) {
    l.line("LDA", am::imm, 0x0000, true);
    l.line("STA", am::lng, seed);
    l.line("LDX", am::imm, x, true);
    l.line("LDY", am::imm, uint16_t(x + 1), true);
    l.line("LDA", am::imm, count, true);
    l.line("MVN", am::block, uint32_t(bank) << 8 | bank);
}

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

// The reset routine with everything it reaches: the table behind it, the
// SA-1 start-up, stubs for the sound start-up and the warm-reset check, and
// a main program at $C1:0012 cut short to one RTS.
inline void place_reset(sa1_test_image& image) {
    asm_listing l(0x008000);
    l.line("CLC");
    l.line("XCE");
    l.line("SEP", am::imm, 0x30);
    l.line("STZ", am::abs, 0x4200);
    l.line("REP", am::imm, 0x30);
    mvn_clear(l, 0x7E1F00, 0x1F00, 0x00FE, 0x00);
    EXPECT_EQ(l.here(), 0x00801Cu);
    l.line("LDX", am::imm, 0x1FFF, true);
    l.line("TXS");
    l.line("LDA", am::imm, 0x3600, true);
    l.line("TCD");
    l.line("JSL", am::lng, 0x008239);
    l.line("PHB");
    mvn_clear(l, 0x406000, 0x6000, 0x1FFD, 0x40);
    l.line("PLB");
    l.line("SEP", am::imm, 0x20);
    EXPECT_EQ(l.here(), 0x00803Fu);
    // -1: STZ; -2: STA of the value A holds; else LDA #value / STA (0 too).
    std::vector<std::pair<uint16_t, int>> picture = {{0x2100, 0x80}, {0x604C, -2}, {0x6097, -2}, {0x602E, -1},
                                                     {0x602F, -1}};
    for (uint16_t a : {0x2101, 0x604D, 0x2102, 0x2103, 0x2105, 0x604E, 0x2106, 0x604F, 0x2107, 0x6050, 0x2108,
                       0x6051, 0x2109, 0x6052, 0x210A, 0x6053, 0x210B, 0x6054, 0x210C, 0x6055})
        picture.push_back({a, -1});
    for (const auto& [reg, copy] : {std::pair{0x210D, 0x606F}, {0x210E, 0x6073}, {0x210F, 0x6077},
                                    {0x2110, 0x607B}, {0x2111, 0x607F}, {0x2112, 0x6083}, {0x2113, 0x6085},
                                    {0x2114, 0x6087}}) {
        picture.push_back({uint16_t(reg), -1});
        picture.push_back({uint16_t(reg), -1});
        picture.push_back({uint16_t(copy), -1});
    }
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
    EXPECT_EQ(l.here(), 0x008188u);
    stores(l, {{0x4200, -1}, {0x6002, -1}, {0x4202, 0xFF}, {0x4202, -1}, {0x4203, -1}, {0x4204, -1},
               {0x4205, -1}, {0x4206, -1}, {0x4207, -1}, {0x4208, -1}, {0x4209, -1}, {0x420A, -1},
               {0x420B, -1}, {0x420C, -1}, {0x6003, -1}, {0x420D, -1}});
    EXPECT_EQ(l.here(), 0x0081BAu);
    l.line("LDX", am::imm, 0x8375, true);
    l.line("STX", am::abs, 0x6016);
    l.line("LDX", am::imm, 0x0000, true);
    l.line("STX", am::abs, 0x6018);
    l.line("REP", am::imm, 0x30);
    mvn_clear(l, 0x7E2000, 0x2000, 0xDFEE, 0x7E);
    EXPECT_EQ(l.here(), 0x0081DBu);
    l.line("PEA", am::abs, 0x4040);
    l.line("PLB");
    l.line("PLB");
    l.line("LDX", am::imm, 0x0000, true);
    l.line("LDA", am::lng_x, 0x008216);
    l.line("STA", am::lng_x, 0x7E0220);
    l.line("INX");
    l.line("INX");
    l.line("CPX", am::imm, 0x0023, true);
    l.line("BCC", am::rel, 0x81E3);
    for (uint16_t a : {0x6014, 0x6028, 0x60AD, 0x60B1}) l.line("STZ", am::abs, a);
    l.line("JSL", am::lng, 0x00DD61);
    l.line("SEP", am::imm, 0x20);
    l.line("LDA", am::imm, 0x01);
    l.line("STA", am::abs, 0x6002);
    l.line("STA", am::abs, 0x4200);
    l.line("REP", am::imm, 0x20);
    l.line("JSL", am::lng, 0x00A411);
    EXPECT_EQ(l.here(), 0x008212u);
    l.line("JML", am::lng, 0xC10012);
    EXPECT_EQ(l.bytes.size(), 534u);
    image.place(l.origin, l.bytes);
    // The 35 bytes behind the routine, then the SA-1 start-up.
    std::vector<uint8_t> table;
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

// Shadow byte in the direct page and the register it is uploaded to.
struct pair_row {
    uint8_t shadow;
    uint16_t reg;
};
inline const pair_row upload_words[14] = {{0x4C, 0x2100}, {0x4E, 0x2105}, {0x50, 0x2107}, {0x52, 0x2109}, {0x54, 0x210B},
                            {0x56, 0x2123}, {0x57, 0x2124}, {0x59, 0x2126}, {0x5B, 0x2128}, {0x5D, 0x212A},
                            {0x5F, 0x212C}, {0x61, 0x212E}, {0x63, 0x2130}, {0x65, 0x2132}};
inline const pair_row upload_scrolls[12] = {{0x6F, 0x210D}, {0x70, 0x210D}, {0x73, 0x210E}, {0x74, 0x210E},
                              {0x77, 0x210F}, {0x78, 0x210F}, {0x7B, 0x2110}, {0x7C, 0x2110},
                              {0x7F, 0x2111}, {0x80, 0x2111}, {0x83, 0x2112}, {0x84, 0x2112}};
inline const pair_row upload_mode7[13] = {{0x89, 0x211A}, {0x8B, 0x211F}, {0x8C, 0x211F}, {0x8D, 0x2120}, {0x8E, 0x2120},
                            {0x8F, 0x211B}, {0x90, 0x211B}, {0x91, 0x211C}, {0x92, 0x211C}, {0x93, 0x211D},
                            {0x94, 0x211D}, {0x95, 0x211E}, {0x96, 0x211E}};

// The fade tick and picture-register upload at $00:83CE (16-bit entry, RTS).
inline void place_picture_upload(sa1_test_image& image) {
    asm_listing u(0x0083CE);
    u.line("SEP", am::imm, 0x20);
    u.line("LDA", am::dp, 0x2E);
    u.line("BEQ", am::rel, 0x83F8);
    u.line("DEC", am::dp, 0x2F);
    u.line("BPL", am::rel, 0x83F8);
    u.line("LDA", am::dp, 0x2D);
    u.line("STA", am::dp, 0x2F);
    u.line("LDA", am::dp, 0x4C);
    u.line("AND", am::imm, 0x0F);
    u.line("CLC");
    u.line("ADC", am::dp, 0x2E);
    u.line("BPL", am::rel, 0x83EC);
    u.line("LDA", am::imm, 0x80);
    u.line("STZ", am::abs, 0x6003);
    u.line("BRA", am::rel, 0x83F2);
    u.line("CMP", am::imm, 0x0F);
    u.line("BCC", am::rel, 0x83F6);
    u.line("LDA", am::imm, 0x0F);
    u.line("STZ", am::dp, 0x2E);
    u.line("STZ", am::dp, 0x2F);
    u.line("STA", am::dp, 0x4C);
    EXPECT_EQ(u.here(), 0x0083F8u);
    u.line("REP", am::imm, 0x30);
    for (const pair_row& w : upload_words) {
        u.line("LDA", am::dp, w.shadow);
        u.line("STA", am::abs, w.reg);
    }
    u.line("SEP", am::imm, 0x20);
    for (const pair_row& w : upload_scrolls) {
        u.line("LDA", am::dp, w.shadow);
        u.line("STA", am::abs, w.reg);
    }
    u.line("LDA", am::dp, 0x8A);
    u.line("BMI", am::rel, 0x84C3);
    for (const pair_row& w : upload_mode7) {
        u.line("LDA", am::dp, w.shadow);
        u.line("STA", am::abs, w.reg);
    }
    EXPECT_EQ(u.here(), 0x0084C3u);
    u.line("RTS");
    EXPECT_EQ(u.bytes.size(), 246u);
    image.place(u.origin, u.bytes);
}
