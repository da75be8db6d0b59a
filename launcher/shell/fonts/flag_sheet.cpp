/*
 * Holds one flag image laid out as a 26 by 26 grid and draws its cells as emoji bitmaps. Loading
 * reads and decodes a PNG, then records which cells have any visible pixel. flag_pair_decode turns
 * a pair of regional indicators into two letters, and these pick the row and the column. The free
 * function for emoji bitmaps is defined here and releases pixels from either rasteriser.
 */
#include "launcher/shell/fonts/flag_sheet.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/regular_file.h"

namespace {

struct flag_sheet_state {
    std::vector<unsigned char> pixels;  // RGBA
    int width = 0, height = 0;
    int cell_w = 0, cell_h = 0;
    // One byte per letter pair, row = first letter and column = second; nonzero when the cell has
    // a pixel with nonzero alpha.
    unsigned char present[26 * 26] = {};
};

flag_sheet_state sheet;

constexpr uint64_t sheet_file_limit = 64u << 20;

int letter_index(char c) {
    // Case-insensitive: 'g' and 'G' both give 6, and any other character gives -1.
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

}  // namespace

void emoji_bitmap_free(emoji_bitmap* bitmap) {
    if (!bitmap) return;
    // The bitmap is reset to empty afterwards, so a second call frees a null pointer.
    std::free(bitmap->pixels);
    *bitmap = emoji_bitmap{};
}

void flag_sheet_unload() { sheet = flag_sheet_state{}; }

bool flag_sheet_loaded() { return !sheet.pixels.empty(); }

bool flag_sheet_load(const char* path) {
    std::FILE* file = path ? platform_open_regular_file(path, sheet_file_limit) : nullptr;
    if (!file) return false;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    // The whole file is read into memory in 64 KiB chunks.
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    static const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Only input with a PNG signature is passed to the decoder.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), png_signature, 8) != 0) return false;
    int w = 0, h = 0, channels = 0;
    unsigned char* decoded = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!decoded) return false;
    // Both sides must split into 26 equal cells: 1664 by 1248 gives 64 by 48 cells.
    if (w < 26 || h < 26 || w % 26 || h % 26) {
        stbi_image_free(decoded);
        return false;
    }
    // Built locally and moved in only at the end, so a failed load keeps the previous sheet.
    flag_sheet_state loaded;
    loaded.pixels.assign(decoded, decoded + size_t(w) * size_t(h) * 4);
    stbi_image_free(decoded);
    loaded.width = w;
    loaded.height = h;
    loaded.cell_w = w / 26;
    loaded.cell_h = h / 26;
    for (int row = 0; row < 26; ++row)
        for (int col = 0; col < 26; ++col) {
            bool visible = false;
            // Stops at the first visible pixel of the cell.
            for (int y = 0; y < loaded.cell_h && !visible; ++y)
                for (int x = 0; x < loaded.cell_w && !visible; ++x) {
                    const size_t at = (size_t(row * loaded.cell_h + y) * size_t(w) + size_t(col * loaded.cell_w + x)) * 4;
                    visible = loaded.pixels[at + 3] != 0;
                }
            loaded.present[row * 26 + col] = visible;
        }
    sheet = std::move(loaded);
    return true;
}

bool flag_pair_decode(const char* sequence, size_t length, char* first, char* second) {
    if (!sequence || length != 8) return false;
    const auto* s = reinterpret_cast<const unsigned char*>(sequence);
    for (int i = 0; i < 2; ++i) {
        const unsigned char* p = s + 4 * i;
        // Each half must be the four-byte UTF-8 form of a regional indicator; subtracting 0x65
        // from its last byte maps 0xA6..0xBF to 'A'..'Z'.
        if (p[0] != 0xF0 || p[1] != 0x9F || p[2] != 0x87 || p[3] < 0xA6 || p[3] > 0xBF) return false;
    }
    *first = char(s[3] - 0x65);
    *second = char(s[7] - 0x65);
    return true;
}

bool flag_sheet_has(char first, char second) {
    const int row = letter_index(first), col = letter_index(second);
    return row >= 0 && col >= 0 && flag_sheet_loaded() && sheet.present[row * 26 + col];
}

bool flag_sheet_rasterize(char first, char second, int h, emoji_bitmap* out) {
    if (!out) return false;
    *out = emoji_bitmap{};
    const int row = letter_index(first), col = letter_index(second);
    if (row < 0 || col < 0 || !flag_sheet_loaded() || h <= 0) return false;
    const int cw = sheet.cell_w, ch = sheet.cell_h;
    // Keeps the cell's aspect ratio: 64 by 48 cells at height 18 give width 24.
    const int w = int(std::lround(double(cw) * h / ch));
    if (w <= 0) return false;
    auto* pixels = static_cast<uint8_t*>(std::calloc(size_t(w) * size_t(h), 4));
    if (!pixels) return false;
    for (int y = 0; y < h; ++y) {
        // Each output pixel averages a box of source pixels: with 48-high cells at h = 18, row 0
        // covers rows 0 and 1, since 48 / 18 truncates to 2. A box always has at least one pixel
        // and stays inside the cell.
        const int y0 = int(int64_t(y) * ch / h);
        int y1 = int(int64_t(y + 1) * ch / h);
        if (y1 <= y0) y1 = y0 + 1;
        if (y1 > ch) y1 = ch;
        for (int x = 0; x < w; ++x) {
            const int x0 = int(int64_t(x) * cw / w);
            int x1 = int(int64_t(x + 1) * cw / w);
            if (x1 <= x0) x1 = x0 + 1;
            if (x1 > cw) x1 = cw;
            double alpha = 0, r = 0, g = 0, b = 0;
            int count = 0;
            // Colours are weighted by alpha, so transparent source pixels add no colour; dividing
            // by total alpha gives straight colour, and alpha is the box's mean.
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const size_t at =
                        (size_t(row * ch + sy) * size_t(sheet.width) + size_t(col * cw + sx)) * 4;
                    const double a = sheet.pixels[at + 3] / 255.0;
                    alpha += a;
                    r += a * sheet.pixels[at];
                    g += a * sheet.pixels[at + 1];
                    b += a * sheet.pixels[at + 2];
                    ++count;
                }
            // A fully transparent box stays zero from calloc.
            if (count == 0 || alpha == 0) continue;
            uint8_t* o = pixels + (size_t(y) * size_t(w) + size_t(x)) * 4;
            o[0] = uint8_t(std::lround(r / alpha));
            o[1] = uint8_t(std::lround(g / alpha));
            o[2] = uint8_t(std::lround(b / alpha));
            o[3] = uint8_t(std::lround(alpha / count * 255.0));
        }
    }
    out->width = w;
    out->height = h;
    out->pixels = pixels;
    return true;
}
