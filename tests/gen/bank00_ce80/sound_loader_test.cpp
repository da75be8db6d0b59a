// The sound module's power-on routines against the interpreter with the real
// sound CPU on the other side of the ports: the boot-ROM upload (bytes per
// block, the kick sequence $CC, last index + 4, $00 -> $04, the port order
// of each word, an index wrap past 256 bytes, a list crossing into bank $D1,
// an ending header first), the stream sender (counter wrap, an empty
// stream), and the whole loader with a tiny sound program, with a yield in
// every wait finished by the interpreter.
#include <gtest/gtest.h>

#include "runtime/apu/apu.h"
#include "src/gen/bank00_ce80/bodies.h"
#include "tests/gen/bank00_ce80/sound_listing.h"
#include "tests/gen/bank00_ce80/sound_machine_kit.h"

namespace {

struct upload_block {
    uint16_t address;
    std::vector<uint8_t> bytes;
};

// The block list at $D0:3EFC: the blocks, then the ending header.
void place_block_list(sa1_test_image& image, const std::vector<upload_block>& blocks, uint16_t start) {
    std::vector<uint8_t> list;
    for (const upload_block& b : blocks) {
        const uint16_t n = uint16_t(b.bytes.size());
        list.insert(list.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(b.address), uint8_t(b.address >> 8)});
        list.insert(list.end(), b.bytes.begin(), b.bytes.end());
    }
    list.insert(list.end(), {0x00, 0x00, uint8_t(start), uint8_t(start >> 8)});
    for (uint32_t i = 0; i < list.size(); i++) image.place(0xD03EFC + i, {list[i]});
}

// The port writes the upload makes: per block its header (ports 3 and 2 =
// address, port 1 = 1, port 0 = kick), per byte port 1 = byte then port 0 =
// index; the next kick is the last index + 4, $04 where that is $00.
std::vector<sound_kit::port_write> expected_upload(const std::vector<upload_block>& blocks, uint16_t start) {
    std::vector<sound_kit::port_write> out;
    uint8_t kick = 0xCC;
    for (const upload_block& b : blocks) {
        out.insert(out.end(), {{3, uint8_t(b.address >> 8)}, {2, uint8_t(b.address)}, {1, 1}, {0, kick}});
        for (size_t i = 0; i < b.bytes.size(); i++) out.insert(out.end(), {{1, b.bytes[i]}, {0, uint8_t(i)}});
        kick = uint8_t(b.bytes.size() - 1 + 4);
        if (kick == 0) kick = 4;
    }
    out.insert(out.end(), {{3, uint8_t(start >> 8)}, {2, uint8_t(start)}, {1, 0}, {0, kick}});
    return out;
}

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed + 7 * i + (i >> 8));
    return v;
}

class SoundLoader : public ::testing::Test {
  protected:
    // Loads the image and lets the sound CPU's boot ROM come up (ports 0-1
    // read $BBAA), then enters M0X0 registers with DB $00.
    void boot(const sa1_test_image& image) {
        ASSERT_TRUE(kit_load(image));
        compiled_entry_unbind();
        kit_fill_wram(9);
        sound_kit::sound_clock_from_now();
        main_cpu_context.master_clock += 400000;
        ASSERT_EQ(snes_read16(&main_cpu_context, 0x00, 0x2140), 0xBBAA);
        apu_events_clear();
    }
    void TearDown() override { sound_kit::sound_clock_release(); }
    const snes_apu* apu() const { return snes_sys->apu; }
};

TEST_F(SoundLoader, UploadBlocksKicksAndPortOrder) {
    const upload_block program{0x0200, sound_kit::tiny_sound_program()};
    struct shape {
        const char* name;
        std::vector<upload_block> blocks;
    };
    const shape shapes[] = {
        {"one byte", {{0x0400, {0x5A}}, program}},
        {"last index $FC", {{0x0400, pattern(253, 1)}, program}},
        {"index wrap", {{0x0400, pattern(300, 2)}, {0x0800, pattern(3, 3)}, program}},
    };
    for (const shape& s : shapes) {
        SCOPED_TRACE(s.name);
        sa1_test_image image;
        image.place(0x00DD21, sound_kit::sound_loader_listing());
        place_block_list(image, s.blocks, 0x0200);
        boot(image);
        kit_enter_m0x0(0x1111, 0x2222, 0x3333, 0x0000, 0x00);
        main_cpu_context.S = 0x1FF0;
        kit_push_jsr_return(0xDD6F);
        ASSERT_EQ(sound_kit::sound_differential(bank_00_DE47_M0X0, 0x00DE47, 2,
                                                {0x00DEA0, 0x00DE67, 0x00DE77, 0x00DEA9}),
                  "");
        const kit_end_state end = sound_kit::run_sound_body(bank_00_DE47_M0X0, 0x00DE47, 2);
        EXPECT_EQ(end.result, 0);
        EXPECT_EQ(end.ctx.A, 0x0000);
        EXPECT_EQ(end.ctx.X, 0x0000);
        EXPECT_EQ(end.ctx.flag_m, 0);
        const std::vector<sound_kit::port_write> writes = sound_kit::cpu_port_writes();
        const std::vector<sound_kit::port_write> expected = expected_upload(s.blocks, 0x0200);
        ASSERT_GE(writes.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), writes.begin())) << "port writes";
        for (const upload_block& b : s.blocks)
            for (size_t i = 0; i < b.bytes.size(); i++) ASSERT_EQ(apu()->ram[b.address + i], b.bytes[i]) << i;
    }
}

