// Creation and reset, the run-ahead snapshot, and the "PPU0" chunk.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "persist/stream/state_stream.h"
#include "ppu/debug/mode7_capture.h"
#include "ppu_core_fixture.h"

namespace {

// The chunk is an 8-byte header (four tag bytes and a 32-bit length) followed by 64 register
// bytes, 512 CGRAM bytes, 512 OAM bytes, 32 OAM high-table bytes and 65536 VRAM bytes: 8 + 64 +
// 512 + 512 + 32 + 65536 = 66664.
constexpr size_t chunk_size = 66664;

// A PPU with distinct values in every register and memory.
void fill_ppu(ppu* p, uint8_t seed) {
    // Writes the 64 register bytes through a byte pointer, stepping by 7 so neighbouring bytes
    // differ, then fills each memory with its own formula, so a block stored at the wrong offset
    // or mixed with another would not compare equal.
    uint8_t* block = reinterpret_cast<uint8_t*>(&p->regs);
    for (int i = 0; i < 64; i++) block[i] = uint8_t(seed + i * 7);
    for (uint32_t i = 0; i < ppu_cgram_words; i++) p->cgram[i] = uint16_t(seed * 31 + i * 0x101);
    for (uint32_t i = 0; i < ppu_oam_low_words; i++) p->oam[i] = uint16_t(seed + i * 0x203);
    for (uint32_t i = 0; i < ppu_oam_high_bytes; i++) p->oam_high[i] = uint8_t(seed ^ i);
    for (uint32_t i = 0; i < ppu_vram_words; i++) p->vram[i] = uint16_t(seed + i * 0x9E37);
}

// The buffer is 16 bytes longer than the chunk and prefilled with 0xEE, so the position check
// catches a writer that goes past chunk_size; the vector is then trimmed to the bytes actually
// written.
std::vector<uint8_t> save_chunk(ppu* p) {
    std::vector<uint8_t> bytes(chunk_size + 16, 0xEE);
    state_buffer_stream out = state_buffer_stream_make(bytes.data(), bytes.size(), 0, true);
    EXPECT_TRUE(ppu_serialize(p, &out.ops));
    EXPECT_EQ(out.error, 0);
    EXPECT_EQ(out.position, chunk_size);
    bytes.resize(out.position);
    return bytes;
}

// Reads a little-endian word, so bytes 0x21, 0x43 at b[at] and b[at+1] give 0x4321.
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Compares only the register block and the four memories byte for byte; ports such as vram_addr
// and the change counters are left out on purpose.
bool same_memories(const ppu* a, const ppu* b) {
    return std::memcmp(&a->regs, &b->regs, sizeof a->regs) == 0 &&
           std::memcmp(a->cgram, b->cgram, sizeof a->cgram) == 0 && std::memcmp(a->oam, b->oam, sizeof a->oam) == 0 &&
           std::memcmp(a->oam_high, b->oam_high, sizeof a->oam_high) == 0 &&
           std::memcmp(a->vram, b->vram, sizeof a->vram) == 0;
}

// Reset must bring registers, memories and counters back to their start values but keep the output
// buffer, stride, flags and attached capture.
TEST(ppu_state, create_and_reset_start_values) {
    ppu_owner p;
    ASSERT_NE(p.p, nullptr);
    EXPECT_EQ(p->vram_inc, 1);
    EXPECT_EQ(p->sprites.enable, 1);
    EXPECT_EQ(p->sprites.line, -1);
    EXPECT_EQ(p->regs.inidisp, 0);

    uint32_t pixels[4];
    ppu_capture* capture = ppu_capture_create();
    ASSERT_TRUE(ppu_capture_attach(capture, p.p, 224));
    p->out_pixels = pixels;
    p->out_stride = 1024;
    p->out_flags = 9;
    fill_ppu(p.p, 3);
    p->vram_inc = 32;
    p->sprites.line = 40;
    // After reset vram[100] reads 0 even though fill_ppu wrote seed + 100 * 0x9E37 there, so reset
    // clears VRAM as well as the registers.
    ppu_reset(p.p);
    EXPECT_EQ(p->out_pixels, pixels);
    EXPECT_EQ(p->out_stride, 1024u);
    EXPECT_EQ(p->out_flags, 9u);
    EXPECT_EQ(p->capture, capture);
    EXPECT_EQ(p->vram_inc, 1);
    EXPECT_EQ(p->sprites.line, -1);
    EXPECT_EQ(p->vram[100], 0);
    EXPECT_EQ(p->regs.bgmode, 0);
    // Freeing the capture also detaches it, which is why p->capture reads null afterwards.
    ppu_capture_free(capture);
    EXPECT_EQ(p->capture, nullptr);
}

TEST(ppu_state, chunk_is_packed_field_by_field) {
    ppu_owner p;
    fill_ppu(p.p, 1);
    p->regs.inidisp = 0x8F;
    p->regs.bgnba = 0x4321;
    p->regs.hofs[2] = 0x0123;
    p->regs.m7b = -2;
    p->regs.fixed_colour = 0x7C1F;
    p->regs.window_select = 0x00ABCDEF;
    p->regs.window_logic = 0x0AE4;
    p->regs.cgwsel = 0x30;
    const std::vector<uint8_t> b = save_chunk(p.p);
    ASSERT_EQ(b.size(), chunk_size);
    // The length field 0x00010460 is 66656, which is chunk_size minus the 8 header bytes.
    const uint8_t head[8] = {'P', 'P', 'U', '0', 0x60, 0x04, 0x01, 0x00};  // length 66,656
    EXPECT_EQ(std::memcmp(b.data(), head, 8), 0);
    EXPECT_EQ(b[8 + 0], 0x8F);
    // Register fields sit at fixed byte offsets from 8: bgnba at 10, the hofs words from 14 at two
    // bytes each, so hofs[2] is at 14 + 4.
    EXPECT_EQ(le16(b, 8 + 10), 0x4321);
    EXPECT_EQ(le16(b, 8 + 14 + 2 * 2), 0x0123);
    // A negative m7b is stored as its 16-bit two's complement, -2 giving 0xFFFE.
    EXPECT_EQ(le16(b, 8 + 32), 0xFFFE);
    EXPECT_EQ(le16(b, 8 + 46), 0x7C1F);
    // window_select takes four bytes, least significant first: 0x00ABCDEF becomes EF CD AB 00.
    EXPECT_EQ(b[8 + 48], 0xEF);
    EXPECT_EQ(b[8 + 49], 0xCD);
    EXPECT_EQ(b[8 + 50], 0xAB);
    EXPECT_EQ(b[8 + 51], 0x00);
    EXPECT_EQ(le16(b, 8 + 56), 0x0AE4);
    EXPECT_EQ(b[8 + 63], 0x30);
    // The memories follow the 64 register bytes in this order, giving offsets 72, 584, 1096 and
    // 1128; VRAM's 65536 bytes then end exactly at 66664.
    const size_t cgram = 8 + 64, oam = cgram + 512, oam_high = oam + 512, vram = oam_high + 32;
    EXPECT_EQ(le16(b, cgram + 2 * 5), p->cgram[5]);
    EXPECT_EQ(le16(b, oam + 2 * 255), p->oam[255]);
    EXPECT_EQ(b[oam_high + 31], p->oam_high[31]);
    EXPECT_EQ(le16(b, vram + 2 * 0x7FFF), p->vram[0x7FFF]);
    EXPECT_EQ(vram + 65536, chunk_size);
}

TEST(ppu_state, chunk_round_trip_keeps_ports_and_counts_changes_once) {
    ppu_owner source;
    fill_ppu(source.p, 5);
    // The change counters are compared before and after, so saving must leave them alone.
    const uint32_t vram_changes = source->vram_changes;
    std::vector<uint8_t> b = save_chunk(source.p);
    EXPECT_EQ(source->vram_changes, vram_changes);  // saving changes nothing

    ppu_owner target;
    // vram_addr and margin_width are not in the chunk, so a load must keep the target's own
    // values.
    target->vram_addr = 0x1234;
    target->margin_width = 64;
    state_buffer_stream in = state_buffer_stream_make(b.data(), b.size(), 0, false);
    EXPECT_TRUE(ppu_serialize(target.p, &in.ops));
    EXPECT_EQ(in.error, 0);
    EXPECT_TRUE(same_memories(source.p, target.p));
    EXPECT_EQ(target->vram_addr, 0x1234);
    EXPECT_EQ(target->margin_width, 64);
    // A load that differs from the current memories raises each counter by one, however many words
    // differ.
    EXPECT_EQ(target->vram_changes, 1u);
    EXPECT_EQ(target->oam_changes, 1u);

    // Loading the same memories again changes no counter.
    in = state_buffer_stream_make(b.data(), b.size(), 0, false);
    EXPECT_TRUE(ppu_serialize(target.p, &in.ops));
    EXPECT_EQ(target->vram_changes, 1u);
    EXPECT_EQ(target->oam_changes, 1u);

    // Only the high table differs: OAM counts, VRAM does not.
    b[8 + 64 + 512 + 512] ^= 0xFF;
    in = state_buffer_stream_make(b.data(), b.size(), 0, false);
    EXPECT_TRUE(ppu_serialize(target.p, &in.ops));
    EXPECT_EQ(target->vram_changes, 1u);
    EXPECT_EQ(target->oam_changes, 2u);
}

TEST(ppu_state, chunk_with_wrong_tag_or_length_is_refused) {
    ppu_owner source;
    fill_ppu(source.p, 9);
    const std::vector<uint8_t> good = save_chunk(source.p);
    struct bad_case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Each case spoils one header byte: the first tag letter, the tag digit, the length's low byte
    // (0x60 to 0x61) or its top byte (0 to 1).
    const bad_case cases[] = {{"tag", 0, 'X'}, {"tag digit", 3, '1'}, {"length", 4, 0x61}, {"length high", 7, 1}};
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = good;
        b[c.at] = c.value;
        ppu_owner target;
        // The target and its twin get the same seed, so same_memories proves a refused load wrote
        // nothing into the target.
        fill_ppu(target.p, 2);
        ppu_owner untouched;
        fill_ppu(untouched.p, 2);
        state_buffer_stream in = state_buffer_stream_make(b.data(), b.size(), 0, false);
        EXPECT_FALSE(ppu_serialize(target.p, &in.ops));
        EXPECT_EQ(in.error, 1);
        EXPECT_TRUE(same_memories(target.p, untouched.p));
        EXPECT_EQ(target->vram_changes, 0u);
    }
}

