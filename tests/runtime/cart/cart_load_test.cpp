// Cartridge loading: header scoring, candidate ties, the copier header, the
// type decision, mirroring to a power of two and the SRAM size.
#include <gtest/gtest.h>

#include <array>

#include "tests/support/cart_test_image.h"
#include "runtime/cart/cart.h"
#include "runtime/cart/cart_load.h"
#include "tests/runtime/cart/cart_sizes.h"
#include "tests/support/cart_ptr.h"

namespace {

// Each test gets a fresh cartridge from cart_create(nullptr), held in a cart_ptr.
cart_ptr new_cart() { return cart_ptr(cart_create(nullptr)); }

// Pairs the loader's verdict with everything it printed, so a test can check both the result and
// the exact log text.
struct load_result {
    bool loaded;
    std::string output;
};

// Capture starts before the call and is read back after it, so output holds exactly the messages
// of this one load.
load_result load(snes_cart* cart, const std::vector<uint8_t>& image) {
    testing::internal::CaptureStdout();
    bool loaded = cart_load_image(cart, image.data(), int32_t(image.size()));
    return {loaded, testing::internal::GetCapturedStdout()};
}

// Builds an image that holds only h and runs snes_read_header at h.location. Only the score is
// returned, so scoring can be tested without the loader's candidate choice.
int16_t score_of(const test_header& h, size_t image_size) {
    std::vector<uint8_t> image = make_image(image_size, {h});
    // out is value-initialised, so fields the reader does not set stay zero.
    cart_header out{};
    snes_read_header(image.data(), int32_t(image.size()), h.location, &out);
    return out.score;
}

// ---------------------------------------------------------------- scoring

struct score_case {
    const char* what;
    test_header header;
    // Matters only where the reset vector points near the end of the image.
    size_t image_size;
    int expected;
};

// Starts from the default, well-formed test_header and applies one edit. Each table row therefore
// differs from the 47-point header in exactly one field. Capture-free lambdas convert to the
// function pointer taken here.
test_header with(void (*edit)(test_header&)) {
    test_header h;
    edit(h);
    return h;
}

// A well-formed header scores 5 x 5 + 8 + 8 + 6 = 47; each row changes one
// term of the table.
const score_case score_cases[] = {
    {"well formed", test_header{}, 0x8000, 47},
    {"speed nibble 3", with([](test_header& h) { h.map = 0x30; }), 0x8000, 47},
    {"speed nibble 1", with([](test_header& h) { h.map = 0x10; }), 0x8000, 47 - 9},
    {"map type 5", with([](test_header& h) { h.map = 0x25; }), 0x8000, 47},
    {"map type 4", with([](test_header& h) { h.map = 0x24; }), 0x8000, 47 - 7},
    {"coprocessor 6", with([](test_header& h) { h.chipset = 0x60; }), 0x8000, 47 - 7},
    {"coprocessor 14", with([](test_header& h) { h.chipset = 0xE0; }), 0x8000, 47},
    {"chips 7", with([](test_header& h) { h.chipset = 0x07; }), 0x8000, 47 - 7},
    {"chips 9", with([](test_header& h) { h.chipset = 0x09; }), 0x8000, 47},
    {"chips 10", with([](test_header& h) { h.chipset = 0x0A; }), 0x8000, 47},
    {"chips 11", with([](test_header& h) { h.chipset = 0x0B; }), 0x8000, 47 - 7},
    {"region $14", with([](test_header& h) { h.region = 0x14; }), 0x8000, 47},
    {"region $15", with([](test_header& h) { h.region = 0x15; }), 0x8000, 47 - 7},
    {"bad checksum", with([](test_header& h) { h.checksum_ok = false; }), 0x8000, 47 - 14},
    {"opcode JMP", with([](test_header& h) { h.first_opcode = 0x4C; }), 0x8000, 47 - 3},
    {"opcode JML", with([](test_header& h) { h.first_opcode = 0x5C; }), 0x8000, 47 - 3},
    {"opcode STZ", with([](test_header& h) { h.first_opcode = 0x9C; }), 0x8000, 47 - 3},
    {"opcode CLC", with([](test_header& h) { h.first_opcode = 0x18; }), 0x8000, 47},
    {"opcode NOP", with([](test_header& h) { h.first_opcode = 0xEA; }), 0x8000, 47 - 6},
    {"opcode BRK", with([](test_header& h) { h.first_opcode = 0x00; }), 0x8000, 47 - 12},
    {"opcode STP", with([](test_header& h) { h.first_opcode = 0xDB; }), 0x8000, 47 - 12},
    {"opcode $FF", with([](test_header& h) { h.first_opcode = 0xFF; }), 0x8000, 47 - 12},
    // Reset vector $7000 -> -20; its opcode at $7000 is still inside the image.
    {"reset below $8000", with([](test_header& h) { h.reset = 0x7000; }), 0x8000, 47 - 28},
    // Reset $FFFF points at $7FFF, just past an image of $7FFF bytes: -14 and
    // the $FF opcode's -6 replace SEI's +6.
    {"opcode beyond the image", with([](test_header& h) { h.reset = 0xFFFF; }), 0x7FFF, 47 - 26},
};

class CartScore : public testing::TestWithParam<score_case> {};

// Each row compares one edited header with its expected total. For example, "bad checksum" expects
// 47 - 14 = 33.
TEST_P(CartScore, FollowsTheScoringTable) {
    const score_case& c = GetParam();
    EXPECT_EQ(score_of(c.header, c.image_size), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Terms, CartScore, testing::ValuesIn(score_cases));

TEST(CartHeader, ReadsEveryField) {
    test_header h;
    // The literal is split so that \x01 does not absorb the hex digits C and D. The control byte
    // is expected back as '.', padded with spaces to 21 characters: 5 + 16.
    h.title = "AB\x01" "CD";
    // Maker 0x33 selects the layout whose version is 3, with maker and game codes read from the 16
    // bytes before the header.
    h.maker = 0x33;
    h.chipset = 0x35;
    h.ram_code = 3;
    h.rom_code = 22;  // shift count 22: 1,024 << 22 wraps to 0
    h.region = 2;
    h.subtype = 0x10;
    h.expansion_ram_code = 5;
    std::vector<uint8_t> image = make_image(0x10000, {h});
    // \x7F in the game code is also expected to read back as '.'.
    std::memcpy(image.data() + 0x7FC0 - 16, "XY\x7F" "GAM", 6);
    cart_header out{};
    snes_read_header(image.data(), int32_t(image.size()), 0x7FC0, &out);
    EXPECT_EQ(out.version, 3);
    EXPECT_EQ(std::string(out.title), "AB.CD" + std::string(16, ' '));
    EXPECT_STREQ(out.maker_code, "XY");
    EXPECT_STREQ(out.game_code, ".GAM");
    // Chipset 0x35 splits into coprocessor 3 (high nibble) and chips 5 (low nibble).
    EXPECT_EQ(out.coprocessor, 3);
    EXPECT_EQ(out.chips, 5);
    // RAM code 3 gives 1024 << 3 = 8192, and expansion code 5 gives 1024 << 5 = 32768.
    EXPECT_EQ(out.ram_size, 8192u);
    EXPECT_EQ(out.rom_size, 0u);
    EXPECT_EQ(out.expansion_ram_size, 32768u);
    EXPECT_EQ(out.chipset_subtype, 0x10);
    EXPECT_TRUE(out.pal);
    // layout_guess follows the location passed in: 0x7FC0 is expected to give LoROM, and 0xFFC0 at
    // the end of the test gives HiROM.
    EXPECT_EQ(out.layout_guess, cart_type_lorom);

    // Without maker $33: version 2 when title byte 21 is 0, reading only the sub-type.
    h = test_header{};
    h.title = std::string(20, 'A') + std::string(1, '\0');
    h.subtype = 0x42;
    image = make_image(0x10000, {h});
    // out is reused without a reset. The checks on expansion_ram_size (32768 before, 0 now) and
    // pal show that the reader overwrites fields left from the previous call.
    snes_read_header(image.data(), int32_t(image.size()), 0x7FC0, &out);
    EXPECT_EQ(out.version, 2);
    EXPECT_EQ(out.chipset_subtype, 0x42);
    EXPECT_EQ(out.expansion_ram_size, 0u);
    EXPECT_FALSE(out.pal);

    h.title = "PLAIN";
    image = make_image(0x10000, {h});
    snes_read_header(image.data(), int32_t(image.size()), 0xFFC0, &out);
    EXPECT_EQ(out.layout_guess, cart_type_hirom);
}

// ---------------------------------------------------------------- winner

TEST(CartLoad, TooShortImageIsRefused) {
    cart_ptr cart = new_cart();
    // 32767 bytes is one byte short of 32 KiB. The message is matched word for word, and the
    // cartridge keeps its unknown type and null ROM.
    load_result r = load(cart.get(), std::vector<uint8_t>(32767, 0));
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(r.output, "Failed to load rom: rom to small (32767 bytes)\n");
    EXPECT_EQ(cart->type, cart_type_unknown);
    EXPECT_EQ(cart->rom, nullptr);
}

TEST(CartLoad, MinimumImageReadsOnlyCandidateZero) {
    cart_ptr cart = new_cart();
    load_result r = load(cart.get(), make_image(32768, {test_header{}}));
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(cart->type, cart_type_lorom);
    EXPECT_EQ(cart->rom_size, 32768u);
    EXPECT_EQ(cart->image_length, 32768);
    // The log line is matched in full. The title field is 21 characters: the 9 of TEST CART plus
    // 12 spaces.
    EXPECT_EQ(r.output, "[snes_load] name=TEST CART" + std::string(12, ' ') + " coproc=0 chips=0 maker=01 -> cartType=1\n");
}

TEST(CartLoad, NoPositiveScoreFallsBackToCandidateZero) {
    // All-zero image: every candidate scores below 0; nothing is cut.
    cart_ptr cart = new_cart();
    std::vector<uint8_t> image(0x20000, 0);
    // A distinct first byte shows that rom[0] is image byte 0, so no 512-byte copier header was
    // cut.
    image[0] = 0xAB;
    ASSERT_TRUE(load(cart.get(), image).loaded);
    EXPECT_EQ(cart->type, cart_type_lorom);
    EXPECT_EQ(cart->image_length, 0x20000);
    EXPECT_EQ(cart->rom[0], 0xAB);
}

TEST(CartLoad, EqualScoresChooseTheEarlierCandidate) {
    test_header lo;
    test_header hi;
    hi.location = 0xFFC0;
    cart_ptr cart = new_cart();
    std::vector<uint8_t> image = make_image(0x20000, {lo, hi});
    // The two headers differ only in location. The equal scores are asserted first so that the tie
    // is real before checking that LoROM wins.
    ASSERT_EQ(score_of(lo, 0x20000), score_of(hi, 0x20000));
    ASSERT_TRUE(load(cart.get(), image).loaded);
    EXPECT_EQ(cart->type, cart_type_lorom);
}

TEST(CartLoad, HigherHiromScoreWins) {
    test_header lo;
    // The LoROM candidate loses 14 points to the bad checksum, and map 0x21 marks the other
    // candidate as HiROM.
    lo.checksum_ok = false;
    test_header hi;
    hi.location = 0xFFC0;
    hi.map = 0x21;
    cart_ptr cart = new_cart();
    ASSERT_TRUE(load(cart.get(), make_image(0x20000, {lo, hi})).loaded);
    EXPECT_EQ(cart->type, cart_type_hirom);
}

struct copier_case {
    uint32_t header_location;  // in the image after the cut
    size_t image_size;         // after the cut
    uint8_t expected_type;
};

class CartCopierHeader : public testing::TestWithParam<copier_case> {};

TEST_P(CartCopierHeader, IsCutWhenTheShiftedCandidateWins) {
    const copier_case& c = GetParam();
    test_header h;
    h.location = c.header_location;
    // The HiROM row needs map 0x21 for its candidate to be scored as HiROM.
    if (c.expected_type == cart_type_hirom) h.map = 0x21;
    std::vector<uint8_t> body = make_image(c.image_size, {h});
    // body[1] and the map byte at offset 21 of the header both read back at their body offsets.
    // This shows the 0xEE block of 512 bytes was removed.
    body[1] = 0x5A;
    std::vector<uint8_t> file(512, 0xEE);
    file.insert(file.end(), body.begin(), body.end());
    cart_ptr cart = new_cart();
    ASSERT_TRUE(load(cart.get(), file).loaded);
    EXPECT_EQ(cart->type, c.expected_type);
    EXPECT_EQ(cart->image_length, int32_t(file.size() - 512));
    EXPECT_EQ(cart->rom[1], 0x5A);
    EXPECT_EQ(cart->rom[c.header_location + 21], h.map);
}

// The rows cover a 32 KiB LoROM body, which makes a 0x8200-byte file, a 256 KiB LoROM body and a
// 256 KiB HiROM body.
INSTANTIATE_TEST_SUITE_P(Candidates, CartCopierHeader,
                         testing::Values(copier_case{0x7FC0, 0x8000, cart_type_lorom},
                                         copier_case{0x7FC0, 0x40000, cart_type_lorom},
                                         copier_case{0xFFC0, 0x40000, cart_type_hirom}));

// ---------------------------------------------------------------- type

struct type_case {
    const char* what;
    uint32_t location;
    uint8_t map;
    uint8_t chipset;
    uint8_t subtype;
    uint8_t maker;
    const char* title;
    // cart_type values are non-negative here, so -1 can mark a refused load.
    int expected;  // -1: refused
    const char* message;  // expected in the output, or null
};

// Most rows change the chipset, map or maker; some match on title alone. A title can turn a
// SuperFX chipset into S-DD1 but cannot undo a refusal (last row). Chipset 0x43 gives S-DD1 only
// with maker 0x33. Chipset 0xF5 with sub-type 02 loads as LoROM with a warning. Chips 5 on map
// 0x31 is accepted only with the listed title.
const type_case type_cases[] = {
    {"plain lorom", 0x7FC0, 0x20, 0x02, 0, 0x01, "GAME", cart_type_lorom, nullptr},
    {"plain hirom", 0xFFC0, 0x21, 0x02, 0, 0x01, "GAME", cart_type_hirom, nullptr},
    {"superfx", 0x7FC0, 0x20, 0x13, 0, 0x01, "GAME", cart_type_superfx, nullptr},
    {"sa1", 0x7FC0, 0x23, 0x35, 0, 0x01, "GAME", cart_type_sa1, nullptr},
    {"cx4", 0x7FC0, 0x20, 0xF3, 0x10, 0x33, "GAME", cart_type_cx4, nullptr},
    {"unmodelled custom chip", 0x7FC0, 0x20, 0xF5, 0x02, 0x33, "GAME", cart_type_lorom,
     "Warning! Unmodelled custom coprocessor ($FFBF sub-type 02) \u2014 its register window is unbacked; expect "
     "off-rails reads.\n[snes_load]"},
    {"dsp1 lorom", 0x7FC0, 0x20, 0x03, 0, 0x01, "GAME", cart_type_dsp1, nullptr},
    {"dsp1 hirom special title", 0xFFC0, 0x31, 0x05, 0, 0x01, "SUPER MARIO KART", cart_type_dsp1_hirom, nullptr},
    {"dsp hirom other title", 0xFFC0, 0x31, 0x05, 0, 0x01, "SUPER MARIO KARTS", -1,
     "Failed to load rom: unsupported NEC DSP board (map=31, cartridge type=05)\n"},
    {"dsp chips 5 on map $20", 0x7FC0, 0x20, 0x05, 0, 0x01, "GAME", -1,
     "Failed to load rom: unsupported NEC DSP board (map=20, cartridge type=05)\n"},
    {"dsp chips 3 on map $30", 0x7FC0, 0x30, 0x03, 0, 0x01, "GAME", -1,
     "Failed to load rom: unsupported NEC DSP board (map=30, cartridge type=03)\n"},
    {"sdd1 by chipset and maker", 0x7FC0, 0x32, 0x43, 0, 0x33, "GAME", cart_type_sdd1, nullptr},
    {"chipset $43 without maker $33", 0x7FC0, 0x32, 0x43, 0, 0x01, "GAME", cart_type_lorom, nullptr},
    {"star ocean title over superfx", 0x7FC0, 0x20, 0x13, 0, 0x01, "STAR OCEAN", cart_type_sdd1, nullptr},
    {"street fighter alpha2", 0x7FC0, 0x20, 0x02, 0, 0x01, "STREET FIGHTER ALPHA2", cart_type_sdd1, nullptr},
    {"street fighter zero2", 0x7FC0, 0x20, 0x02, 0, 0x01, "STREET FIGHTER ZERO2", cart_type_sdd1, nullptr},
    {"street fighter alpha", 0x7FC0, 0x20, 0x02, 0, 0x01, "STREET FIGHTER ALPHA", cart_type_lorom, nullptr},
    {"star ocean cannot undo a refusal", 0x7FC0, 0x20, 0x05, 0, 0x01, "STAR OCEAN", -1, nullptr},
};

class CartType : public testing::TestWithParam<type_case> {};

TEST_P(CartType, IsDecidedFromTheWinningHeader) {
    const type_case& c = GetParam();
    test_header h;
    h.location = c.location;
    h.map = c.map;
    h.chipset = c.chipset;
    h.subtype = c.subtype;
    h.maker = c.maker;
    h.title = c.title;
    cart_ptr cart = new_cart();
    load_result r = load(cart.get(), make_image(0x20000, {h}));
    // A refused load returns false, and the fresh cartridge keeps type unknown.
    if (c.expected < 0) {
        EXPECT_FALSE(r.loaded) << c.what;
        EXPECT_EQ(cart->type, cart_type_unknown) << c.what;
    } else {
        ASSERT_TRUE(r.loaded) << c.what;
        EXPECT_EQ(cart->type, c.expected) << c.what;
        // The number at the end of the log line must equal the decided type.
        EXPECT_NE(r.output.find("-> cartType=" + std::to_string(c.expected) + "\n"), std::string::npos) << r.output;
    }
    if (c.message != nullptr) {
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, CartType, testing::ValuesIn(type_cases));

TEST(CartLoad, RefusalLeavesThePreviousCartridge) {
    cart_ptr cart = new_cart();
    ASSERT_TRUE(load(cart.get(), make_image(0x8000, {test_header{}})).loaded);
    test_header nec;
    nec.chipset = 0x05;
    // Chipset 0x05 on the default LoROM map is one of the refused boards.
    EXPECT_FALSE(load(cart.get(), make_image(0x8000, {nec})).loaded);
    EXPECT_EQ(cart->type, cart_type_lorom);
    ASSERT_NE(cart->rom, nullptr);
    // The refused image would hold its chipset 0x05 at offset 22. The byte still reads 0x00, so
    // the ROM of the first load is kept.
    EXPECT_EQ(cart->rom[0x7FC0 + 22], 0x00);
}

// ---------------------------------------------------------------- mirroring

struct mirror_case {
    const char* what;
    // Length of the loaded image. buffer is the expected rom_size after rounding up to a power of
    // two.
    uint32_t length;
    uint32_t buffer;
    // Each block: buffer bytes [dst, dst + size) equal image bytes [src, src + size).
    std::vector<std::array<uint32_t, 3>> blocks;
};

// For 1.25 MiB, the 2 MiB buffer is filled by copying image bytes 1–1.25 MiB three times after the
// image. For 48 KiB, bytes 32–48 KiB fill 48–64 KiB. For 32 KiB + 1, only the one extra byte is
// checked past the image.
const mirror_case mirror_cases[] = {
    {"32 KiB stays", 32 * KiB, 32 * KiB, {{0, 0, 32 * KiB}}},
    {"power of two stays", 1 * MiB, 1 * MiB, {{0, 0, 1 * MiB}}},
    {"1.5 MiB repeats its last 512 KiB", 1536 * KiB, 2 * MiB,
     {{0, 0, 1536 * KiB}, {1536 * KiB, 1 * MiB, 512 * KiB}}},
    {"1.25 MiB repeats its last 256 KiB, then its last 512 KiB", 1280 * KiB, 2 * MiB,
     {{0, 0, 1280 * KiB}, {1280 * KiB, 1 * MiB, 256 * KiB}, {1536 * KiB, 1 * MiB, 256 * KiB},
      {1792 * KiB, 1 * MiB, 256 * KiB}}},
    {"3 MiB repeats its last 1 MiB", 3 * MiB, 4 * MiB, {{0, 0, 3 * MiB}, {3 * MiB, 2 * MiB, 1 * MiB}}},
    {"48 KiB grows to 64 KiB", 48 * KiB, 64 * KiB, {{0, 0, 48 * KiB}, {48 * KiB, 32 * KiB, 16 * KiB}}},
    {"odd length 32 KiB + 1", 32 * KiB + 1, 64 * KiB,
     {{0, 0, 32 * KiB + 1}, {32 * KiB + 1, 32 * KiB, 1}}},
};

class CartMirror : public testing::TestWithParam<mirror_case> {};

TEST_P(CartMirror, FillsThePowerOfTwoBuffer) {
    const mirror_case& c = GetParam();
    std::vector<uint8_t> image(c.length);
    // i × 131 alone repeats every 256 bytes, so a copy from the wrong 4 KiB block would match. (i
    // >> 12) × 7 separates 4 KiB blocks, but it changes by 7 × 256 per MiB, which is 0 mod 256. (i
    // >> 20) is needed to separate 1 MiB blocks.
    for (uint32_t i = 0; i < c.length; ++i) image[i] = uint8_t(i * 131 + (i >> 12) * 7 + (i >> 20));
    // The header is written after the fill so that the pattern does not overwrite it and the image
    // loads as LoROM.
    write_header(image, test_header{});
    cart_ptr cart = new_cart();
    ASSERT_TRUE(load(cart.get(), image).loaded) << c.what;
    ASSERT_EQ(cart->rom_size, c.buffer) << c.what;
    EXPECT_EQ(cart->image_length, int32_t(c.length));
    // Each block compares buffer bytes [b[0], b[0] + b[2]) with image bytes [b[1], b[1] + b[2]).
    for (const auto& b : c.blocks)
        EXPECT_EQ(std::memcmp(cart->rom + b[0], image.data() + b[1], b[2]), 0)
            << c.what << ": block at " << b[0] << " from " << b[1];
}

INSTANTIATE_TEST_SUITE_P(Sizes, CartMirror, testing::ValuesIn(mirror_cases));

// ---------------------------------------------------------------- SRAM size

struct sram_case {
    const char* what;
    uint32_t location;
    uint8_t chipset;
    uint8_t ram_code;
    uint8_t maker;
    // Read only when maker is 0x33, as in the expansion rows below.
    uint8_t expansion_ram_code;
    uint32_t expected;
};

// A RAM code of n gives 1 KiB << n: 3 gives 8 KiB, 5 gives 32 KiB and 10 gives 1 MiB. Codes 20 and
// 21 are capped at 1 MiB, and 22 wraps to 0. SuperFX defaults to 64 KiB. With maker 0x33, its
// expansion code 6 gives 64 KiB and 8 gives 256 KiB, while code 9 falls back to the RAM code.
const sram_case sram_cases[] = {
    {"lorom chips 0 ignores the RAM code", 0x7FC0, 0x00, 3, 0x01, 0, 0},
    {"lorom with RAM", 0x7FC0, 0x02, 3, 0x01, 0, 8 * KiB},
    {"lorom RAM code 0 is 1 KiB", 0x7FC0, 0x02, 0, 0x01, 0, 1 * KiB},
    {"lorom RAM code wrapping to 0", 0x7FC0, 0x02, 22, 0x01, 0, 0},
    {"hirom with RAM", 0xFFC0, 0x02, 5, 0x01, 0, 32 * KiB},
    {"superfx default", 0x7FC0, 0x13, 0, 0x01, 0, 64 * KiB},
    {"superfx RAM code", 0x7FC0, 0x13, 5, 0x01, 0, 32 * KiB},
    {"superfx expansion RAM", 0x7FC0, 0x13, 5, 0x33, 6, 64 * KiB},
    {"superfx expansion RAM 256 KiB", 0x7FC0, 0x13, 5, 0x33, 8, 256 * KiB},
    {"superfx expansion RAM too large", 0x7FC0, 0x13, 5, 0x33, 9, 32 * KiB},
    {"superfx expansion RAM 1 KiB", 0x7FC0, 0x13, 0, 0x33, 0, 64 * KiB},
    {"sa1 with RAM", 0x7FC0, 0x35, 3, 0x01, 0, 8 * KiB},
    {"sa1 RAM code 0 has none", 0x7FC0, 0x35, 0, 0x01, 0, 0},
    {"cx4 never has its own", 0x7FC0, 0xF3, 3, 0x33, 0, 0},
    {"dsp1 with RAM", 0x7FC0, 0x03, 1, 0x01, 0, 2 * KiB},
    {"dsp1 RAM code 0 has none", 0x7FC0, 0x03, 0, 0x01, 0, 0},
    {"sdd1 with RAM", 0x7FC0, 0x43, 3, 0x33, 0, 8 * KiB},
    {"1 MiB is kept", 0x7FC0, 0x02, 10, 0x01, 0, 1 * MiB},
    {"2 GiB is capped at 1 MiB", 0x7FC0, 0x02, 21, 0x01, 0, 1 * MiB},
    {"1 GiB is capped at 1 MiB", 0x7FC0, 0x02, 20, 0x01, 0, 1 * MiB},
};

class CartSram : public testing::TestWithParam<sram_case> {};

TEST_P(CartSram, SizeFollowsTypeAndHeader) {
    const sram_case& c = GetParam();
    test_header h;
    h.location = c.location;
    // HiROM rows need map 0x21 so that the 0xFFC0 candidate is decided as HiROM.
    if (c.location == 0xFFC0) h.map = 0x21;
    h.chipset = c.chipset;
    h.ram_code = c.ram_code;
    h.maker = c.maker;
    h.expansion_ram_code = c.expansion_ram_code;
    // Chipset 0xF3 is decided as Cx4 only with sub-type 0x10, as in the type table.
    if (c.chipset == 0xF3) h.subtype = 0x10;
    cart_ptr cart = new_cart();
    load_result r = load(cart.get(), make_image(0x20000, {h}));
    ASSERT_TRUE(r.loaded) << c.what;
    EXPECT_EQ(cart->sram_size, c.expected) << c.what;
    // The SRAM must be allocated at exactly the expected size and zeroed, so its first and last
    // bytes are checked. A size of 0 means no buffer at all.
    if (c.expected > 0) {
        ASSERT_NE(cart->sram, nullptr);
        EXPECT_EQ(cart->sram[0], 0);
        EXPECT_EQ(cart->sram[c.expected - 1], 0);
    } else {
        EXPECT_EQ(cart->sram, nullptr);
    }
    // "capped" must appear exactly for RAM codes 20 and 21. Code 22 wraps to 0 and prints nothing.
    bool capped = r.output.find("capped") != std::string::npos;
    EXPECT_EQ(capped, c.ram_code >= 20 && c.ram_code <= 21) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Boards, CartSram, testing::ValuesIn(sram_cases));

}  // namespace
