// One rasterised emoji: straight-alpha RGBA rows, top to bottom.
#pragma once
#include <cstdint>

struct emoji_bitmap {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = nullptr;  // malloc'd; released by emoji_bitmap_free
};

void emoji_bitmap_free(emoji_bitmap* bitmap);
