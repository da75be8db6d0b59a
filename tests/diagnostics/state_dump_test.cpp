// One state dump: the set of files, their forms, and what makes it partial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "diagnostics/dumps/frame_dump.h"
#include "diagnostics/dumps/state_dump.h"
#include "platform/env.h"
#include "ppu/ppu.h"
#include "tests/diagnostics/coverage_test_support.h"
#include "tests/runtime/system/system_test_fixture.h"

namespace {

// The fixture loads a LoROM cartridge whose battery RAM is 0x2000 bytes, as the sram checks below
// confirm. It also fills the frame, work RAM, one VRAM word and the BG mode with known values so
// each dumped file can be checked byte for byte.
class state_dump_test : public machine_test {
protected:
    std::string dir;
    // 256 by 224 pixels of 32 bits make a row stride of 1024 bytes, the pitch passed to every
    // state_dump call.
    std::vector<uint32_t> frame = std::vector<uint32_t>(256 * 224);

    void SetUp() override {
        machine_test::SetUp();
        dir = test_temp_dir("state_dump");
        load_cart(cart_type_lorom, 0x80000, 0x2000);
        // Multiplying by a large odd constant makes neighbouring pixels differ, so a misplaced row
        // or byte shows up in the memcmp.
        for (size_t i = 0; i < frame.size(); i++) frame[i] = uint32_t(i * 2654435761u);
        // XORing in the high byte keeps every 256-byte page of work RAM from repeating the one
        // before.
        for (uint32_t i = 0; i < snes_wram_size; i++) wram[i] = uint8_t(i ^ (i >> 8));
        sys->ppu->vram[1] = 0xA1B2;
        sys->ppu->regs.bgmode = 3;
    }

