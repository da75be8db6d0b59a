// The host's last presented frame as the browser's thumbnail source hands
// it over: asked only when a slot is saved. Empty: nothing presented yet.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

inline std::vector<uint32_t> presented_frame;  // 256 x 224 when set

inline int presented_frame_source(uint32_t* pixels, uint64_t capacity, int* width, int* height) {
    if (presented_frame.empty() || capacity < presented_frame.size()) return 0;
    std::copy(presented_frame.begin(), presented_frame.end(), pixels);
    *width = 256;
    *height = 224;
    return 1;
}
