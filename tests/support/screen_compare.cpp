/*
 * Writes 0x00RRGGBB frames as PNGs and compares them with an expected PNG after reducing every
 * channel to a 5-bit level. screen_compare_png loads the expected picture and counts the pixels
 * whose reduced channels differ. It builds a diff picture as it goes. Only when something differs
 * does it write both the diff and the frame, through screen_write_png, into test_output_dir.
 */
#include "tests/support/screen_compare.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <vector>

#include "tests/support/test_paths.h"

// Repacks rows of pitch pixels into tightly packed 3-byte RGB and drops the top byte, since
// stbi_write_png takes a row stride in bytes.
bool screen_write_png(const std::string& path, const uint32_t* pixels, int width, int height, int pitch) {
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * pitch + x];
            uint8_t* o = &rgb[(size_t(y) * width + x) * 3];
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
        }
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

// The expected screens expand 5-bit levels with rounding (level 30 is stored
// as 248), so a plain ">> 3" reads some levels one step high. Each channel is
// taken back to its nearest 5-bit level instead; both expansions of a level
// land on the same one.
static int level5(int v) { return (v * 31 + 127) / 255; }

screen_compare_result screen_compare_png(const uint32_t* pixels, int width, int height, int pitch,
                                         const std::string& png_path, const std::string& name) {
    screen_compare_result r;
    int w = 0, h = 0, channels = 0;
    uint8_t* expected = stbi_load(png_path.c_str(), &w, &h, &channels, 3);
    // A missing or unreadable file leaves ok false and mismatched at 0, so callers must read ok,
    // not the count.
    if (!expected) {
        r.message = "cannot load expected screen " + png_path;
        return r;
    }
    if (w != width || h != height) {
        r.message = "expected screen is " + std::to_string(w) + "x" + std::to_string(h) + ", frame is " +
                    std::to_string(width) + "x" + std::to_string(height);
        stbi_image_free(expected);
        return r;
    }
    std::vector<uint32_t> diff(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * pitch + x];
            const uint8_t* e = &expected[(size_t(y) * width + x) * 3];
            // A channel of 248 reduces to (248*31+127)/255 = 30. Pixels differ only when some
            // channel's reduced level differs.
            bool same = level5((p >> 16) & 0xFF) == level5(e[0]) && level5((p >> 8) & 0xFF) == level5(e[1]) &&
                        level5(p & 0xFF) == level5(e[2]);
            if (!same) ++r.mismatched;
            // Matching pixels dimmed, mismatches in full red.
            diff[size_t(y) * width + x] = same ? ((p >> 2) & 0x3F3F3F) : 0xFF0000;
        }
    stbi_image_free(expected);
    if (r.mismatched == 0) {
        r.ok = true;
        return r;
    }
    std::string dir = test_output_dir();
    r.diff_path = dir + "/" + name + ".diff.png";
    // The diff buffer is packed, so its pitch is width. The frame keeps the caller's pitch.
    screen_write_png(r.diff_path, diff.data(), width, height, width);
    screen_write_png(dir + "/" + name + ".actual.png", pixels, width, height, pitch);
    r.message = std::to_string(r.mismatched) + " pixels differ from " + png_path + "; diff image " + r.diff_path;
    return r;
}
