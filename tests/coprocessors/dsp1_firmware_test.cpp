// DSP-1 firmware search: size checks, both byte orders, the search order and
// the paths named in the messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "coprocessors/dsp1/dsp1.h"
#include "platform/env.h"
#include "tests/support/test_paths.h"

namespace {

// Program words and data words with a recognisable pattern; word 0 is the
// first word the byte-order rule looks for.
std::vector<uint8_t> firmware_image(bool reversed, size_t size = dsp1_firmware_size) {
    // The image is built at full firmware size and only cut or padded to `size` at the end, so
    // every size case keeps the same program and data words in front.
    std::vector<uint8_t> image(dsp1_firmware_size);
    for (uint32_t i = 0; i < dsp1_program_words; ++i) {
        // Word 0 is the marker the loader checks to tell the byte order. Every other word is i *
        // 0x010307 kept to 24 bits; for example word 5 is 0x050F23, which the first test reads
        // back.
        uint32_t word = i == 0 ? 0x97C000 : (i * 0x010307u) & 0xFFFFFF;
        uint8_t* w = &image[3 * i];
        // The middle byte stays at offset 1 in both orders. Only the low and high bytes swap
        // between offset 0 and offset 2.
        w[reversed ? 2 : 0] = uint8_t(word);
        w[1] = uint8_t(word >> 8);
        w[reversed ? 0 : 2] = uint8_t(word >> 16);
    }
    // Data words are 16 bits starting at byte 6144, low byte first unless reversed. For example j
    // = 3 gives 3 * 0x0101 + 7 = 0x030A.
    for (uint32_t j = 0; j < dsp1_data_rom_words; ++j) {
        uint16_t word = uint16_t(j * 0x0101 + 7);
        image[6144 + 2 * j + (reversed ? 1 : 0)] = uint8_t(word);
        image[6144 + 2 * j + (reversed ? 0 : 1)] = uint8_t(word >> 8);
    }
    // Shorter sizes drop the tail, so 8191 loses the last data byte. Longer sizes pad with 0x55.
    image.resize(size, 0x55);
    return image;
}

class Dsp1Firmware : public testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own temp folder and a fresh chip, so images written by one test are
        // never found by another.
        folder = test_temp_dir("dsp1_firmware");
        chip = dsp1_create();
    }
    void TearDown() override {
        // Unsetting the variable here keeps a value set by one test from steering the search in
        // the next.
        platform_setenv("OSTREL_DSP1_ROM", nullptr);
        dsp1_free(chip);
    }
    // Loads with the variable set (null: unset) and the ROM in the temp folder.
    int load(const char* variable) {
        // A null value unsets the variable, and the test then relies on the folder search alone.
        platform_setenv("OSTREL_DSP1_ROM", variable);
        testing::internal::CaptureStderr();
        // The game path names a file that is never written. The loader is handed this path and
        // finds the fallback images written in the same folder.
        int loaded = dsp1_load_firmware(chip, (folder + "/game.sfc").c_str());
        // Everything the loader printed is kept in `log` so the tests can look for exact messages,
        // including the full candidate path.
        log = testing::internal::GetCapturedStderr();
        return loaded;
    }
    std::string folder;
    std::string log;
    dsp1* chip = nullptr;
};

TEST_F(Dsp1Firmware, BothByteOrdersGiveTheSameRom) {
    std::string little = folder + "/little.rom";
    std::string big = folder + "/big.rom";
    write_test_file(little, firmware_image(false));
    write_test_file(big, firmware_image(true));

    ASSERT_EQ(load(little.c_str()), 1);
    EXPECT_NE(log.find("[dsp1] implementation=LLE (build-fixed)\n"), std::string::npos);
    EXPECT_NE(log.find("[dsp1] loaded " + little + " (little-endian firmware byte order)\n"), std::string::npos) << log;
    // Copies of both ROMs are kept so the reversed image, loaded into a second chip, can be
    // compared word for word.
    std::vector<uint32_t> program(chip->program_rom, chip->program_rom + dsp1_program_words);
    std::vector<uint16_t> data(chip->data_rom, chip->data_rom + dsp1_data_rom_words);
    EXPECT_EQ(program[0], 0x97C000u);
    EXPECT_EQ(program[5], 5 * 0x010307u);
    EXPECT_EQ(data[3], 3 * 0x0101 + 7);

    // The first chip is kept aside because `chip` is reassigned. TearDown frees only the current
    // `chip`, so `other` is freed at the end of the test.
    dsp1* other = chip;
    chip = dsp1_create();
    ASSERT_EQ(load(big.c_str()), 1);
    EXPECT_NE(log.find("(reversed firmware byte order)"), std::string::npos) << log;
    EXPECT_EQ(std::vector<uint32_t>(chip->program_rom, chip->program_rom + dsp1_program_words), program);
    EXPECT_EQ(std::vector<uint16_t>(chip->data_rom, chip->data_rom + dsp1_data_rom_words), data);
    dsp1_free(other);
}

