// A blit that remembers its last result. The HUD is mixed onto every
// presented frame, but its images rarely change and the picture under it
// often does not either: when the same image goes to the same place over
// the same pixels as last time, the remembered result is copied back
// instead of being mixed again. While the picture keeps changing, the cost
// over a plain blit is one copy of the pixels under the image.
#pragma once
#include <cstdint>
#include <vector>

struct overlay_blit_memo {
    bool valid = false;  // key and `under` describe the last blit
    // What the result depends on besides the pixels under it.
    uint64_t generation = 0;
    const uint32_t* src = nullptr;
    int src_width = 0, src_height = 0, x = 0, y = 0, w = 0, h = 0, dst_width = 0, dst_height = 0;
    // The clipped destination rectangle, its pixels before and after.
    int left = 0, top = 0, columns = 0, rows = 0;
    std::vector<uint32_t> under, result;
    // The result is kept only once the same blit came twice in a row, so a
    // picture that changes every frame is not copied out a second time.
    bool result_valid = false;
    uint64_t reused = 0;  // blits answered from memory
};

// overlay_blit_alpha with a memory. generation names the image's contents:
// the caller changes it whenever it redraws the image.
void overlay_blit_alpha_remembered(overlay_blit_memo* memo, uint64_t generation, uint32_t* dst, int dst_pitch,
                                   int dst_width, int dst_height, const uint32_t* src, int src_width,
                                   int src_height, int x, int y, int w, int h);
