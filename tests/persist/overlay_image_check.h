// Golden checks for drawn overlay images: the CRC-32 of the packed pixels,
// with the picture written (opaque) as a PNG in the test output for a look.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/system/hash.h"
#include "tests/support/screen_compare.h"

inline uint32_t overlay_image_crc(const uint32_t* pixels, int width, int height,
                                  const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(MOSSEL_TEST_OUTPUT_DIR) / "overlay";
    std::filesystem::create_directories(folder);
    // Small pictures are enlarged so that they can be looked at.
    const int zoom = width < 256 ? 4 : 1;
    std::vector<uint32_t> big((size_t)width * height * zoom * zoom);
    for (int y = 0; y < height * zoom; ++y)
        for (int x = 0; x < width * zoom; ++x)
            big[(size_t)y * width * zoom + x] = pixels[(size_t)(y / zoom) * width + x / zoom] | 0xFF000000u;
    screen_write_png((folder / (name + ".png")).string(), big.data(), width * zoom, height * zoom,
                     width * zoom);
    return crc32(pixels, (uint64_t)width * height * 4);
}
