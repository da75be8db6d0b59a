// Table-driven 65816 encoder for the instruction forms generated code lowers:
// tests write a routine as a listing of (mnemonic, mode, operand) and place
// the bytes in a synthetic image.
#pragma once
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

enum class am {
    imp,        // implied or accumulator
    imm,        // #: 8- or 16-bit by the width the caller gives
    dp,
    dp_x,
    abs,
    abs_x,
    abs_y,
    lng,
    lng_x,
    dp_ind_long,    // [dp]
    dp_ind_long_y,  // [dp],Y
    dp_ind_y,       // (dp),Y
    sr,             // sr,S
    rel,            // branch: operand is the target address (same bank)
    rel16,          // PER: operand is the target address
    abs_ind_x,      // (abs,X)
    block,          // MVN: operand = destination bank << 8 | source bank
};

struct asm_form {
    const char* mnemonic;
    am mode;
    uint8_t opcode;
};

inline const std::vector<asm_form>& asm_forms() {
    static const std::vector<asm_form> forms = [] {
        std::vector<asm_form> f;
        // The twelve modes of the read and store classes, in the order of
        // am::imm .. am::sr; 0 where a class lacks the mode.
        struct group {
            const char* mnemonic;
            uint8_t codes[11];  // imm dp dp_x abs abs_x abs_y lng lng_x [dp] [dp],y (dp),y ; sr below
            uint8_t sr;
        };
        const group groups[] = {
            {"LDA", {0xA9, 0xA5, 0xB5, 0xAD, 0xBD, 0xB9, 0xAF, 0xBF, 0xA7, 0xB7, 0xB1}, 0xA3},
            {"AND", {0x29, 0x25, 0x35, 0x2D, 0x3D, 0x39, 0x2F, 0x3F, 0x27, 0x37, 0x31}, 0x23},
            {"ORA", {0x09, 0x05, 0x15, 0x0D, 0x1D, 0x19, 0x0F, 0x1F, 0x07, 0x17, 0x11}, 0x03},
            {"EOR", {0x49, 0x45, 0x55, 0x4D, 0x5D, 0x59, 0x4F, 0x5F, 0x47, 0x57, 0x51}, 0x43},
            {"ADC", {0x69, 0x65, 0x75, 0x6D, 0x7D, 0x79, 0x6F, 0x7F, 0x67, 0x77, 0x71}, 0x63},
            {"SBC", {0xE9, 0xE5, 0xF5, 0xED, 0xFD, 0xF9, 0xEF, 0xFF, 0xE7, 0xF7, 0xF1}, 0xE3},
            {"CMP", {0xC9, 0xC5, 0xD5, 0xCD, 0xDD, 0xD9, 0xCF, 0xDF, 0xC7, 0xD7, 0xD1}, 0xC3},
            {"STA", {0x00, 0x85, 0x95, 0x8D, 0x9D, 0x99, 0x8F, 0x9F, 0x87, 0x97, 0x91}, 0x83},
        };
        const am order[] = {am::imm, am::dp,   am::dp_x,        am::abs,           am::abs_x,   am::abs_y,
                            am::lng, am::lng_x, am::dp_ind_long, am::dp_ind_long_y, am::dp_ind_y};
        for (const group& g : groups) {
            for (int i = 0; i < 11; i++)
                if (g.codes[i] != 0) f.push_back({g.mnemonic, order[i], g.codes[i]});
            f.push_back({g.mnemonic, am::sr, g.sr});
        }
        const asm_form rest[] = {
            {"LDX", am::imm, 0xA2}, {"LDX", am::dp, 0xA6},   {"LDX", am::abs, 0xAE}, {"LDX", am::abs_y, 0xBE},
            {"LDY", am::imm, 0xA0}, {"LDY", am::dp, 0xA4},   {"LDY", am::dp_x, 0xB4}, {"LDY", am::abs, 0xAC},
            {"LDY", am::abs_x, 0xBC}, {"STX", am::dp, 0x86}, {"STX", am::abs, 0x8E}, {"STY", am::dp, 0x84},
            {"STY", am::abs, 0x8C}, {"STZ", am::dp, 0x64},   {"STZ", am::dp_x, 0x74}, {"STZ", am::abs, 0x9C},
            {"STZ", am::abs_x, 0x9E}, {"CPX", am::imm, 0xE0}, {"CPX", am::dp, 0xE4}, {"CPX", am::abs, 0xEC},
            {"CPY", am::imm, 0xC0}, {"CPY", am::dp, 0xC4},   {"CPY", am::abs, 0xCC}, {"BIT", am::imm, 0x89},
            {"BIT", am::dp, 0x24},  {"BIT", am::abs, 0x2C},  {"INC", am::imp, 0x1A}, {"INC", am::dp, 0xE6},
            {"INC", am::abs, 0xEE}, {"DEC", am::imp, 0x3A},  {"DEC", am::dp, 0xC6}, {"DEC", am::abs, 0xCE},
            {"ASL", am::imp, 0x0A}, {"ASL", am::dp, 0x06},   {"ASL", am::abs, 0x0E}, {"LSR", am::imp, 0x4A},
            {"LSR", am::dp, 0x46},  {"LSR", am::abs, 0x4E},  {"ROL", am::imp, 0x2A}, {"ROL", am::dp, 0x26},
            {"ROL", am::abs, 0x2E}, {"ROR", am::imp, 0x6A},  {"TSB", am::dp, 0x04}, {"TSB", am::abs, 0x0C},
            {"TAX", am::imp, 0xAA}, {"TAY", am::imp, 0xA8},  {"TXA", am::imp, 0x8A}, {"TYA", am::imp, 0x98},
            {"TYX", am::imp, 0xBB}, {"TCD", am::imp, 0x5B},  {"TCS", am::imp, 0x1B}, {"TXS", am::imp, 0x9A},
            {"INX", am::imp, 0xE8}, {"INY", am::imp, 0xC8},  {"DEX", am::imp, 0xCA}, {"DEY", am::imp, 0x88},
            {"XBA", am::imp, 0xEB}, {"CLC", am::imp, 0x18},  {"SEC", am::imp, 0x38}, {"SEI", am::imp, 0x78},
            {"XCE", am::imp, 0xFB}, {"REP", am::imm, 0xC2},  {"SEP", am::imm, 0xE2}, {"PHA", am::imp, 0x48},
            {"PHX", am::imp, 0xDA}, {"PHY", am::imp, 0x5A},  {"PHB", am::imp, 0x8B}, {"PHK", am::imp, 0x4B},
            {"PHP", am::imp, 0x08}, {"PHD", am::imp, 0x0B},  {"PEA", am::abs, 0xF4}, {"PEI", am::dp, 0xD4},
            {"PER", am::rel16, 0x62}, {"PLA", am::imp, 0x68}, {"PLX", am::imp, 0xFA}, {"PLY", am::imp, 0x7A},
            {"PLB", am::imp, 0xAB}, {"PLP", am::imp, 0x28},  {"PLD", am::imp, 0x2B}, {"BPL", am::rel, 0x10},
            {"BMI", am::rel, 0x30}, {"BVC", am::rel, 0x50},  {"BVS", am::rel, 0x70}, {"BCC", am::rel, 0x90},
            {"BCS", am::rel, 0xB0}, {"BNE", am::rel, 0xD0},  {"BEQ", am::rel, 0xF0}, {"BRA", am::rel, 0x80},
            {"JMP", am::abs, 0x4C}, {"JML", am::lng, 0x5C},  {"JMP", am::abs_ind_x, 0x7C},
            {"JSR", am::abs, 0x20}, {"JSL", am::lng, 0x22},  {"JSR", am::abs_ind_x, 0xFC},
            {"RTS", am::imp, 0x60}, {"RTL", am::imp, 0x6B},  {"MVN", am::block, 0x54}, {"STP", am::imp, 0xDB},
            {"WAI", am::imp, 0xCB}, {"NOP", am::imp, 0xEA},
        };
        for (const asm_form& r : rest) f.push_back(r);
        return f;
    }();
    return forms;
}

