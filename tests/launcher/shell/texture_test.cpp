/*
 * Tests the texture helpers: a size gate that refuses empty, oversized and over-limit images,
 * colour keying that clears alpha on pixels near the first pixel's colour, and loading PNG files
 * into GL textures with and without a key. The gate and the keying run on plain arrays; loading
 * needs a live GL context and is skipped without one. Truncated, non-image, empty and missing
 * files, an empty path and a header claiming too many pixels all give a texture with id 0 and
 * width 0, or a null pixel buffer.
 */
#include "launcher/shell/render/gl_texture.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "tests/support/gl_test_context.h"
#include "tests/support/test_paths.h"

namespace {

TEST(TextureSize, Refusals) {
    // Each case gives width, height and the GL side limit: 4096 x 4096 is exactly 16 Mi pixels and
    // passes while 4097 x 4096 is over, and a limit of 0 refuses everything.
    const struct {
        int w, h, max_side;
        bool allowed;
    } cases[] = {
        {1, 1, 16384, true},      {0, 0, 16384, false},      {0, 5, 16384, false},   {5, -1, 16384, false},
        {4096, 4096, 16384, true}, {4097, 4096, 16384, false}, // over 16 Mi pixels
        {8192, 2048, 16384, true}, {8193, 1, 8192, false},      // over the GL limit
        {100, 100, 0, false},      // no context: no limit known, nothing uploads
    };
    for (const auto& c : cases)
        EXPECT_EQ(texture_size_allowed(c.w, c.h, c.max_side), c.allowed) << c.w << "x" << c.h << " / " << c.max_side;
}

TEST(TextureColourKey, FirstPixelColourWithinTolerance) {
    // Key 100,100,100; neighbours at distance 24 and 25 on one channel.
    std::vector<uint8_t> px = {100, 100, 100, 255, 124, 100, 100, 255, 100, 75, 100, 255, 76, 124, 124, 255};
    // Tolerance is per channel: pixel 1 is 24 off on red and is keyed, pixel 2 is 25 off on green
    // and keeps alpha, and pixel 3 is 24 off on all three channels and is still keyed although the
    // offsets total 72.
    texture_colour_key(px.data(), 4, 1, 24);
    EXPECT_EQ(px[3], 0) << "the first pixel is keyed too";
    EXPECT_EQ(px[7], 0);
    EXPECT_EQ(px[11], 255);
    EXPECT_EQ(px[15], 0);
    std::vector<uint8_t> exact = {9, 9, 9, 255, 9, 9, 10, 255};
    // The second pixel is one off on blue, which a tolerance clamped to 0 does not accept.
    texture_colour_key(exact.data(), 2, 1, -3);  // negative counts as 0
    EXPECT_EQ(exact[3], 0);
    EXPECT_EQ(exact[7], 255);
}

// Writes 4-channel PNGs into a temporary directory for this test and returns their paths; a failed
// write fails the test at that point.
struct texture_files {
    std::string dir = test_temp_dir("launcher_textures");
    std::string png(const std::string& name, int w, int h, const std::vector<uint32_t>& rgba) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4));
        return path;
    }
};

TEST(TextureLoad, LoadsKeysAndRefuses) {
    gl_test_context ctx;
    REQUIRE_GL_CONTEXT(ctx);
    // Reads the GL side limit from this context before loading; the table above shows that a limit
    // of 0 refuses every size.
    gl_texture_refresh_limit();
    texture_files files;
    // Little-endian RGBA words: 0xAABBGGRR.
    const std::vector<uint32_t> pixels = {0xFF102030, 0xFF102031, 0xFFFFFFFF, 0xFF102030};
    const std::string good = files.png("good.png", 2, 2, pixels);

    gl_texture plain = texture_load(good.c_str());
    ASSERT_NE(plain.id, 0u);
    EXPECT_EQ(plain.width, 2);
    EXPECT_EQ(plain.height, 2);
    std::vector<uint32_t> texels = gl_test_read_texture(plain.id, 2, 2);
    // An unkeyed load gives back every texel unchanged, alpha included.
    EXPECT_EQ(texels, pixels);
    texture_delete(&plain);
    // texture_delete resets the id to 0, the same value a failed load returns.
    EXPECT_EQ(plain.id, 0u);

    // The key is the first pixel's colour with tolerance 1: pixel 1 is one off on red and pixel 3
    // matches exactly, so both lose alpha along with pixel 0, while white keeps it.
    gl_texture keyed = texture_load_keyed(good.c_str(), 1);
    ASSERT_NE(keyed.id, 0u);
    texels = gl_test_read_texture(keyed.id, 2, 2);
    // Keying clears only the alpha byte; the colour channels stay as they were.
    EXPECT_EQ(texels[0], 0x00102030u);
    EXPECT_EQ(texels[1], 0x00102031u);
    EXPECT_EQ(texels[2], 0xFFFFFFFFu);
    EXPECT_EQ(texels[3], 0x00102030u);
    texture_delete(&keyed);

    // Truncated, not an image, missing, empty path: empty textures.
    const std::string bytes = read_test_file(good);
    // Half of a valid PNG: the header still reads but the image data is cut off.
    write_test_file(files.dir + "/truncated.png", bytes.substr(0, bytes.size() / 2));
    write_test_file(files.dir + "/text.png", "this is not a picture at all");
    write_test_file(files.dir + "/empty.png", "");
    for (const std::string& bad : {files.dir + "/truncated.png", files.dir + "/text.png", files.dir + "/empty.png",
                                   files.dir + "/missing.png", std::string()}) {
        const gl_texture t = texture_load(bad.c_str());
        EXPECT_EQ(t.id, 0u) << bad;
        EXPECT_EQ(t.width, 0) << bad;
    }
    // A header claiming more than 16 Mi pixels is refused before decoding.
    std::string huge = bytes;
    // IHDR width and height are big-endian at offsets 16 and 20.
    const unsigned char size[8] = {0, 0, 0x10, 0x01, 0, 0, 0x10, 0x00};  // 4097 x 4096
    huge.replace(16, 8, reinterpret_cast<const char*>(size), 8);
    write_test_file(files.dir + "/huge.png", huge);
    EXPECT_EQ(texture_load((files.dir + "/huge.png").c_str()).id, 0u);
    int w = 0, h = 0;
    // The raw loader applies the same pixel limit and returns null rather than decoding.
    EXPECT_EQ(image_load_rgba((files.dir + "/huge.png").c_str(), &w, &h), nullptr);
    unsigned char* rgba = image_load_rgba(good.c_str(), &w, &h);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(w, 2);
    // The first byte is the red channel of pixel 0: 0x30, the low byte of 0xFF102030.
    EXPECT_EQ(rgba[0], 0x30);
    // The buffer is released with free, so image_load_rgba leaves it to the caller.
    free(rgba);
}

}  // namespace
