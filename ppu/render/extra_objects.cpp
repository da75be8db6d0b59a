/*
 * Holds a caller-owned list of extra objects and draws the list's pixels for one row into the
 * sprite line buffer, after the OAM sprites. Each pixel competes with what is already in the
 * buffer by the top four bits of its key.
 */
#include "ppu/render/extra_objects.h"

#include <algorithm>

bool ppu_set_extra_objects(ppu* p, const ppu_extra_object* list, uint32_t count) {
    // A refused call returns before touching the stored list.
    if (p == nullptr || (list == nullptr && count != 0)) return false;
    p->extra_objects = count != 0 ? list : nullptr;
    p->extra_object_count = list != nullptr ? count : 0;
    return true;
}

bool ppu_draw_extra_objects(ppu* p, int row) {
    // The visibility test uses the current margins, while drawing clips only to the widest margin
    // the line buffer allows.
    const int left = -p->margin_left, right = 256 + p->margin_right;
    bool visible = false;
    for (uint32_t i = 0; i < p->extra_object_count; i++) {
        const ppu_extra_object& o = p->extra_objects[i];
        if (o.pixels == nullptr || row < o.row || row >= o.row + o.height) continue;
        const int x0 = std::max<int>(o.x, -ppu_max_margin), x1 = std::min<int>(o.x + o.width, 256 + ppu_max_margin);
        if (x0 < right && x1 > left) visible = true;
        // The base is shifted back by o.x, so words[x] is the pixel at screen x on this row of the
        // object.
        const uint16_t* words = o.pixels + size_t(row - o.row) * o.width - o.x;  // indexed by screen x
        for (int x = x0; x < x1; x++) {
            const uint8_t index = words[x] & 0xFF;
            if (index == 0) continue;
            const int priority = (words[x] >> 12) & 3;
            // Priority goes in bits 14-15 and 0x2000 is always set. For example, priority 2 and
            // index 200 give 0x8000 + 0x2000 + 0x400 + 200 = 0xA4C8, whose top nibble 0xA is what
            // the next test compares.
            const uint16_t key = static_cast<uint16_t>(priority * 0x4000 + 0x2000 + (index >= 192 ? 0x400 : 0x600) + index);
            uint16_t& slot = p->obj_buf[x + ppu_line_buffer_origin];
            // An equal top nibble also overwrites, which puts the object in front of OAM sprites
            // of the same priority.
            if ((slot >> 12) <= (key >> 12)) slot = key;
        }
    }
    return visible;
}
