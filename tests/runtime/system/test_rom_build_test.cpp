// The build assembles tests/roms into cartridge images that tests can open.
#include <gtest/gtest.h>

#include "tests/support/test_paths.h"

// Opens the assembled smoke images and checks three things: each image's size, the 12-byte title
// at the LoROM ($7FC0) or HiROM ($FFC0) header, and the map-mode byte 0x15 past that header.
TEST(TestRomBuild, AssembledImagesCarryTheirHeader) {
    struct Case { const char* kind; size_t size; size_t header; uint8_t map_mode; };
    const Case cases[] = {{"lorom", 0x8000, 0x7FC0, 0x20}, {"hirom", 0x10000, 0xFFC0, 0x21}};
    for (const Case& c : cases) {
        std::string bytes;
        ASSERT_TRUE(read_file_bytes(test_rom_path(c.kind, "smoke"), &bytes)) << c.kind;
        ASSERT_EQ(bytes.size(), c.size) << c.kind;
        EXPECT_EQ(bytes.substr(c.header, 12), "MOSSEL SMOKE") << c.kind;
        EXPECT_EQ(uint8_t(bytes[c.header + 0x15]), c.map_mode) << c.kind;
    }
}