    // The names are sorted so the comparison does not depend on the order the directory iterator
    // happens to return.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// These ten files are written whether or not pixels are given; the list is already in sorted order
// to match files().
const std::vector<std::string> without_picture = {"s.apu.tsv",  "s.cgram.bin", "s.dma.tsv",  "s.info.json",
                                                  "s.oam.bin",  "s.ppuw.tsv",  "s.regs.json", "s.sram.bin",
                                                  "s.vram.bin", "s.wram.bin"};

TEST_F(state_dump_test, a_dump_with_pixels_writes_the_whole_set) {
    // The dump is written with prefix "s", the 1024-byte pitch, 224 rows and frame number 42,
    // which comes back as "frame" in regs.json.
    ASSERT_EQ(state_dump(dir.c_str(), "s", frame.data(), 1024, 0, 224, 42), 0);
    std::vector<std::string> expected = without_picture;
    expected.push_back("s.fb.bgrx");
    expected.push_back("s.fb.bmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files(), expected);
    const std::string raw = read_test_file(dir + "/s.fb.bgrx");
    // The raw file is rows times pitch: 224 × 1024 = 229376 bytes, copied as is.
    ASSERT_EQ(raw.size(), 224u * 1024);
    EXPECT_EQ(std::memcmp(raw.data(), frame.data(), raw.size()), 0);
    const std::string bmp = read_test_file(dir + "/s.fb.bmp");
    // A 54-byte header plus 224 rows of 256 × 3 = 768 bytes. 768 is a multiple of 4, so the rows
    // carry no padding.
    ASSERT_EQ(bmp.size(), 54u + 224 * 768);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The bottom row comes first, blue green red.
    const uint32_t bottom_left = frame[223 * 256];
    // In memory a BGRX pixel keeps blue in its low byte and red in bits 16 to 23, matching the
    // BMP's blue-green-red order.
    EXPECT_EQ(uint8_t(bmp[54]), uint8_t(bottom_left));
    EXPECT_EQ(uint8_t(bmp[56]), uint8_t(bottom_left >> 16));
    EXPECT_EQ(read_test_file(dir + "/s.wram.bin"), std::string(reinterpret_cast<char*>(wram), snes_wram_size));
    const std::string vram = read_test_file(dir + "/s.vram.bin");
    ASSERT_EQ(vram.size(), 65536u);
    // VRAM word 1 lands at bytes 2 and 3, low byte first.
    EXPECT_EQ(uint8_t(vram[2]), 0xB2);
    EXPECT_EQ(uint8_t(vram[3]), 0xA1);
    EXPECT_EQ(read_test_file(dir + "/s.oam.bin").size(), 544u);
    EXPECT_EQ(read_test_file(dir + "/s.sram.bin").size(), 0x2000u);
    const json_value regs = parse_json_or_fail(read_test_file(dir + "/s.regs.json"));
    EXPECT_EQ(regs.find("frame")->number_text, "42");
    EXPECT_EQ(regs.find("bgmode")->number_text, "3");
    // One entry per DMA channel, eight in all.
    EXPECT_EQ(regs.find("dma")->items.size(), 8u);
    const json_value info = parse_json_or_fail(read_test_file(dir + "/s.info.json"));
    EXPECT_EQ(info.find("fb_height")->number_text, "224");
    EXPECT_EQ(info.find("sram_size")->number_text, "8192");
    EXPECT_EQ(read_test_file(dir + "/s.dma.tsv"), "# frame\tline\tphase\tchannel\tdir\tsource\tbreg\tdest\tsize\n");
    // rfind at position 0 equal to 0 means the file starts with this header; lines after it are
    // allowed.
    EXPECT_EQ(read_test_file(dir + "/s.apu.tsv").rfind("# frame\tscanline\thclock\tevent\tport\tvalue\tsample\n", 0), 0u);
}

TEST_F(state_dump_test, a_dump_without_pixels_has_no_picture_and_height_zero) {
    ASSERT_EQ(state_dump(dir.c_str(), "s", nullptr, 1024, 0, 224, 1), 0);
    EXPECT_EQ(files(), without_picture);
    const json_value info = parse_json_or_fail(read_test_file(dir + "/s.info.json"));
    // 224 rows were asked for, but with no pixels the reported height is 0.
    EXPECT_EQ(info.find("fb_height")->number_text, "0");
    EXPECT_EQ(info.find("pixel_format")->text, "BGRX8888");
}

TEST_F(state_dump_test, a_picture_past_its_rows_is_left_out_and_the_dump_is_partial) {
    // The 8 in place of 0 gets the picture refused. The dump returns -1, yet the other ten files
    // are still written.
    EXPECT_EQ(state_dump(dir.c_str(), "s", frame.data(), 1024, 8, 224, 1), -1);
    EXPECT_EQ(files(), without_picture);
}

TEST_F(state_dump_test, a_missing_folder_gives_one_cannot_open_line_per_file) {
    const std::string missing = dir + "/nowhere";
    testing::internal::CaptureStderr();
    EXPECT_EQ(state_dump(missing.c_str(), "s", frame.data(), 1024, 0, 224, 1), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    // 12 is the ten fixed files plus the two picture files: each failed open is reported on its
    // own and the dump goes on to the next file.
    EXPECT_EQ(count_in(err, "state_dump: cannot open '" + missing + "/s."), 12) << err;
    EXPECT_NE(err.find("state_dump: cannot open '" + missing + "/s.info.json'\n"), std::string::npos);
}

TEST_F(state_dump_test, framedump_video_writes_vram_cgram_and_registers) {
    // The variables are set before framedump_init reads them. They are cleared afterwards, with a
    // reset, so later tests start without them.
    platform_setenv("OSTREL_FRAMEDUMP_PIXELS", "1");
    platform_setenv("OSTREL_FRAMEDUMP_VIDEO", "1");
    frame_dump_reset();
    std::string problem;
    EXPECT_TRUE(framedump_init(dir.c_str(), &problem)) << problem;
    framedump_video_frame(5, sys->ppu);
    frame_dump_reset();
    platform_setenv("OSTREL_FRAMEDUMP_PIXELS", nullptr);
    platform_setenv("OSTREL_FRAMEDUMP_VIDEO", nullptr);
    // File names carry the frame number padded to six digits.
    EXPECT_EQ(read_test_file(dir + "/frame_000005_vram.bin").size(), 65536u);
    EXPECT_EQ(read_test_file(dir + "/frame_000005_cgram.bin").size(), 512u);
    const json_value regs = parse_json_or_fail(read_test_file(dir + "/frame_000005_ppu.json"));
    EXPECT_EQ(regs.find("bgmode")->number_text, "3");
    EXPECT_EQ(regs.find("window_positions")->items.size(), 4u);
}

}  // namespace