// A list longer than what is left of bank $D0: the index carries the reads
// into bank $D1.
TEST_F(SoundLoader, ListCrossingIntoBankD1) {
    const std::vector<upload_block> blocks = {{0x0300, pattern(0xC200, 5)}, {0x0200, sound_kit::tiny_sound_program()}};
    sa1_test_image image;
    image.place(0x00DD21, sound_kit::sound_loader_listing());
    place_block_list(image, blocks, 0x0200);
    boot(image);
    kit_enter_m0x0(0, 0, 0, 0x0000, 0x00);
    main_cpu_context.S = 0x1FF0;
    kit_push_jsr_return(0xDD6F);
    ASSERT_EQ(sound_kit::sound_differential(bank_00_DE47_M0X0, 0x00DE47, 2), "");
    const kit_end_state end = sound_kit::run_sound_body(bank_00_DE47_M0X0, 0x00DE47, 2);
    EXPECT_EQ(end.result, 0);
    EXPECT_GT(end.ctx.Y, 0xC104) << "Y ran past $FFFF - $3EFC";
    for (size_t i = 0; i < blocks[0].bytes.size(); i++) ASSERT_EQ(apu()->ram[0x0300 + i], blocks[0].bytes[i]) << i;
}

// An ending header first: its address to ports 2-3, 0 to port 1, $CC to
// port 0, then the end wait, which no program answers: only a yield ends it.
TEST_F(SoundLoader, EndingHeaderFirstWaitsUntilAYield) {
    sa1_test_image image;
    place_block_list(image, {}, 0x1234);
    boot(image);
    kit_enter_m0x0(0, 0, 0, 0x0000, 0x00);
    main_cpu_context.S = 0x1FF0;
    kit_push_jsr_return(0xDD6F);
    snes_cpu_context* ctx = &main_cpu_context;
    ctx->PB = 0;
    ctx->host_return_valid = 2;
    interp_sched_depth = 1;
    bounce_owner_depth = 1;
    interp_force_yield_at_test(2000);
    const int32_t r = bank_00_DE47_M0X0(ctx);
    interp_force_yield_clear();
    EXPECT_EQ(r, 0x40000000);
    EXPECT_TRUE(yield_resume_pc == 0x00DEA9u || yield_resume_pc == 0x00DEACu) << yield_resume_pc;
    const std::vector<sound_kit::port_write> expected = {{3, 0x12}, {2, 0x34}, {1, 0}, {0, 0xCC}};
    EXPECT_EQ(sound_kit::cpu_port_writes(), expected);
    interp_bridge_reset_activation();
}

class SoundStreams : public SoundLoader {
  protected:
    // The tiny program uploaded and in transfer mode, counter $FE in dp $12.
    void SetUp() override {
        sa1_test_image image;
        sound_kit::place_sound_loader(image);
        sound_kit::place_tiny_sound_data(image);
        image.place(0xCE4000, {0x00, 0x00});
        image.place(0xCE5000, {0x01, 0x00, 0x78, 0x56, 0x12, 0x00, 0x00});
        image.place(0xCE6000, {0x02, 0x00, 0x22, 0x11, 0x33, 0x44, 0x00, 0x00});
        boot(image);
        kit_enter_m0x0(0, 0, 0, 0x0000, 0x00);
        main_cpu_context.S = 0x1FF0;
        kit_push_jsr_return(0xDD6F);
        ASSERT_EQ(sound_kit::run_sound_body(bank_00_DE47_M0X0, 0x00DE47, 2).result, 0);
        kit_push_jsr_return(0xDD72);
        ASSERT_EQ(sound_kit::run_sound_body(bank_00_DDDB_M0X0, 0x00DDDB, 2).result, 0);
        ASSERT_EQ(wram[0x12], 0xFE);
        apu_events_clear();
    }
    kit_end_state send(uint16_t address, const std::vector<uint32_t>& sites = {0x00DD3B, 0x00DD54}) {
        kit_set_wram_word(0x0000, address);
        kit_set_wram_word(0x0002, 0x00CE);
        main_cpu_context.S = 0x1FF0;
        kit_push_jsr_return(0xDD7F);
        EXPECT_EQ(sound_kit::sound_differential(bank_00_DD21_M0X0, 0x00DD21, 2, sites), "");
        return sound_kit::run_sound_body(bank_00_DD21_M0X0, 0x00DD21, 2);
    }
};

