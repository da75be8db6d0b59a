// The remembered blit gives exactly what a fresh blit gives, and copies its
// last result back only when the image and the pixels under it are the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persist/overlay/blit_memo.h"
#include "persist/overlay/overlay_draw.h"

namespace {

constexpr int surface_width = 40, surface_height = 20;

struct picture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(surface_width * surface_height);
    picture() {
        for (int i = 0; i < surface_width * surface_height; ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    }
};

// A 16 x 8 image drawn at half size: translucent, clear and opaque pixels.
std::vector<uint32_t> image_of(uint32_t colour) {
    std::vector<uint32_t> image(16 * 8, colour);
    image[0] = 0;
    image[5] = 0xFF00FF00u;
    return image;
}

TEST(BlitMemo, CopiesBackOnlyWhatAFreshBlitWouldGive) {
    std::vector<uint32_t> red = image_of(0x80FF0000u), blue = image_of(0xC00000FFu);
    overlay_blit_memo memo;
    struct step {
        const char* what;
        const std::vector<uint32_t>* image;
        uint64_t generation;
        int x;
        int changed_pixel;  // index of a pixel changed in the picture, or -1
        bool reused;
    };
    // A result is kept once the same blit comes twice in a row, and used
    // from the third on.
    const step steps[] = {
        {"first", &red, 1, 3, -1, false},
        {"the same again", &red, 1, 3, -1, false},
        {"the same a third time", &red, 1, 3, -1, true},
        {"a pixel under the image changed", &red, 1, 3, 4 * surface_width + 5, false},
        {"the same again", &red, 1, 3, -1, false},
        {"the same a third time", &red, 1, 3, -1, true},
        {"a pixel beside the image changed", &red, 1, 3, 15 * surface_width + 30, true},
        {"the image redrawn", &blue, 2, 3, -1, false},
        {"the image redrawn, the same again", &blue, 2, 3, -1, false},
        {"the image moved", &blue, 2, 4, -1, false},
        {"cut by the right edge", &blue, 2, surface_width - 5, -1, false},
        {"cut by the right edge, again", &blue, 2, surface_width - 5, -1, false},
        {"cut by the right edge, a third time", &blue, 2, surface_width - 5, -1, true},
    };
    picture picture_now;
    uint64_t reused = 0;
    for (const step& s : steps) {
        if (s.changed_pixel >= 0) picture_now.pixels[s.changed_pixel] ^= 0x00102030u;
        std::vector<uint32_t> expected = picture_now.pixels, got = picture_now.pixels;
        overlay_blit_alpha(expected.data(), surface_width * 4, surface_width, surface_height, s.image->data(), 16, 8,
                           s.x, 2, 8, 4);
        overlay_blit_alpha_remembered(&memo, s.generation, got.data(), surface_width * 4, surface_width,
                                      surface_height, s.image->data(), 16, 8, s.x, 2, 8, 4);
        EXPECT_EQ(expected, got) << s.what;
        reused += s.reused ? 1 : 0;
        EXPECT_EQ(reused, memo.reused) << s.what;
    }
}

TEST(BlitMemo, NothingToDrawLeavesThePictureAlone) {
    std::vector<uint32_t> image = image_of(0x80FF0000u);
    picture p;
    const std::vector<uint32_t> before = p.pixels;
    overlay_blit_memo memo;
    for (int x : {surface_width, -8}) {
        overlay_blit_alpha_remembered(&memo, 1, p.pixels.data(), surface_width * 4, surface_width, surface_height,
                                      image.data(), 16, 8, x, 2, 8, 4);
        EXPECT_EQ(before, p.pixels) << x;
    }
    EXPECT_EQ(0u, memo.reused);
}

}  // namespace