// The same refusal must hold for a file stream: the error flag is set and VRAM keeps its earlier
// value.
TEST(ppu_state, chunk_refusal_fails_a_file_stream_too) {
    ppu_owner source;
    std::vector<uint8_t> b = save_chunk(source.p);
    b[0] = 'Q';
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), file), b.size());
    std::rewind(file);
    state_file_stream in = state_file_stream_make(file, false);
    ppu_owner target;
    target->vram[0] = 0x5555;
    EXPECT_FALSE(ppu_serialize(target.p, &in.ops));
    EXPECT_EQ(in.error, 1);
    EXPECT_EQ(target->vram[0], 0x5555);
    std::fclose(file);
}

// A chunk one byte short may fail at any point, so the test checks only the stream error and that
// every memory still matches the untouched twin.
TEST(ppu_state, short_chunk_leaves_the_ppu_as_it_was) {
    ppu_owner source;
    fill_ppu(source.p, 4);
    std::vector<uint8_t> b = save_chunk(source.p);
    b.resize(b.size() - 1);
    ppu_owner target;
    fill_ppu(target.p, 8);
    ppu_owner untouched;
    fill_ppu(untouched.p, 8);
    state_buffer_stream in = state_buffer_stream_make(b.data(), b.size(), 0, false);
    ppu_serialize(target.p, &in.ops);
    EXPECT_EQ(in.error, 1);
    EXPECT_TRUE(same_memories(target.p, untouched.p));
}

