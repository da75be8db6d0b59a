// CX4 data ROM: closed-form entries and the optional file cross-check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coprocessors/cx4/cx4.h"
#include "coprocessors/cx4/cx4_internal.h"
#include "platform/env.h"
#include "tests/support/test_paths.h"

namespace {

// These are spot checks of the synthesized table; each entry is a 24-bit value stored in a
// uint32_t.
TEST(Cx4DataRom, ClosedFormEntries) {
    std::vector<uint32_t> rom(cx4_data_rom_entries);
    cx4_synthesize_data_rom(rom.data());
    struct Entry {
        uint32_t index, value;
    };
    for (Entry e : {Entry{0, 0xFFFFFF}, Entry{1, 0x800000}, Entry{2, 0x400000}, Entry{3, 0x2AAAAA}, Entry{255, 0x8080},
                    Entry{256, 0}, Entry{257, 0x100000}, Entry{260, 0x200000}, Entry{512, 0}, Entry{640, 0},
                    Entry{768, 0}, Entry{832, 0x10000}, Entry{896, 0xFFFFFF}}) {
        EXPECT_EQ(rom[e.index], e.value) << "entry " << e.index;
    }
    // No entry may use bits above 23, since entries are held and saved as 3 bytes.
    for (uint32_t i = 0; i < cx4_data_rom_entries; ++i) EXPECT_LE(rom[i], 0xFFFFFFu) << i;
    // Square roots are exact: k*k <= n < (k+1)*(k+1).
    uint64_t n = uint64_t(255) << 40, k = rom[511];
    // The bounds prove that rom[511] is the exact integer square root of 255 << 40, not an
    // approximation that is off by one.
    EXPECT_LE(k * k, n);
    EXPECT_GT((k + 1) * (k + 1), n);
    EXPECT_EQ(rom[512 + 64], 0xB504F3u);  // sin(pi/4) * 2^24
    EXPECT_GT(rom[897], rom[1023]) << "cosine falls";
}

// Writes each entry as 3 bytes, low byte first, making the 3072-byte file; any larger size is
// padded with 0x77 filler bytes.
std::vector<uint8_t> data_rom_file(size_t size = 3072) {
    std::vector<uint32_t> rom(cx4_data_rom_entries);
    cx4_synthesize_data_rom(rom.data());
    std::vector<uint8_t> bytes(size, 0x77);
    for (uint32_t i = 0; i < cx4_data_rom_entries; ++i)
        for (uint32_t b = 0; b < 3; ++b) bytes[3 * i + b] = uint8_t(rom[i] >> (8 * b));
    return bytes;
}

// Each test gets its own temp folder and a chip with no ROM or RAM. TearDown unsets OSTREL_CX4_ROM
// so a path set in one test cannot steer the file search of another.
class Cx4DataRomFile : public testing::Test {
  protected:
    void SetUp() override {
        folder = test_temp_dir("cx4_data_rom");
        chip = cx4_create(nullptr, 0, nullptr, 0);
    }
    void TearDown() override {
        platform_setenv("OSTREL_CX4_ROM", nullptr);
        cx4_free(chip);
    }
    // Sets the variable, then loads as if for game.sfc in the temp folder and keeps the captured
    // log for the checks.
    int load(const char* variable) {
        platform_setenv("OSTREL_CX4_ROM", variable);
        testing::internal::CaptureStderr();
        int result = cx4_load_firmware(chip, (folder + "/game.sfc").c_str());
        log = testing::internal::GetCapturedStderr();
        return result;
    }
    std::string folder, log;
    cx4* chip = nullptr;
};

// With no variable and no file, the table comes from synthesis and is marked ready; a null chip
// makes the load return 0.
TEST_F(Cx4DataRomFile, NoFileUsesTheSynthesis) {
    EXPECT_EQ(load(nullptr), 1);
    EXPECT_NE(log.find("[cx4] data ROM synthesized from closed forms"), std::string::npos) << log;
    EXPECT_EQ(chip->data_rom[3], 0x2AAAAAu);
    EXPECT_EQ(chip->data_rom_ready, 1);
    EXPECT_EQ(cx4_load_firmware(nullptr, nullptr), 0);
}

// An empty variable leads the search to cx4.rom in the game's folder. A 4000-byte file still
// verifies, because the 0x77 padding lies past the 1024 entries.
TEST_F(Cx4DataRomFile, MatchingFilesAreVerifiedWithTheirFullPath) {
    for (size_t size : {size_t(3072), size_t(4000)}) {
        SCOPED_TRACE(size);
        write_test_file(folder + "/cx4.rom", data_rom_file(size));
        EXPECT_EQ(load(""), 1);
        EXPECT_NE(log.find("[cx4] data ROM synthesis VERIFIED bit-exact against " + folder + "/cx4.rom (1024/1024)\n"),
                  std::string::npos)
            << log;
    }
}

// Flipping bit 0 of entry 700's low byte makes exactly one entry differ; the loaded table keeps
// the file's value, synthesized ^ 1.
TEST_F(Cx4DataRomFile, ADifferingFileWinsAndIsReported) {
    std::vector<uint8_t> bytes = data_rom_file();
    bytes[3 * 700] ^= 0x01;
    std::string path = folder + "/mine.rom";
    write_test_file(path, bytes);
    uint32_t synthesized = 0;
    {
        std::vector<uint32_t> rom(cx4_data_rom_entries);
        cx4_synthesize_data_rom(rom.data());
        synthesized = rom[700];
    }
    ASSERT_EQ(load(path.c_str()), 1);
    EXPECT_NE(log.find("[cx4] 1 of 1024 synthesized entries differ from " + path + " (first at 700:"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Trusting the FILE and continuing."), std::string::npos);
    EXPECT_EQ(chip->data_rom[700], synthesized ^ 1);
}

// The file named by the variable is too short, so it is reported and skipped, and the search goes
// on to cx4.rom next to the game.
TEST_F(Cx4DataRomFile, AShortFileIsReportedAndTheSearchGoesOn) {
    std::string shortfile = folder + "/short.rom";
    write_test_file(shortfile, std::vector<uint8_t>(100, 0));
    write_test_file(folder + "/cx4.rom", data_rom_file());
    ASSERT_EQ(load(shortfile.c_str()), 1);
    EXPECT_NE(log.find("[cx4] " + shortfile + " is 100 bytes, expected 3072"), std::string::npos) << log;
    EXPECT_NE(log.find("VERIFIED bit-exact against " + folder + "/cx4.rom"), std::string::npos) << log;
}

// The chip never gets firmware, so both RDROM words run on an empty table. Only the first logs a
// warning, which must start the log at position 0; searching on from offset 10 finds no second
// one, and rom_data reads 0.
TEST(Cx4DataRomEarly, ReadingBeforeTheTableIsFilledWarnsOnce) {
    cx4* chip = cx4_create(nullptr, 0, nullptr, 0);
    testing::internal::CaptureStderr();
    cx4_execute(chip, 0x7401);
    cx4_execute(chip, 0x7402);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("[cx4] RDROM executed before the HG51B S169 data ROM was initialized"), 0u);
    EXPECT_EQ(log.find("RDROM executed", 10), std::string::npos);
    EXPECT_EQ(chip->regs.rom_data, 0u);
    cx4_free(chip);
}

}  // namespace
