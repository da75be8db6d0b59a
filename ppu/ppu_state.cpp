// Creation, reset, the frame-start latches and the run-ahead snapshot.
#include <cstdlib>
#include <cstring>

#include "ppu/debug/mode7_capture.h"
#include "ppu/ppu.h"

// ppu_free sets this back to null when it points at the record being freed, so it never outlives
// that record.
ppu* snes_ppu = nullptr;

namespace {

// These are the only nonzero fields of a fresh record, applied after calloc and again after the
// reset's memset. A brightness of -1 never equals a masked 0..15 value, so the first
// ppu_colour_tables_update always builds the tables.
void set_power_on_values(ppu* p) {
    p->vram_inc = 1;
    p->sprites.enable = 1;
    p->sprites.line = -1;
    p->colours.brightness = -1;
}

}  // namespace

ppu* ppu_create() {
    ppu* p = static_cast<ppu*>(std::calloc(1, sizeof(ppu)));
    if (p == nullptr) return nullptr;
    set_power_on_values(p);
    return p;
}

void ppu_free(ppu* p) {
    if (p == nullptr) return;
    // The capture attachment is pointed at null before the record's memory is released.
    if (p->capture != nullptr) ppu_capture_attach(p->capture, nullptr, 0);
    if (snes_ppu == p) snes_ppu = nullptr;
    std::free(p);
}

// The capture is reset first, while the record still holds its pointer. The host bindings are
// copied out, the whole record is zeroed, the copies are put back, and the power-on values are
// applied last. A binding that is not saved here is lost on reset.
void ppu_reset(ppu* p) {
    if (p == nullptr) return;
    if (p->capture != nullptr) ppu_capture_reset(p->capture);
    uint32_t* pixels = p->out_pixels;
    const uint32_t stride = p->out_stride;
    const uint32_t flags = p->out_flags;
    ppu_side_output side[5];
    std::memcpy(side, p->side_outputs, sizeof side);
    const ppu_hires_output hires = p->hires_output;
    const ppu_extra_object* extra_objects = p->extra_objects;
    const uint32_t extra_object_count = p->extra_object_count;
    const uint8_t debug_bg_layer = p->debug_bg_layer;
    uint8_t* debug_bg_planes = p->debug_bg_planes;
    ppu_capture* capture = p->capture;
    std::memset(static_cast<void*>(p), 0, sizeof(ppu));
    p->out_pixels = pixels;
    p->out_stride = stride;
    p->out_flags = flags;
    std::memcpy(p->side_outputs, side, sizeof side);
    p->hires_output = hires;
    p->extra_objects = extra_objects;
    p->extra_object_count = extra_object_count;
    p->debug_bg_layer = debug_bg_layer;
    p->debug_bg_planes = debug_bg_planes;
    p->capture = capture;
    set_power_on_values(p);
}

// The overscan latch takes bit 2 of SETINI.
void ppu_latch_overscan(ppu* p) { p->overscan_latch = (p->regs.setini >> 2) & 1; }

// The OAM address reloads from OAMADDL and bit 0 of OAMADDH only while bit 7 of INIDISP (forced
// blank) is clear, and the write phase restarts at 0. The interlace latch takes SETINI bit 0 in
// either case.
void ppu_vblank_reload(ppu* p) {
    if (!(p->regs.inidisp & 0x80)) {
        p->oam_addr = p->regs.oamaddl;
        p->oam_table = p->regs.oamaddh & 1;
        p->oam_phase = 0;
    }
    p->interlace_latch = p->regs.setini & 1;
}

void ppu_get_state(const ppu* p, ppu_state_snapshot* out) {
    if (p == nullptr || out == nullptr) return;
    // The snapshot is zero-filled first, so padding and fields not copied below hold no stale
    // bytes.
    std::memset(out, 0, sizeof *out);
    out->oam_addr = p->oam_addr;
    out->oam_table = p->oam_table;
    out->oam_phase = p->oam_phase;
    out->oam_latch = p->oam_latch;
    out->sprite_line = p->sprites.line;
    std::memcpy(out->sprite_x, p->sprites.last_x, sizeof out->sprite_x);
    std::memcpy(out->sprite_identity, p->sprites.identity, sizeof out->sprite_identity);
    std::memcpy(out->sprite_seen, p->sprites.seen, sizeof out->sprite_seen);
    std::memcpy(out->sprite_motion, p->sprites.motion, sizeof out->sprite_motion);
}

void ppu_set_state(ppu* p, const ppu_state_snapshot* in) {
    if (p == nullptr || in == nullptr) return;
    p->oam_addr = in->oam_addr;
    // The table and the phase are masked to one bit, so a snapshot holding larger values still
    // leaves them as 0 or 1.
    p->oam_table = in->oam_table & 1;
    p->oam_phase = in->oam_phase & 1;
    p->oam_latch = in->oam_latch;
    p->sprites.line = in->sprite_line;
    std::memcpy(p->sprites.last_x, in->sprite_x, sizeof in->sprite_x);
    std::memcpy(p->sprites.identity, in->sprite_identity, sizeof in->sprite_identity);
    std::memcpy(p->sprites.seen, in->sprite_seen, sizeof in->sprite_seen);
    std::memcpy(p->sprites.motion, in->sprite_motion, sizeof in->sprite_motion);
}
