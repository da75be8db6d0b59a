// Compares a rendered frame with an expected screen (PNG), channel by channel
// after reducing each to the console's 5 bits (the nearest 5-bit level, which
// also undoes a rounding expansion).
#pragma once
#include <cstdint>
#include <string>

struct screen_compare_result {
    bool ok = false;           // loaded and every pixel matched
    int mismatched = 0;        // pixels that differ
    std::string message;       // what went wrong, for the test's failure text
    std::string diff_path;     // the diff image written on a mismatch
};

// pixels: 0x00RRGGBB (the alpha byte is ignored), pitch in pixels.
// On mismatch writes <output>/<name>.diff.png (red where pixels differ) and
// <output>/<name>.actual.png.
screen_compare_result screen_compare_png(const uint32_t* pixels, int width, int height, int pitch,
                                         const std::string& png_path, const std::string& name);

// Writes 0x00RRGGBB pixels as a PNG; true on success.
bool screen_write_png(const std::string& path, const uint32_t* pixels, int width, int height, int pitch);
