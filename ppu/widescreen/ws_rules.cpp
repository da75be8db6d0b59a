/*
 * Setters for the widescreen rules in the PPU's ws_rules block. Each rule setter refreshes the
 * active flag, which is set while the edge, wrap or margin rule is on. The file also holds the
 * cached environment switch that decides whether the edge rule clips pixels.
 */
#include "ppu/widescreen/ws_rules.h"

#include <algorithm>
#include <cstring>

#include "platform/env.h"

namespace {

void refresh_active(ppu* p) {
    const ppu_ws_rules& ws = p->ws_rules;
    // The pixel filter has its own pointer and does not count here.
    p->ws_rules.active = ws.obj_edge_clip || ws.obj_wrap_negative || ws.layer_margin_off != 0;
}

void copy_mask(uint32_t out[4], const uint32_t in[4]) {
    if (in != nullptr) {
        std::memcpy(out, in, 4 * sizeof(uint32_t));
    } else {
        // A null mask becomes all zeros, so no sprite is selected or exempted.
        std::memset(out, 0, 4 * sizeof(uint32_t));
    }
}

}  // namespace

void ppu_set_ws_obj_edge_rule(ppu* p, bool on, const uint32_t exempt[4]) {
    if (p == nullptr) return;
    p->ws_rules.obj_edge_clip = on ? 1 : 0;
    // Clearing the cached switch makes the next ppu_ws_obj_edge_clips read the environment again.
    p->ws_rules.obj_edge_switch = 0;
    copy_mask(p->ws_rules.obj_edge_exempt, exempt);
    refresh_active(p);
}

void ppu_set_ws_obj_wrap_rule(ppu* p, bool on, const uint32_t sprites[4]) {
    if (p == nullptr) return;
    p->ws_rules.obj_wrap_negative = on ? 1 : 0;
    copy_mask(p->ws_rules.obj_wrap_sprites, sprites);
    refresh_active(p);
}

bool ppu_set_ws_layer_margins_off(ppu* p, int layer, int first_line, int last_line) {
    if (p == nullptr || layer < 0 || layer > 4) return false;
    ppu_ws_rules& ws = p->ws_rules;
    const uint8_t bit = static_cast<uint8_t>(1u << layer);
    if (first_line > last_line) {
        ws.layer_margin_off &= static_cast<uint8_t>(~bit);
    } else {
        ws.layer_margin_off |= bit;
        // Lines are clamped to 0-65535 to fit the 16-bit fields.
        ws.layer_margin_off_first[layer] = static_cast<uint16_t>(std::clamp(first_line, 0, 0xFFFF));
        ws.layer_margin_off_last[layer] = static_cast<uint16_t>(std::clamp(last_line, 0, 0xFFFF));
    }
    refresh_active(p);
    return true;
}

void ppu_set_pixel_filter(ppu* p, ppu_pixel_filter_fn filter, void* user) {
    if (p == nullptr) return;
    p->pixel_filter = filter;
    // User data is dropped along with the filter.
    p->pixel_filter_user = filter != nullptr ? user : nullptr;
}

bool ppu_ws_switch_on(const char* value) { return value == nullptr || value[0] != '0'; }

bool ppu_ws_obj_edge_clips(ppu* p) {
    // State 0 means not yet read, 1 off and 2 on, so the environment is read once until the rule
    // is set again.
    uint8_t& state = p->ws_rules.obj_edge_switch;
    if (state == 0) state = ppu_ws_switch_on(platform_getenv("OSTREL_WS_OBJ_EDGE_CLIP")) ? 2 : 1;
    return state == 2;
}
