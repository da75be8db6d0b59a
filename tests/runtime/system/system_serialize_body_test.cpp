// The machine's save-state body: exact size, byte-identical round trips,
// exact replay after a load, older versions and layouts, and refusal of
// short or damaged bodies without touching the machine.
#include <gtest/gtest.h>

#include <cstring>

#include "apu/sdsp/sdsp.h"
#include "apu/spc700/spc700.h"
#include "runtime/dma/dma.h"
#include "runtime/cpu/joypad.h"
#include "runtime/system/snes_system.h"
#include "runtime/system/system_serialize.h"
#include "tests/support/snes_runner.h"
#include "tests/support/test_paths.h"

namespace {

// The lorom cartridge carries 8 KiB of battery RAM and no coprocessor.
constexpr uint64_t sram_bytes = 8192;

// Offsets of the sections in a current body of that cartridge.
constexpr uint64_t off_apu = 24;
// The body opens with the 24-byte CPU register image, so the APU starts at 24, and DMA follows the
// APU block, the DSP chunk and the SPC chunk.
constexpr uint64_t off_dma = off_apu + apu_block_size + sdsp_chunk_size + spc_chunk_size;
constexpr uint64_t off_ppu = off_dma + dma_section_size;
constexpr uint64_t off_cart = off_ppu + snes_ppu_chunk_size;
constexpr uint64_t off_timing = off_cart + sram_bytes;
constexpr uint64_t off_wram = off_timing + snes_timing_block_size;
constexpr uint64_t off_wram_port = off_wram + snes_wram_size;
constexpr uint64_t off_joy_serial = off_wram_port + 4;
constexpr uint64_t off_joypad = off_joy_serial + snes_joypad_serial_size;
constexpr uint64_t off_vblank = off_joypad + sizeof(joypad_state);
// The vblank byte comes last, so a body one byte shorter is the version-9 layout.
constexpr uint64_t body_size = off_vblank + 1;

class system_body : public ::testing::Test {
protected:
    snes_runner runner;

    void SetUp() override {
        ASSERT_TRUE(runner.load_file(test_rom_path("lorom", "frame_irq"))) << runner.error();
        // The fixture runs 20 frames with buttons held, so every saved body comes from a running
        // machine and not from power-on state.
        runner.run_frames(20, 0x0953);
    }

