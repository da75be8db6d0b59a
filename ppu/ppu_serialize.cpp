// The "PPU0" save-state chunk: tag, length, the register block packed field by
// field, then CGRAM, OAM and VRAM, all little-endian.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "persist/stream/state_stream.h"
#include "ppu/ppu.h"

namespace {

constexpr uint32_t chunk_length = 66656;  // everything after the 8-byte head
constexpr uint32_t chunk_size = 8 + chunk_length;
constexpr uint8_t chunk_tag[4] = {'P', 'P', 'U', '0'};
static_assert(64 + ppu_cgram_words * 2 + ppu_oam_low_words * 2 + ppu_oam_high_bytes + ppu_vram_words * 2 ==
              chunk_length);

// The chunk is staged whole: a refused or short read then leaves the PPU as it was.
uint8_t chunk[chunk_size];

struct writer {
    uint8_t* at;
    void u8(uint8_t v) { *at++ = v; }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
};

struct reader {
    const uint8_t* at;
    uint8_t u8() { return *at++; }
    uint16_t u16() {
        const uint16_t lo = u8();
        return uint16_t(lo | u8() << 8);
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | uint32_t(u16()) << 16;
    }
};

void pack_regs(writer& w, const ppu_regs& r) {
    w.u8(r.inidisp);
    w.u8(r.obsel);
    w.u8(r.oamaddl);
    w.u8(r.oamaddh);
    w.u8(r.bgmode);
    w.u8(r.mosaic);
    for (uint8_t v : r.bgsc) w.u8(v);
    w.u16(r.bgnba);
    w.u8(r.m7sel);
    w.u8(r.setini);
    for (uint16_t v : r.hofs) w.u16(v);
    for (uint16_t v : r.vofs) w.u16(v);
    w.u16(uint16_t(r.m7a));
    w.u16(uint16_t(r.m7b));
    w.u16(uint16_t(r.m7c));
    w.u16(uint16_t(r.m7d));
    w.u16(r.m7x);
    w.u16(r.m7y);
    w.u16(r.m7hofs);
    w.u16(r.m7vofs);
    w.u16(r.fixed_colour);
    w.u32(r.window_select);
    for (uint8_t v : r.wh) w.u8(v);
    w.u16(r.window_logic);
    w.u8(r.tm);
    w.u8(r.ts);
    w.u8(r.tmw);
    w.u8(r.tsw);
    w.u8(r.cgadsub);
    w.u8(r.cgwsel);
}

void unpack_regs(reader& in, ppu_regs& r) {
    r.inidisp = in.u8();
    r.obsel = in.u8();
    r.oamaddl = in.u8();
    r.oamaddh = in.u8();
    r.bgmode = in.u8();
    r.mosaic = in.u8();
    for (uint8_t& v : r.bgsc) v = in.u8();
    r.bgnba = in.u16();
    r.m7sel = in.u8();
    r.setini = in.u8();
    for (uint16_t& v : r.hofs) v = in.u16();
    for (uint16_t& v : r.vofs) v = in.u16();
    r.m7a = int16_t(in.u16());
    r.m7b = int16_t(in.u16());
    r.m7c = int16_t(in.u16());
    r.m7d = int16_t(in.u16());
    r.m7x = in.u16();
    r.m7y = in.u16();
    r.m7hofs = in.u16();
    r.m7vofs = in.u16();
    r.fixed_colour = in.u16();
    r.window_select = in.u32();
    for (uint8_t& v : r.wh) v = in.u8();
    r.window_logic = in.u16();
    r.tm = in.u8();
    r.ts = in.u8();
    r.tmw = in.u8();
    r.tsw = in.u8();
    r.cgadsub = in.u8();
    r.cgwsel = in.u8();
}

// A word array in memory is its little-endian bytes on this host: the
// memories move as blocks (every state save, load and run-ahead step).
static_assert(std::endian::native == std::endian::little);
void pack_words(writer& w, const uint16_t* words, uint32_t count) {
    std::memcpy(w.at, words, size_t(count) * 2);
    w.at += size_t(count) * 2;
}

void pack(const ppu* p) {
    writer w{chunk};
    for (uint8_t c : chunk_tag) w.u8(c);
    w.u32(chunk_length);
    pack_regs(w, p->regs);
    pack_words(w, p->cgram, ppu_cgram_words);
    pack_words(w, p->oam, ppu_oam_low_words);
    for (uint8_t v : p->oam_high) w.u8(v);
    pack_words(w, p->vram, ppu_vram_words);
}

// Unpacks the words of one memory; true when any word differs.
bool unpack_words(reader& in, uint16_t* words, uint32_t count) {
    const size_t bytes = size_t(count) * 2;
    const bool changed = std::memcmp(words, in.at, bytes) != 0;
    if (changed) std::memcpy(words, in.at, bytes);
    in.at += bytes;
    return changed;
}

void unpack(ppu* p) {
    reader in{chunk + 8};
    unpack_regs(in, p->regs);
    unpack_words(in, p->cgram, ppu_cgram_words);
    bool oam_changed = unpack_words(in, p->oam, ppu_oam_low_words);
    oam_changed |= std::memcmp(p->oam_high, in.at, ppu_oam_high_bytes) != 0;
    std::memcpy(p->oam_high, in.at, ppu_oam_high_bytes);
    in.at += ppu_oam_high_bytes;
    const bool vram_changed = unpack_words(in, p->vram, ppu_vram_words);
    if (vram_changed) p->vram_changes += 1;
    if (oam_changed) p->oam_changes += 1;
}

bool head_is_valid() {
    reader in{chunk};
    uint8_t tag[4];
    for (uint8_t& c : tag) c = in.u8();
    return std::memcmp(tag, chunk_tag, sizeof tag) == 0 && in.u32() == chunk_length;
}

// A transfer no stream can satisfy sets the stream's error byte, so the
// caller's check after the pass sees the refusal.
void fail_stream(state_stream* s) { s->transfer(s, nullptr, UINT64_MAX); }

}  // namespace

bool ppu_serialize(ppu* p, state_stream* s) {
    if (p == nullptr || s == nullptr) return false;
    // Staged from the live PPU: saving sends it, loading overwrites it.
    pack(p);
    state_transfer(s, chunk, chunk_size);
    if (!head_is_valid()) {
        reader length{chunk + 4};
        std::fprintf(stderr, "[ppu] state refused: picture unit chunk head %02X %02X %02X %02X, length %u (expected "
                             "\"PPU0\", %u)\n", chunk[0], chunk[1], chunk[2], chunk[3], length.u32(), chunk_length);
        fail_stream(s);
        return false;
    }
    unpack(p);
    return true;
}