TEST_F(Dsp1Firmware, WrongSizesAreReportedAndTheSearchGoesOn) {
    struct SizeCase {
        size_t size;
        const char* reported;
    };
    // The 20000-byte file is expected to be reported as 8193 bytes, not its real size.
    for (SizeCase c : {SizeCase{8191, "8191"}, SizeCase{8193, "8193"}, SizeCase{20000, "8193"}}) {
        SCOPED_TRACE(c.size);
        std::string odd = folder + "/odd.rom";
        write_test_file(odd, firmware_image(false, c.size));
        // A valid reversed image is written as dsp1.rom in the folder. The "reversed" marker in
        // the log then shows that the search went past the bad-size candidate to it.
        write_test_file(folder + "/dsp1.rom", firmware_image(true));
        ASSERT_EQ(load(odd.c_str()), 1);
        EXPECT_NE(log.find("[dsp1] " + odd + " is " + c.reported + " bytes, expected 8192 - ignoring\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("[dsp1] loaded " + folder + "/dsp1.rom (reversed"), std::string::npos) << log;
    }
}

TEST_F(Dsp1Firmware, RomFolderNamesAreTriedInOrderAndAnEmptyVariableIsIgnored) {
    // Both images are valid, yet dsp1b.rom is expected. This shows dsp1b.rom is tried before
    // dsp1.bin, and that the empty variable adds no candidate.
    write_test_file(folder + "/dsp1.bin", firmware_image(false));
    write_test_file(folder + "/dsp1b.rom", firmware_image(true));
    ASSERT_EQ(load(""), 1);
    EXPECT_NE(log.find("[dsp1] loaded " + folder + "/dsp1b.rom"), std::string::npos) << log;
    EXPECT_EQ(chip->firmware_loaded, 1u);
}

TEST_F(Dsp1Firmware, NothingFoundLeavesTheChipIdle) {
    EXPECT_EQ(load((folder + "/absent.rom").c_str()), 0);
    EXPECT_NE(log.find("[dsp1] LLE build requires an 8192-byte DSP-1 firmware image."), std::string::npos);
    // An unopenable candidate gives no message of its own. Only the final requirement message is
    // printed.
    EXPECT_EQ(log.find("absent.rom"), std::string::npos) << "an unopenable candidate is skipped silently";
    EXPECT_EQ(chip->firmware_loaded, 0u);
    // A null chip with a null path returns 0 rather than searching.
    EXPECT_EQ(dsp1_load_firmware(nullptr, nullptr), 0);
}

TEST_F(Dsp1Firmware, ARelativeCandidateIsNamedByItsFullPath) {
    std::string relative = "dsp1_relative_candidate.rom";
    // The relative file lands in the current working directory. It is removed before any
    // assertion, so a failed assert does not leave it behind.
    write_test_file(relative, firmware_image(false));
    int loaded = load(relative.c_str());
    std::remove(relative.c_str());
    ASSERT_EQ(loaded, 1);
    // The log must not name the bare relative path. It must name a path with a directory prefix
    // ending in "/" followed by the file name.
    EXPECT_EQ(log.find("[dsp1] loaded " + relative), std::string::npos) << log;
    EXPECT_NE(log.find("/" + relative + " (little-endian"), std::string::npos) << log;
}

}  // namespace