TEST_F(SoundStreams, EmptyStreamSendsNothing) {
    const kit_end_state end = send(0x4000, {});
    EXPECT_EQ(end.result, 0);
    EXPECT_TRUE(sound_kit::cpu_port_writes().empty());
    EXPECT_EQ(wram[0x12], 0xFE);
    EXPECT_EQ(kit_wram_word(0x0000), 0x4000);
    EXPECT_EQ(end.ctx.X, 0x00FE);
    EXPECT_EQ(end.ctx.flag_x, 0);
    EXPECT_EQ(end.ctx.A, 0x0000);
}

TEST_F(SoundStreams, CounterWrapsAndStreamsFollowOn) {
    kit_end_state end = send(0x5000);
    EXPECT_EQ(end.result, 0);
    // Tags $FE, $FF, $00; the data step carries $12 in port 2 and the byte
    // after it (the end word's low byte) in port 3, port 3 first.
    const std::vector<sound_kit::port_write> expected = {{3, 0x00}, {2, 0x01}, {0, 0xFE}, {3, 0x56}, {2, 0x78},
                                              {0, 0xFF}, {3, 0x00}, {2, 0x12}, {0, 0x00}};
    EXPECT_EQ(sound_kit::cpu_port_writes(), expected);
    EXPECT_EQ(wram[0x12], 0x01);
    EXPECT_EQ(kit_wram_word(0x0000), 0x5005) << "the end word's address";
    EXPECT_EQ(end.ctx.X, 0x0001);
    // The second stream starts from the counter the first left.
    apu_events_clear();
    end = send(0x6000);
    EXPECT_EQ(end.result, 0);
    const std::vector<sound_kit::port_write> writes = sound_kit::cpu_port_writes();
    ASSERT_EQ(writes.size(), 12u);
    EXPECT_EQ(writes[2], (sound_kit::port_write{0, 0x01}));
    EXPECT_EQ(wram[0x12], 0x05);
}

// The whole loader with the tiny sound program, from power-on: the upload,
// transfer mode, both streams, the variables and the ready wait, with a
// yield in every wait of every routine.
TEST_F(SoundLoader, LoaderAgainstTheSoundCpu) {
    sa1_test_image image;
    sound_kit::place_sound_loader(image);
    sound_kit::place_tiny_sound_data(image);
    boot(image);
    kit_enter_m0x0(0x1111, 0x2222, 0x3333, 0x0000, 0x7E);
    const std::vector<uint32_t> waits = {0x00DEA0, 0x00DE67, 0x00DE77, 0x00DEA9, 0x00DE0C, 0x00DD3B, 0x00DD54,
                                         0x00DE1A, 0x00DE34, 0x00DE3C, 0x00DDC7, 0x00DDD2};
    ASSERT_EQ(sound_kit::sound_differential(bank_00_DD61_M0X0, 0x00DD61, 3, waits), "");
    const kit_end_state end = sound_kit::run_sound_body(bank_00_DD61_M0X0, 0x00DD61, 3);
    EXPECT_EQ(end.result, 0);
    EXPECT_EQ(end.ctx.DB, 0x7E);
    EXPECT_EQ(end.ctx.S, 0x1FF0);
    EXPECT_EQ(end.ctx.flag_m, 0);
    EXPECT_EQ(end.ctx.flag_x, 0);
    // The sound variables live in BW-RAM, which this image leaves unmapped
    // at $00:6000; the runner test checks them on a started machine.
    EXPECT_EQ(wram[0x12], sound_kit::final_counter);
    EXPECT_EQ(apu()->port_out[0], 0x75);
    const std::vector<uint8_t> program = sound_kit::tiny_sound_program();
    for (size_t i = 0; i < program.size(); i++) ASSERT_EQ(apu()->ram[0x0200 + i], program[i]);
}

}  // namespace
