// Shared routines of the SPC700 interpreter: bus access, operand fetches,
// address modes, the stack and flag updates.
#pragma once
#include <cstdint>

#include "apu/spc700/spc700.h"
#include "runtime/apu/apu.h"

void spc_execute(spc700* s, uint8_t opcode);

// Only $F0-$FF (the I/O registers) and, while it is mapped, the boot ROM at
// $FFC0 up need the shell's bus; everything else is plain audio RAM.
inline bool spc_io_address(uint16_t address) { return uint16_t(address - 0xF0) < 0x10; }

inline uint8_t spc_read(spc700* s, uint16_t address) {
    snes_apu* apu = s->apu;
    if (spc_io_address(address)) return apu_bus_read(apu, address);
    if (address >= 0xFFC0 && apu->ipl_enabled) return apu_ipl_rom[address - 0xFFC0];
    return apu->ram[address];
}

inline void spc_write(spc700* s, uint16_t address, uint8_t value) {
    if (spc_io_address(address)) apu_bus_write(s->apu, address, value);
    else s->apu->ram[address] = value;
}

// A store: the target is read first (the value is discarded), then written.
inline void spc_store(spc700* s, uint16_t address, uint8_t value) {
    spc_read(s, address);
    spc_write(s, address, value);
}

inline uint8_t spc_fetch(spc700* s) {
    uint8_t v = spc_read(s, s->pc);
    s->pc = uint16_t(s->pc + 1);
    return v;
}

inline uint16_t spc_fetch16(spc700* s) {
    uint16_t lo = spc_fetch(s);
    return uint16_t(lo | spc_fetch(s) << 8);
}

// Direct-page address of an 8-bit offset.
inline uint16_t spc_dp(const spc700* s, uint8_t offset) { return uint16_t((s->p ? 0x100 : 0) | offset); }

inline uint16_t spc_addr_dp(spc700* s) { return spc_dp(s, spc_fetch(s)); }
inline uint16_t spc_addr_dp_x(spc700* s) { return spc_dp(s, uint8_t(spc_fetch(s) + s->x)); }
inline uint16_t spc_addr_dp_y(spc700* s) { return spc_dp(s, uint8_t(spc_fetch(s) + s->y)); }
inline uint16_t spc_addr_abs(spc700* s) { return spc_fetch16(s); }
inline uint16_t spc_addr_abs_x(spc700* s) { return uint16_t(spc_fetch16(s) + s->x); }
inline uint16_t spc_addr_abs_y(spc700* s) { return uint16_t(spc_fetch16(s) + s->y); }

// The word at a direct-page offset; the second byte wraps within the page.
inline uint16_t spc_read_dp_word(spc700* s, uint8_t offset) {
    uint16_t lo = spc_read(s, spc_dp(s, offset));
    return uint16_t(lo | spc_read(s, spc_dp(s, uint8_t(offset + 1))) << 8);
}

inline uint16_t spc_addr_dp_x_indirect(spc700* s) { return spc_read_dp_word(s, uint8_t(spc_fetch(s) + s->x)); }
inline uint16_t spc_addr_dp_indirect_y(spc700* s) { return uint16_t(spc_read_dp_word(s, spc_fetch(s)) + s->y); }

inline void spc_push(spc700* s, uint8_t v) {
    spc_write(s, uint16_t(0x100 | s->sp), v);
    s->sp = uint8_t(s->sp - 1);
}

inline uint8_t spc_pop(spc700* s) {
    s->sp = uint8_t(s->sp + 1);
    return spc_read(s, uint16_t(0x100 | s->sp));
}

inline void spc_push16(spc700* s, uint16_t v) {
    spc_push(s, uint8_t(v >> 8));
    spc_push(s, uint8_t(v));
}

inline uint16_t spc_pop16(spc700* s) {
    uint16_t lo = spc_pop(s);
    return uint16_t(lo | spc_pop(s) << 8);
}

inline uint8_t spc_nz(spc700* s, uint8_t v) {
    s->n = v >> 7;
    s->z = v == 0;
    return v;
}