inline uint32_t asm_operand_size(am mode, bool imm16) {
    switch (mode) {
    case am::imp: return 0;
    case am::imm: return imm16 ? 2 : 1;
    case am::abs:
    case am::abs_x:
    case am::abs_y:
    case am::rel16:
    case am::abs_ind_x:
    case am::block: return 2;
    case am::lng:
    case am::lng_x: return 3;
    default: return 1;
    }
}

inline const asm_form& asm_find(const char* mnemonic, am mode) {
    for (const asm_form& f : asm_forms())
        if (f.mode == mode && strcmp(f.mnemonic, mnemonic) == 0) return f;
    throw std::invalid_argument(std::string("no 65816 form ") + mnemonic);
}

// One instruction at `address` (its 16-bit part matters for branches and
// PER). REP and SEP always take one immediate byte.
inline std::vector<uint8_t> asm_encode(uint16_t address, const char* mnemonic, am mode, uint32_t operand = 0,
                                       bool imm16 = false) {
    const asm_form& form = asm_find(mnemonic, mode);
    const bool wide = imm16 && strcmp(mnemonic, "REP") != 0 && strcmp(mnemonic, "SEP") != 0;
    const uint32_t size = asm_operand_size(mode, wide);
    uint32_t value = operand;
    if (mode == am::rel) {
        const int32_t displacement = int32_t(uint16_t(operand)) - int32_t(uint16_t(address + 2));
        const int32_t wrapped = int16_t(uint16_t(displacement));
        if (wrapped < -128 || wrapped > 127) throw std::out_of_range("branch out of reach");
        value = uint8_t(wrapped);
    } else if (mode == am::rel16) {
        value = uint16_t(operand - (address + 3));
    } else if (mode == am::block) {
        // Destination bank first, then source.
        value = uint16_t(((operand >> 8) & 0xFF) | (operand & 0xFF) << 8);
    }
    std::vector<uint8_t> bytes{form.opcode};
    for (uint32_t i = 0; i < size; i++) bytes.push_back(uint8_t(value >> (8 * i)));
    return bytes;
}

// A listing assembled from an origin: each line is appended at the running
// address, which line() returns before appending.
struct asm_listing {
    uint32_t origin;
    std::vector<uint8_t> bytes;

    explicit asm_listing(uint32_t origin24) : origin(origin24) {}
    uint32_t here() const { return (origin & 0xFF0000) | uint16_t(origin + bytes.size()); }
    uint32_t line(const char* mnemonic, am mode = am::imp, uint32_t operand = 0, bool imm16 = false) {
        const uint32_t at = here();
        const std::vector<uint8_t> code = asm_encode(uint16_t(at), mnemonic, mode, operand, imm16);
        bytes.insert(bytes.end(), code.begin(), code.end());
        return at;
    }
};
