// Every shared hardware test ROM loads with the type its folder implies, and
// corrupt images are refused or loaded without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "coprocessors/sa1/sa1.h"
#include "tests/support/cart_test_image.h"
#include "runtime/cart/cart.h"
#include "runtime/cart/cart_load.h"
#include "tests/support/cart_ptr.h"
#include "tests/support/test_paths.h"

namespace {

// Loads an image with stdout captured, so loader messages stay out of the test log. Tests that
// check the wording pass output to receive the text. Returns the loader's result unchanged.
bool load_quietly(snes_cart* cart, const std::vector<uint8_t>& image, std::string* output = nullptr) {
    testing::internal::CaptureStdout();
    bool loaded = cart_load_image(cart, image.data(), int32_t(image.size()));
    std::string text = testing::internal::GetCapturedStdout();
    if (output != nullptr) *output = text;
    return loaded;
}

// Lists the .sfc files of a shared test-ROM folder. They are sorted because directory_iterator
// order is unspecified, which keeps runs and failure traces in the same order.
std::vector<std::string> roms_in(const std::string& folder) {
    std::vector<std::string> names;
    std::string dir = shared_testrom_path(folder);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".sfc") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The type a ROM of this folder must load as; 0 accepts lorom or hirom.
uint8_t expected_type(const std::string& folder, const std::string& name) {
    // The folder decides first, so any name in gsu is SuperFX. HiROM in a name is checked before
    // LoROM.
    if (folder == "gsu") return cart_type_superfx;
    if (name.find("HiROM") != std::string::npos) return cart_type_hirom;
    if (name.find("LoROM") != std::string::npos) return cart_type_lorom;
    return 0;
}

// Each ROM must load and get its expected type, record the file's full length, and give a pointer
// at the $00:FFFC reset vector, except SuperFX, whose ROM has no direct pointer.
TEST(CartSharedTestRoms, EveryRomLoadsAsItsFolderSays) {
    REQUIRE_SHARED_TESTROMS();
    int checked = 0;
    for (const char* folder : {"cpu", "bank", "ppu", "gsu"}) {
        std::vector<std::string> names = roms_in(folder);
        EXPECT_FALSE(names.empty()) << folder;
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(folder) + "/" + name);
            std::string bytes;
            ASSERT_TRUE(read_file_bytes(shared_testrom_path(std::string(folder) + "/" + name), &bytes));
            std::vector<uint8_t> image(bytes.begin(), bytes.end());
            cart_ptr cart(cart_create(nullptr));
            ASSERT_TRUE(load_quietly(cart.get(), image));
            uint8_t want = expected_type(folder, name);
            if (want != 0)
                EXPECT_EQ(cart->type, want);
            else
                EXPECT_TRUE(cart->type == cart_type_lorom || cart->type == cart_type_hirom) << int(cart->type);
            EXPECT_EQ(cart->image_length, int32_t(image.size()));
            // The reset vector the game starts from is ROM in bank $00.
            uint8_t* vector = cart_map_ptr(cart.get(), 0x00, 0xFFFC);
            if (cart->type == cart_type_superfx)
                EXPECT_EQ(vector, nullptr);
            else
                EXPECT_NE(vector, nullptr);
            ++checked;
        }
    }
    // Requires more than 60 ROMs across the folders, so empty or missing folders cannot pass
    // unnoticed.
    EXPECT_GT(checked, 60);
}

// ---------------------------------------------------------------- corrupt images

TEST(CartCorrupt, TinyImagesAreRefused) {
    // Every size below 32768, down to empty, is refused with the exact message carrying the byte
    // count, and leaves the ROM unset. Then a null image with a large length and snes_load with no
    // system are refused too.
    for (size_t size : {size_t(0), size_t(1), size_t(64), size_t(512 + 64), size_t(32767)}) {
        cart_ptr cart(cart_create(nullptr));
        std::vector<uint8_t> image(size, 0xFF);
        std::string output;
        EXPECT_FALSE(load_quietly(cart.get(), image, &output)) << size;
        EXPECT_EQ(output, "Failed to load rom: rom to small (" + std::to_string(size) + " bytes)\n");
        EXPECT_EQ(cart->rom, nullptr);
    }
    cart_ptr cart(cart_create(nullptr));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cart_load_image(cart.get(), nullptr, 40000));
    testing::internal::GetCapturedStdout();
    std::vector<uint8_t> image(40000, 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(snes_load(nullptr, image.data(), int32_t(image.size())));
    testing::internal::GetCapturedStdout();
}

