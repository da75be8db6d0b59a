// The multitap test at $01:8611 and the PPU shadow reload at $C1:2FED as
// the tests place them.
#pragma once
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/gen/gen_kit.h"

namespace bank01_c1_kit {

// Marks the one 16-bit immediate, the AND #$00FF after REP #$30; every other immediate follows a
// SEP and is a byte.
constexpr bool w = true;

// The reload's register loads in order: shadow, register.
inline const std::vector<std::pair<uint16_t, uint16_t>>& reload_pairs() {
    // The pairs are listed in emission order, one LDA/STA per pair, and $6058 → $2125 is written
    // twice, first and sixth.
    static const std::vector<std::pair<uint16_t, uint16_t>> pairs = {
        {0x6058, 0x2125}, {0x6063, 0x2130}, {0x604F, 0x2106}, {0x6056, 0x2123}, {0x6057, 0x2124},
        {0x6058, 0x2125}, {0x6059, 0x2126}, {0x605A, 0x2127}, {0x605B, 0x2128}, {0x605C, 0x2129},
        {0x6066, 0x2133}, {0x605F, 0x212C}, {0x6060, 0x212D}, {0x604C, 0x2100},
    };
    return pairs;
}

// With B = 0 and 8-bit registers, $08 is cleared and $4016 is set to 1. Each pass reads $4016 and
// $4017 eight times, where LSR LSR moves bit 1 into carry and ROL builds a byte. The first pass
// fills $00/$02; after STZ $4016, the second fills $04/$06.
inline std::vector<uint8_t> multitap_listing() {
    asm_listing l(0x018611);
    l.line("PHB");
    l.line("PEA", am::abs, 0x0000);
    l.line("PLB");
    l.line("PLB");
    l.line("SEP", am::imm, 0x30);
    l.line("STZ", am::dp, 0x08);
    l.line("STZ", am::abs, 0x4016);
    l.line("LDA", am::imm, 0x01);
    l.line("STA", am::abs, 0x4016);
    for (uint8_t first : {0x00, 0x04}) {
        if (first == 0x04) l.line("STZ", am::abs, 0x4016);
        l.line("LDX", am::imm, 0x08);
        const uint32_t loop = l.here();
        for (const auto& [reg, dp] : {std::pair{0x4016u, first}, {0x4017u, uint8_t(first + 2)}}) {
            l.line("LDA", am::abs, reg);
            l.line("LSR");
            l.line("LSR");
            l.line("ROL", am::dp, dp);
        }
        l.line("DEX");
        l.line("BNE", am::rel, loop);
    }
    EXPECT_EQ(l.here(), 0x01864Cu);
    // A port scores when its first-pass byte is $FF and its second-pass byte is not. Port 1 stores
    // $80 in $08 and port 2 ORs in $40. After REP #$30, A returns $08 zero-extended.
    for (const auto& [latched, released, flag] : {std::tuple{0x00, 0x04, 0x80}, {0x02, 0x06, 0x40}}) {
        const uint16_t next = flag == 0x80 ? 0x865C : 0x866E;
        l.line("LDA", am::dp, latched);
        l.line("CMP", am::imm, 0xFF);
        l.line("BNE", am::rel, next);
        l.line("LDA", am::dp, released);
        l.line("CMP", am::imm, 0xFF);
        l.line("BEQ", am::rel, next);
        l.line("LDA", am::imm, flag);
        if (flag == 0x40) l.line("ORA", am::dp, 0x08);
        l.line("STA", am::dp, 0x08);
    }
    EXPECT_EQ(l.line("REP", am::imm, 0x30), 0x01866Eu);
    l.line("PLB");
    l.line("LDA", am::dp, 0x08);
    l.line("AND", am::imm, 0x00FF, w);
    EXPECT_EQ(l.line("RTS"), 0x018676u);
    return l.bytes;
}

// If $6002 & $30 is zero, the routine returns at once through the RTL at $C12FF8; otherwise the
// BNE lands just past it. Channel 2 then copies $60 bytes from $40:6300 to CGRAM through $2122,
// starting at address 0, and $420B = 4 starts the copy.
inline std::vector<uint8_t> reload_listing() {
    asm_listing l(0xC12FED);
    l.line("PHP");
    l.line("SEP", am::imm, 0x20);
    l.line("LDA", am::abs, 0x6002);
    l.line("AND", am::imm, 0x30);
    l.line("BNE", am::rel, 0x2FF9);
    l.line("PLP");
    EXPECT_EQ(l.line("RTL"), 0xC12FF8u);
    const std::pair<int, uint16_t> dma[] = {{0x60, 0x4325}, {-1, 0x4326}, {0x00, 0x4322}, {0x63, 0x4323},
                                            {0x40, 0x4324}, {0x22, 0x4321}, {-1, 0x4320},  {-1, 0x2121},
                                            {0x04, 0x420B}};
    for (const auto& [value, reg] : dma) {
        if (value < 0) {
            l.line("STZ", am::abs, reg);
        } else {
            l.line("LDA", am::imm, uint32_t(value));
            l.line("STA", am::abs, reg);
        }
    }
    l.line("LDA", am::abs, 0x6050);
    l.line("STA", am::abs, 0x2107);
    // A nonzero $40:001C takes the BG1 scroll bytes from $40:36ED/$36EE and $36F1/$36F2. Zero
    // branches to $C1304A and takes them from $606F/$6070 and $6073/$6074. Each scroll register is
    // written twice, low byte then high.
    l.line("LDA", am::lng, 0x40001C);
    l.line("BEQ", am::rel, 0x304A);
    for (const auto& [source, reg] : {std::pair{0x4036EDu, 0x210Du}, {0x4036EEu, 0x210Du}, {0x4036F1u, 0x210Eu},
                                      {0x4036F2u, 0x210Eu}}) {
        l.line("LDA", am::lng, source);
        l.line("STA", am::abs, reg);
    }
    l.line("BRA", am::rel, 0x3064);
    for (const auto& [source, reg] : {std::pair{0x606Fu, 0x210Du}, {0x6070u, 0x210Du}, {0x6073u, 0x210Eu},
                                      {0x6074u, 0x210Eu}}) {
        if (source == 0x6073) l.line("LDA", am::imm, 0x58);
        l.line("LDA", am::abs, source);
        l.line("STA", am::abs, reg);
    }
    EXPECT_EQ(l.here(), 0xC13064u);
    // The shadow pairs go out in order before REP, PLP and the RTL at $C130BB.
    for (const auto& [shadow, reg] : reload_pairs()) {
        l.line("LDA", am::abs, shadow);
        l.line("STA", am::abs, reg);
    }
    l.line("REP", am::imm, 0x20);
    l.line("PLP");
    EXPECT_EQ(l.line("RTL"), 0xC130BBu);
    return l.bytes;
}

}  // namespace bank01_c1_kit