    // memcpy stores a host-order value at any byte offset without an unaligned write.
    void put32(std::vector<uint8_t>& b, uint64_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
    void put16(std::vector<uint8_t>& b, uint64_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
};

TEST_F(system_body, size_follows_the_section_formula) {
    const std::vector<uint8_t> body = runner.save_body();
    // The sections add up to 24 + 99,255 + 222 + 66,664 + 8,192 + 96 + 131,072 + 4 + 7 + 58 + 1 =
    // 305,595 bytes.
    EXPECT_EQ(body.size(), 24 + 99255 + 222 + 66664 + sram_bytes + 96 + 131072 + 4 + 7 + 58 + 1);
    EXPECT_EQ(body.size(), body_size);
    // The picture unit's chunk begins with its four-byte tag, and the damaged-body case below
    // changes that tag.
    EXPECT_EQ(std::memcmp(body.data() + off_ppu, "PPU0", 4), 0);
}

TEST_F(system_body, saved_loaded_and_saved_again_is_byte_identical) {
    const std::vector<uint8_t> first = runner.save_body();
    runner.run_frames(7, 0x0300);  // move the machine away from the saved point
    // The machine must really have moved on, or the byte-identical check after the load would
    // prove nothing.
    ASSERT_NE(runner.save_body(), first);
    // Version 10 is passed for every body in the current layout.
    ASSERT_TRUE(runner.load_body(first, 10));
    EXPECT_EQ(runner.save_body(), first);
}

TEST_F(system_body, frames_after_a_load_repeat_the_frames_after_the_save) {
    const runner_snapshot saved = runner.snapshot();
    std::vector<uint64_t> after_save;
    for (int i = 0; i < 300; i++) {
        // The input changes every frame but the same sequence is replayed after the load: for
        // example i = 7 gives 259 & 0x0F0F = 0x0103.
        runner.run_frames(1, uint32_t(i * 37) & 0x0F0F);
        after_save.push_back(runner.machine_hash());
    }
    ASSERT_TRUE(runner.restore(saved));
    for (int i = 0; i < 300; i++) {
        runner.run_frames(1, uint32_t(i * 37) & 0x0F0F);
        // ASSERT stops at the first frame that differs, so that frame is the one reported.
        ASSERT_EQ(runner.machine_hash(), after_save[size_t(i)]) << "frame " << i << " after the load differs";
    }
}

TEST_F(system_body, the_e_flag_of_the_register_image_is_clear_after_any_walk) {
    // Saving clears flag_e in the live register image, and so does loading a body whose flag_e
    // byte is set.
    runner.system()->cpu_regs->flag_e = 1;
    const std::vector<uint8_t> body = runner.save_body();
    EXPECT_EQ(runner.system()->cpu_regs->flag_e, 0);
    std::vector<uint8_t> crafted = body;
    crafted[22] = 1;  // flag_e of the 24-byte image
    ASSERT_TRUE(runner.load_body(crafted, 10));
    EXPECT_EQ(runner.system()->cpu_regs->flag_e, 0);
}

TEST_F(system_body, version_9_lacks_only_the_vblank_byte) {
    std::vector<uint8_t> body = runner.save_body();
    const std::vector<uint8_t> wram_image(body.begin() + off_wram, body.begin() + off_wram + snes_wram_size);
    // Cutting the final byte gives a version-9 body; the load then leaves in_vblank at 0 and
    // restores work RAM despite the bytes changed after the save.
    body.resize(off_vblank);
    runner.system()->in_vblank = 1;
    wram[0x1234] ^= 0xFF;
    ASSERT_TRUE(runner.load_body(body, 9));
    EXPECT_EQ(runner.system()->in_vblank, 0);
    EXPECT_EQ(std::memcmp(wram, wram_image.data(), snes_wram_size), 0);
}

// A version-6 body: no joypad serial section, no controller block, no vblank byte.
TEST_F(system_body, version_6_zeroes_the_serial_latch_and_keeps_the_controller_block) {
    std::vector<uint8_t> body = runner.save_body();
    // Cutting at the serial section removes the serial section, the controller block and the
    // vblank byte.
    body.resize(off_joy_serial);
    snes_system* sys = runner.system();
    sys->joy_strobe = 1;
    sys->joy_serial_count[0] = 5;
    sys->joy_serial_latch[1] = 0xBEEF;
    joypad.auto_regs[2] = 0x4321;
    // The serial fields set just before come back as 0, while the controller register changed just
    // before survives the load.
    ASSERT_TRUE(runner.load_body(body, 6));
    EXPECT_EQ(sys->joy_strobe, 0);
    EXPECT_EQ(sys->joy_serial_count[0], 0);
    EXPECT_EQ(sys->joy_serial_latch[1], 0);
    EXPECT_EQ(joypad.auto_regs[2], 0x4321) << "a version-6 body leaves the controller block alone";
}

// The old layout of versions 6 and 7: a 216-byte DMA section and a 40-byte
// timing block, recognised by the picture unit's chunk 216 bytes in.
std::vector<uint8_t> old_layout_v7(const std::vector<uint8_t>& body) {
    // The 222-byte DMA section is rebuilt as 216 bytes: the first 208, then the 4-byte wait count,
    // one active byte and 3 filler bytes.
    std::vector<uint8_t> old(body.begin(), body.begin() + off_dma);
    const uint8_t* dma = body.data() + off_dma;
    old.insert(old.end(), dma, dma + 208);
    old.insert(old.end(), dma + 210, dma + 214);  // wait count
    old.push_back(dma[214] ? 7 : 0);              // active flag, any non-zero value
    old.insert(old.end(), {0xEE, 0xEE, 0xEE});    // ignored
    old.insert(old.end(), body.begin() + off_ppu, body.begin() + off_timing);
    // The 96-byte timing block is rebuilt as 40 bytes in which only the named fields are copied
    // and every other byte stays 0.
    const uint8_t* t = body.data() + off_timing;
    uint8_t timing[40] = {};
    std::memcpy(timing + 0, t + 0, 4);    // hpos, vpos
    std::memcpy(timing + 8, t + 8, 8);    // apu_debt
    std::memcpy(timing + 16, t + 16, 3);  // irq/nmi enables
    std::memcpy(timing + 20, t + 20, 6);  // htime, vtime, nmi_flag, irq_flag
    // The old layout stores the flags as 9 rather than 1, so the load must treat any non-zero byte
    // as set.
    timing[26] = t[80] ? 9 : 0;           // hvbjoy_vblank
    timing[27] = t[82] ? 9 : 0;           // auto_joypad_enable
    std::memcpy(timing + 28, t + 84, 2);  // auto_joypad_busy
    std::memcpy(timing + 32, t + 88, 6);  // rdmpy, wrdiv, rddiv
    old.insert(old.end(), timing, timing + 40);
    // This copies work RAM, the port and the serial section; the old layout has no controller
    // block and no vblank byte.
    old.insert(old.end(), body.begin() + off_wram, body.begin() + off_joypad);
    return old;
}

TEST_F(system_body, version_7_old_layout_is_read_by_its_marker) {
    snes_system* sys = runner.system();
    sys->dma->channels[3].a1t = 0x4567;
    sys->dma->wait_cycles = 0x01020304;
    sys->dma->active = 1;
    sys->htime = 0x0AB;
    sys->vtime = 0x123;
    sys->irq_count = 77;
    sys->wrmpya = 0x42;
    sys->rddiv = 0x9999;
    const std::vector<uint8_t> body = runner.save_body();
    const std::vector<uint8_t> old = old_layout_v7(body);
    // The old body is 6 bytes shorter in the DMA section (222 to 216) and 56 shorter in the timing
    // block (96 to 40), so 305,595 − 1 − 58 − 6 − 56 = 305,474 bytes.
    ASSERT_EQ(old.size(), body_size - 1 - sizeof(joypad_state) - 6 - 56);

    sys->dma->channels[3].a1t = 0;
    sys->dma->wait_cycles = 0;
    sys->dma->active = 0;
    sys->htime = sys->vtime = 0;
    sys->rddiv = 0;
    // The HDMA init-pending bits are set before the load and expected at 0 after it, so loading
    // the old layout clears them.
    hdma_init_pending_set(sys->dma, 0x0F);
    ASSERT_TRUE(runner.load_body(old, 7));
    EXPECT_EQ(sys->dma->channels[3].a1t, 0x4567);
    EXPECT_EQ(sys->dma->wait_cycles, 0x01020304u);
    EXPECT_EQ(sys->dma->active, 1);
    EXPECT_EQ(hdma_init_pending_get(sys->dma), 0);
    EXPECT_EQ(sys->htime, 0x0AB);
    EXPECT_EQ(sys->vtime, 0x123);
    EXPECT_EQ(sys->rddiv, 0x9999);
    EXPECT_EQ(sys->irq_count, 0u) << "fields the old block lacks become 0";
    EXPECT_EQ(sys->wrmpya, 0);
    // Work RAM sits 62 bytes earlier in the old body and must still land in the right place.
    EXPECT_EQ(std::memcmp(wram, body.data() + off_wram, snes_wram_size), 0);
}

TEST_F(system_body, version_6_old_layout_has_no_serial_section) {
    runner.system()->vtime = 0x0C8;
    std::vector<uint8_t> old = old_layout_v7(runner.save_body());
    // The serial section is the last thing in the old body, so dropping its 7 bytes gives the
    // version-6 old layout.
    old.resize(old.size() - snes_joypad_serial_size);
    runner.system()->vtime = 0;
    runner.system()->joy_serial_latch[0] = 0x1111;
    ASSERT_TRUE(runner.load_body(old, 6));
    EXPECT_EQ(runner.system()->vtime, 0x0C8);
    EXPECT_EQ(runner.system()->joy_serial_latch[0], 0);
}

TEST_F(system_body, version_7_without_the_marker_uses_the_current_layout) {
    std::vector<uint8_t> body = runner.save_body();
    runner.system()->htime = 0x1C0;
    const std::vector<uint8_t> with_htime = runner.save_body();
    // A version-7 body without the old marker is the current body cut before the controller block,
    // and htime is read from the current 96-byte timing block.
    std::vector<uint8_t> v7(with_htime.begin(), with_htime.begin() + off_joypad);
    runner.system()->htime = 0;
    ASSERT_TRUE(runner.load_body(v7, 7));
    EXPECT_EQ(runner.system()->htime, 0x1C0);
}

TEST_F(system_body, a_short_body_is_refused_and_the_machine_is_unchanged) {
    const std::vector<uint8_t> before = runner.save_body();
    runner.run_frames(3);
    const std::vector<uint8_t> live = runner.save_body();
    // The cuts fall in the register image, the DMA section, the picture unit's chunk, work RAM and
    // one byte before the end.
    for (uint64_t cut : {uint64_t(10), off_dma + 5, off_ppu + 100, off_wram + 4000, body_size - 1}) {
        std::vector<uint8_t> shortened(before.begin(), before.begin() + cut);
        EXPECT_FALSE(runner.load_body(shortened, 10)) << "cut at " << cut;
        // The machine is compared with its state after the three extra frames, not with the saved
        // one, so a refused load must write nothing at all.
        EXPECT_EQ(runner.save_body(), live) << "cut at " << cut;
    }
}

TEST_F(system_body, a_misaligned_or_damaged_body_is_refused_and_the_machine_is_unchanged) {
    const std::vector<uint8_t> good = runner.save_body();
    runner.run_frames(3);
    const std::vector<uint8_t> live = runner.save_body();

    std::vector<uint8_t> bad_tag = good;
    bad_tag[off_ppu + 3] = '1';
    std::vector<uint8_t> bad_length = good;
    // The length field follows the four-byte tag in the picture unit's chunk.
    put32(bad_length, off_ppu + 4, 66657);
    std::vector<uint8_t> shifted = good;
    // Removing one byte from the start of the DMA section moves the picture unit's tag one byte
    // earlier than the loader expects.
    shifted.erase(shifted.begin() + off_dma);  // one byte missing before the PPU chunk
    for (const auto* body : {&bad_tag, &bad_length, &shifted}) {
        EXPECT_FALSE(runner.load_body(*body, 10));
        EXPECT_EQ(runner.save_body(), live);
    }
}

// Values used as indexes or beam positions come back in range from any body.
TEST_F(system_body, crafted_indexes_are_brought_into_range) {
    std::vector<uint8_t> body = runner.save_body();
    put32(body, off_wram_port, 0xFFFFFFFF);
    put16(body, off_timing + 0, 0xFFFF);  // hpos
    put16(body, off_timing + 2, 9999);    // vpos
    // DMA channels are 26 bytes apart with the mode at +16 and the unit index at +24, so channel
    // 2's mode byte is at off_dma + 68 and its unit index at off_dma + 76.
    body[off_dma + 2 * 26 + 16] = 0xFF;   // channel 2 mode
    body[off_dma + 2 * 26 + 24] = 0x77;   // channel 2 unit index
    body[off_joypad + 24] = 0x80;         // multitap port 1
    ASSERT_TRUE(runner.load_body(body, 10));
    snes_system* sys = runner.system();
    EXPECT_LT(sys->wram_port, snes_wram_size);
    EXPECT_LT(sys->hpos, snes_line_cycles);
    EXPECT_LT(sys->vpos, snes_lines_per_frame);
    EXPECT_LT(sys->dma->channels[2].mode, 8);
    EXPECT_LT(sys->dma->channels[2].unit_index, 4);
    EXPECT_LE(joypad.multitap[0], 1);
    // Five frames on the clamped values show that they drive the machine without tripping the
    // watchdog.
    runner.run_frames(5);  // and the machine still runs
    EXPECT_EQ(runner.watchdog_trips(), 0);
}

// A cartridge whose main loop never waits: the interpreter runs the whole frame.
TEST(system_body_spin, frames_after_a_load_repeat_on_a_busy_main_loop) {
    snes_runner runner;
    ASSERT_TRUE(runner.load_file(test_rom_path("hirom", "frame_irq_emu"))) << runner.error();
    // Fifteen frames before the snapshot; after it the same fixed input each frame, so any
    // difference after the restore comes from the loaded state alone.
    runner.run_frames(15);
    const runner_snapshot saved = runner.snapshot();
    std::vector<uint64_t> after_save;
    for (int i = 0; i < 300; i++) {
        runner.run_frames(1, 0x0100);
        after_save.push_back(runner.machine_hash());
    }
    ASSERT_TRUE(runner.restore(saved));
    for (int i = 0; i < 300; i++) {
        runner.run_frames(1, 0x0100);
        // ASSERT stops at the first frame that differs.
        ASSERT_EQ(runner.machine_hash(), after_save[size_t(i)]) << "frame " << i << " after the load differs";
    }
}

}  // namespace