TEST(ppu_state, snapshot_copies_oam_port_and_sprite_tracking) {
    ppu_owner a;
    a->oam_addr = 0x42;
    a->oam_table = 1;
    a->oam_phase = 1;
    a->oam_latch = 0x99;
    a->sprites.line = 17;
    for (int i = 0; i < 128; i++) {
        // Positions run from -64 to 63 so negative values are covered; the snapshot holds them as
        // 16-bit words, so -64 shows as uint16_t(-64).
        a->sprites.last_x[i] = int16_t(i - 64);
        a->sprites.identity[i] = uint32_t(i * 0x01010101);
        a->sprites.motion[i] = uint8_t(i & 7);
    }
    a->sprites.seen[3] = 0x5A;
    ppu_state_snapshot snap;
    ppu_get_state(a.p, &snap);
    EXPECT_EQ(snap.unused[0], 0);
    EXPECT_EQ(snap.sprite_x[0], uint16_t(-64));

    ppu_owner b;
    ppu_set_state(b.p, &snap);
    EXPECT_EQ(b->oam_addr, 0x42);
    EXPECT_EQ(b->oam_table, 1);
    EXPECT_EQ(b->oam_phase, 1);
    EXPECT_EQ(b->oam_latch, 0x99);
    EXPECT_EQ(b->sprites.line, 17);
    EXPECT_EQ(std::memcmp(&a->sprites.last_x, &b->sprites.last_x, sizeof a->sprites.last_x), 0);
    EXPECT_EQ(std::memcmp(&a->sprites.identity, &b->sprites.identity, sizeof a->sprites.identity), 0);
    EXPECT_EQ(b->sprites.seen[3], 0x5A);
    EXPECT_EQ(b->sprites.motion[127], 7);

    // A null PPU or null snapshot on either call must return without faulting.
    ppu_get_state(a.p, nullptr);
    ppu_set_state(nullptr, &snap);
    ppu_set_state(b.p, nullptr);
}

}  // namespace