// Passes as long as the sweep reads without crashing. Bank steps of 0x11 cover $00 to $FF in 16
// banks, and address steps of 0x1FFF give nine addresses from 0 to $FFF8.
TEST(CartCorrupt, HeaderOnlyImageLoadsWithoutHarm) {
    // Just the 32 KiB that hold a header and nothing useful around it.
    std::vector<uint8_t> image = make_image(32768, {test_header{}});
    cart_ptr cart(cart_create(nullptr));
    ASSERT_TRUE(load_quietly(cart.get(), image));
    for (uint32_t bank = 0; bank < 256; bank += 0x11)
        for (uint32_t address = 0; address < 0x10000; address += 0x1FFF)
            cart_read(cart.get(), uint8_t(bank), uint16_t(address));
}

TEST(CartCorrupt, RandomBytesAreRefusedOrMappedInBounds) {
    // The fixed seed makes all 40 rounds repeat exactly. Sizes range from 32768 up to 600 KiB
    // more.
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        size_t size = 32768 + random() % (600 * 1024);
        std::vector<uint8_t> image(size);
        for (uint8_t& b : image) b = uint8_t(random());
        cart_ptr cart(cart_create(nullptr));
        if (!load_quietly(cart.get(), image)) {
            EXPECT_EQ(cart->rom, nullptr);
            continue;
        }
        ASSERT_NE(cart->rom, nullptr);
        EXPECT_GE(cart->rom_size, uint32_t(size));
        // A power of two has one bit set, so x & (x - 1) is 0. The ROM is non-null here, so zero
        // cannot occur.
        EXPECT_EQ(cart->rom_size & (cart->rom_size - 1), 0u);
        EXPECT_LE(cart->sram_size, 1024u * 1024u);
        // Every address either maps in bounds or gives no pointer.
        for (uint32_t bank = 0; bank < 256; bank += 3) {
            for (uint32_t address = 0; address < 0x10000; address += 0x0FFF) {
                cart_write(cart.get(), uint8_t(bank), uint16_t(address), 0x5A);
                cart_read(cart.get(), uint8_t(bank), uint16_t(address));
                uint8_t* p = cart_map_ptr(cart.get(), uint8_t(bank), uint16_t(address));
                if (p != nullptr) {
                    // The SA-1 also maps its I-RAM and the battery RAM.
                    bool in_rom = p >= cart->rom && p < cart->rom + cart->rom_size;
                    bool in_sram = cart->sram != nullptr && p >= cart->sram && p < cart->sram + cart->sram_size;
                    bool in_iram = cart->sa1 != nullptr && p >= cart->sa1->iram &&
                                   p < cart->sa1->iram + sizeof cart->sa1->iram;
                    EXPECT_TRUE(in_rom || in_sram || in_iram);
                }
            }
        }
    }
}

TEST(CartCorrupt, HugeRamSizeCodeIsCappedWithOneWarning) {
    for (uint8_t code : {uint8_t(0x0F), uint8_t(0x15), uint8_t(0x1F), uint8_t(0x20), uint8_t(0xFF)}) {
        test_header h;
        h.chipset = 0x02;
        h.ram_code = code;
        std::vector<uint8_t> image = make_image(65536, {h});
        cart_ptr cart(cart_create(nullptr));
        std::string output;
        ASSERT_TRUE(load_quietly(cart.get(), image, &output)) << int(code);
        // Mirrors the loader's 1 KiB << code in 32-bit arithmetic. 0x0F gives 32 MiB and 0x15
        // gives 2 GiB, both capped to 1 MiB with one warning. 0x1F and 0xFF shift by 31 and wrap
        // to 0. 0x20 shifts by 0, giving 1 KiB with no warning.
        uint32_t asked = uint32_t(1024) << (code % 32);
        uint32_t expected = asked == 0 ? 0 : std::min<uint32_t>(asked, 1024 * 1024);
        EXPECT_EQ(cart->sram_size, expected) << int(code);
        size_t warnings = 0;
        // Counts every occurrence of "capped", so a repeated warning is caught.
        for (size_t at = output.find("capped"); at != std::string::npos; at = output.find("capped", at + 1)) ++warnings;
        EXPECT_EQ(warnings, asked > 1024 * 1024 ? 1u : 0u) << output;
        if (expected > 0) {
            // With any SRAM, $7D:7FFF must reach it, through mirroring when the SRAM is as small
            // as 1 KiB.
            cart_write(cart.get(), 0x7D, 0x7FFF, 0x77);
            EXPECT_EQ(cart_read(cart.get(), 0x7D, 0x7FFF), 0x77);
        }
    }
}

}  // namespace
