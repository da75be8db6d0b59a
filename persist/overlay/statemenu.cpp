/*
 * Save-state browser kept in one global struct that is zeroed the first time any entry point
 * touches it. Pad input first passes through statemenu_pad_open, which opens the browser on the
 * Select+R edge. While it is open, statemenu_pad and statemenu_key move the selection, load, save
 * or close. Edges are computed from last_pad, which both pad functions update. statemenu_image
 * redraws the 512 × 448 picture only when the dirty flag is set. Thumbnails are read from ".thumb"
 * files beside each state file when the browser opens; a save captures a frame through the
 * registered source, writes it and rereads the cache.
 */
#include "persist/overlay/statemenu.h"

#include <cstdio>
#include <cstring>

#include "persist/overlay/hud.h"
#include "persist/overlay/overlay_draw.h"
#include "persist/states/state_slot.h"
#include "persist/states/thumbnail.h"
#include "platform/files/file_status.h"

namespace {
// Pad bit masks. Select (bit 2) and R (bit 11) together make statemenu_open_mask 0x804.
const uint32_t pad_b = 1u << 0, pad_select = 1u << 2, pad_up = 1u << 4, pad_down = 1u << 5,
               pad_a = 1u << 8, pad_x = 1u << 9, pad_r = 1u << 11;
// Capture buffer size in pixels (512 × 512). A source frame with more pixels than this is not used
// as a thumbnail.
const int capture_capacity = 262144;
const uint32_t band = 0xFF171B25u, gold = 0xFFFFD24Du, grey = 0xFF7F8796u, light = 0xFFE2E5EBu,
               help = 0xFFB8BDC8u;

struct statemenu_state {
    int open;
    int selected;
    char status[48];
    int dirty;
    // The previous pad, used to find rising edges.
    uint32_t last_pad;
    // The direction being held (1 down, -1 up, 0 none), and the time at which it next repeats.
    int held_direction;
    uint32_t repeat_deadline;
    // Buttons that were down when the browser closed, masked from the game until each one is
    // released.
    uint32_t held_latch;
    uint32_t image[statemenu_width * statemenu_height];
    uint32_t slot_thumbs[statemenu_slots][thumb_pixels];
    int slot_has_thumb[statemenu_slots];
    int thumbs_loaded;
    // The last downscaled frame. It is kept until the next capture and written by each save to a
    // slot in range.
    uint32_t pending_thumb[thumb_pixels];
    int pending_valid;
    thumbnail_source_fn source;
    uint32_t capture[capture_capacity];
};

statemenu_state menu;
bool started;

// Every public entry goes through here, so the first call resets the state and marks it dirty.
statemenu_state& state() {
    if (!started) statemenu_reset();
    return menu;
}

void slot_path(int slot, char* out, size_t size) { state_slot_path(slot, out, size); }

// The thumbnail's name is the state file's path with ".thumb" appended.
void thumb_path(int slot, char* out, size_t size) {
    char state_path[192];
    slot_path(slot, state_path, sizeof state_path);
    std::snprintf(out, size, "%s.thumb", state_path);
}

enum class slot_kind { empty, saved, unreadable };

// What the slot's state file is, and its time when saved. A missing or
// empty file is an empty slot; a folder, FIFO or device in its place is
// something there that a load refuses.
slot_kind slot_stat(int slot, int64_t* modified) {
    char path[512];
    slot_path(slot, path, sizeof path);
    int64_t size = 0;
    bool regular = true;
    // A failed status query counts as an empty slot. regular starts true, so a status that does
    // not set it reads as a regular file.
    if (!platform_file_status(path, &size, modified, &regular)) return slot_kind::empty;
    if (!regular) return slot_kind::unreadable;
    return size > 0 ? slot_kind::saved : slot_kind::empty;
}

void set_status(statemenu_state& s, statemenu_outcome outcome, int slot) {
    statemenu_outcome_text(outcome, slot, s.status, sizeof s.status);
    s.dirty = 1;
}

void statemenu_move(statemenu_state& s, int step) {
    // Wraps both ways: 0 with step -1 becomes 12, and 12 with step 1 becomes 0. The status line is
    // cleared.
    s.selected += step;
    while (s.selected < 0) s.selected += statemenu_slots;
    while (s.selected >= statemenu_slots) s.selected -= statemenu_slots;
    s.status[0] = 0;
    s.dirty = 1;
}

void action_load(statemenu_state& s) {
    const int slot = s.selected;
    const bool quick = slot == statemenu_quick_slot;
    saves_dir_ensure();
    char path[512];
    slot_path(slot, path, sizeof path);
    // An empty or missing slot is reported before any load is attempted. Toasts number the slots
    // from 1.
    if (!statemenu_slot_exists(slot)) {
        set_status(s, statemenu_slot_empty, slot);
        if (quick) hud_toast("Quick slot is empty", 0);
        else hud_toast_slot_empty(slot + 1);
        return;
    }
    // Only a successful load closes the browser; a failure leaves it open with the status shown.
    if (state_load_file(path)) {
        if (quick) hud_toast("Quick state loaded", 0);
        else hud_toast_slot_loaded(slot + 1);
        statemenu_close();
        return;
    }
    set_status(s, statemenu_load_failed, slot);
}

void action_save(statemenu_state& s) {
    const int slot = s.selected;
    const bool quick = slot == statemenu_quick_slot;
    saves_dir_ensure();
    // A save keeps the browser open, and statemenu_save_slot has already refreshed the thumbnails
    // on success.
    if (statemenu_save_slot(slot)) {
        set_status(s, statemenu_saved, slot);
        if (quick) hud_toast("Quick state saved", 0);
        else hud_toast_slot_saved(slot + 1);
        return;
    }
    set_status(s, statemenu_save_failed, slot);
}

// Nearest-neighbour scaling of a thumbnail to 116 × 100 with opaque alpha forced. There is no
// clipping, so the rectangle must lie inside the menu image.
void draw_thumb(uint32_t* image, const uint32_t* thumb, int x, int y) {
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 116; ++c)
            image[(y + r) * statemenu_width + x + c] =
                thumb[(r * thumb_height / 100) * thumb_width + c * thumb_width / 116] | 0xFF000000u;
}

void statemenu_render(statemenu_state& s) {
    uint32_t* img = s.image;
    const int w = statemenu_width, h = statemenu_height;
    overlay_fill_rect(img, w, h, 0, 0, w, h, 0xFF0F1118u);
    overlay_fill_rect(img, w, h, 0, 0, 512, 40, band);
    overlay_draw_text(img, w, h, 20, 12, "SAVE STATES", gold, 2);
    overlay_draw_text(img, w, h, 384, 16, "SELECT+R MENU", help, 1);
    if (!s.thumbs_loaded) statemenu_load_thumbs();
    // A three-row window with the selection in the middle, clamped to 0..10. Selecting 12 gives
    // first = 10, rows 10..12 and the caption "11-13 / 13".
    int first = s.selected - 1;
    if (first < 0) first = 0;
    if (first > 10) first = 10;
    char text[64];
    std::snprintf(text, sizeof text, "%02d-%02d / %02d", first + 1, first + 3, statemenu_slots);
    overlay_draw_text(img, w, h, 20, 42, text, grey, 1);
    for (int j = first; j < first + 3; ++j) {
        // Row tops are 52, 164 and 276, each 106 pixels tall and 6 pixels apart.
        const int t = 52 + 112 * (j - first);
        const bool sel = j == s.selected;
        overlay_fill_rect(img, w, h, 20, t, 472, 106, sel ? 0xFF2B2830u : 0xFF191D27u);
        overlay_draw_rect(img, w, h, 20, t, 472, 106, sel ? gold : 0xFF303746u);
        if (j == statemenu_quick_slot) std::snprintf(text, sizeof text, "QUICK");
        else std::snprintf(text, sizeof text, "SLOT %02d", j + 1);
        overlay_draw_text(img, w, h, 32, t + 14, text, sel ? gold : light, 1);
        int64_t modified = 0;
        // Each render checks the three visible files on disk again, so the labels follow files
        // that change while the browser is open.
        const slot_kind kind = slot_stat(j, &modified);
        // A slot that cannot be read shows the failure text even when a cached thumbnail exists.
        if (s.slot_has_thumb[j] && kind != slot_kind::unreadable) {
            draw_thumb(img, s.slot_thumbs[j], 108, t + 3);
            overlay_draw_rect(img, w, h, 108, t + 3, 116, 100, 0xFF3A4352u);
        } else {
            overlay_fill_rect(img, w, h, 108, t + 3, 116, 100, 0xFF242A35u);
            overlay_draw_rect(img, w, h, 108, t + 3, 116, 100, 0xFF3A4352u);
            if (kind == slot_kind::unreadable)
                overlay_draw_text(img, w, h, 122, t + 46, "LOAD FAILED", 0xFF9AA3B2u, 1);
            else
                overlay_draw_text(img, w, h, 142, t + 46, kind == slot_kind::saved ? "SAVED" : "NEW",
                                  kind == slot_kind::saved ? 0xFF9AA3B2u : 0xFF707887u, 1);
        }
        if (kind == slot_kind::saved) {
            platform_local_time_text(modified, "%Y-%m-%d %H:%M", text, sizeof text);
        } else {
            std::snprintf(text, sizeof text, kind == slot_kind::unreadable ? "CANNOT BE READ" : "NEW SLOT");
        }
        overlay_draw_text(img, w, h, 242, t + 42, text, sel ? 0xFFFFFFFFu : 0xFFB2B8C2u, 1);
        if (sel) overlay_draw_text(img, w, h, 420, t + 84, "SELECT", gold, 1);
    }
    overlay_fill_rect(img, w, h, 0, 388, 512, 60, band);
    overlay_draw_badge(img, w, h, 20, 398, 'A', 0xFF6BE06Bu);
    overlay_draw_badge(img, w, h, 116, 398, 'X', 0xFF5FA8FFu);
    overlay_draw_badge(img, w, h, 212, 398, 'B', 0xFFFF6B6Bu);
    overlay_draw_text(img, w, h, 44, 402, "LOAD", light, 1);
    overlay_draw_text(img, w, h, 140, 402, "SAVE", light, 1);
    overlay_draw_text(img, w, h, 236, 402, "BACK", light, 1);
    overlay_draw_text(img, w, h, 316, 402, "UP DOWN SLOT", grey, 1);
    overlay_draw_text(img, w, h, 20, 422, "KEYS: ARROWS SLOT  X LOAD  S SAVE  ESC BACK  Q QUICK", help, 1);
    if (s.status[0]) overlay_draw_text(img, w, h, 20, 436, s.status, gold, 1);
    s.dirty = 0;
}
}  // namespace

// An unreadable entry counts as present, so loading it is attempted and reported as a failed load,
// not as an empty slot.
bool statemenu_slot_exists(int slot) {
    int64_t modified;
    return slot_stat(slot, &modified) != slot_kind::empty;
}

void statemenu_outcome_text(statemenu_outcome outcome, int slot, char* out, size_t size) {
    static const char* const numbered[] = {"SAVED SLOT %02d", "SAVE FAILED: SLOT %02d", "LOAD FAILED: SLOT %02d",
                                           "SLOT %02d IS EMPTY"};
    static const char* const quick[] = {"QUICK STATE SAVED", "QUICK SAVE FAILED", "QUICK LOAD FAILED",
                                        "QUICK SLOT IS EMPTY"};
    // The outcome value indexes both tables, so their order must match the enum. The quick texts
    // have no conversion, so slot + 1 goes unused.
    const char* format = (slot == statemenu_quick_slot ? quick : numbered)[outcome];
    std::snprintf(out, size, format, slot + 1);
}

void statemenu_reset() {
    // Clears everything, including the thumbnail source and any pending thumbnail. dirty forces
    // the first image to be drawn.
    std::memset(&menu, 0, sizeof menu);
    menu.dirty = 1;
    started = true;
}

int statemenu_pad_open(uint32_t pad) {
    statemenu_state& s = state();
    const uint32_t prev = s.last_pad;
    s.last_pad = pad;
    if (s.open) return 0;
    // Opens only on the frame where the whole chord becomes held. Holding it after closing does
    // not reopen the browser until it is released.
    if ((pad & statemenu_open_mask) != statemenu_open_mask ||
        (prev & statemenu_open_mask) == statemenu_open_mask)
        return 0;
    s.open = 1;
    s.status[0] = 0;
    // Forces the next render to reread every thumbnail file.
    s.thumbs_loaded = 0;
    s.held_direction = 0;
    s.dirty = 1;
    return 1;
}

int statemenu_open() { return state().open; }

void statemenu_pad(uint32_t pad, uint32_t now_ms) {
    statemenu_state& s = state();
    const uint32_t prev = s.last_pad;
    s.last_pad = pad;
    if (!s.open) return;
    const uint32_t rising = pad & ~prev;
    // Closing needs Select or R newly pressed while both are held. The checks run in priority
    // order, and each action ends the frame's handling.
    if ((rising & (pad_select | pad_r)) && (pad & statemenu_open_mask) == statemenu_open_mask)
        return statemenu_close();
    if (rising & pad_b) return statemenu_close();
    if (rising & pad_a) return action_load(s);
    if (rising & pad_x) return action_save(s);
    // Down wins over up. The first press moves at once, the next after 350 ms, then every 90 ms: a
    // press at 1000 moves, 1349 does not, 1350 does, and 1440 is next.
    const int direction = (pad & pad_down) ? 1 : (pad & pad_up) ? -1 : 0;
    if (direction == 0) {
        s.held_direction = 0;
        return;
    }
    if (direction == s.held_direction) {
        // A signed difference, so the deadline still works when the millisecond counter wraps.
        if ((int32_t)(now_ms - s.repeat_deadline) < 0) return;
        s.repeat_deadline = now_ms + 90;
    } else {
        s.held_direction = direction;
        s.repeat_deadline = now_ms + 350;
    }
    statemenu_move(s, direction);
}

void statemenu_key(int key, int repeat) {
    statemenu_state& s = state();
    // Key repeats are ignored. 27 or 8 closes, and the row keys only select: '1'..'9' give 0..8,
    // '0' gives 9, '-' 10, '=' 11 and 'q' the quick slot.
    if (!s.open || repeat) return;
    if (key == 27 || key == 8) return statemenu_close();
    int slot = -1;
    if (key >= '1' && key <= '9') slot = key - '1';
    else if (key == '0') slot = 9;
    else if (key == '-') slot = 10;
    else if (key == '=') slot = 11;
    else if (key == 'q') slot = 12;
    if (slot < 0) return;
    s.selected = slot;
    s.status[0] = 0;
    s.dirty = 1;
}

void statemenu_close() {
    statemenu_state& s = state();
    s.status[0] = 0;
    s.open = 0;
    s.held_direction = 0;
    s.held_latch = s.last_pad;
    s.dirty = 1;
}

uint32_t statemenu_filter_held_pad(uint32_t pad) {
    statemenu_state& s = state();
    // A latched bit drops as soon as its button is seen released. For example, with A latched, A
    // still held is hidden; once released and pressed again, it passes.
    s.held_latch &= pad;
    return pad & ~s.held_latch;
}

int statemenu_image(const uint32_t** pixels, int* width, int* height) {
    statemenu_state& s = state();
    *pixels = nullptr;
    *width = *height = 0;
    if (!s.open) return 0;
    // The pointer returned refers to the state's own image, which is redrawn in place whenever it
    // is dirty.
    if (s.dirty) statemenu_render(s);
    *pixels = s.image;
    *width = statemenu_width;
    *height = statemenu_height;
    return 1;
}

void statemenu_set_thumb_source(thumbnail_source_fn source) { state().source = source; }

void statemenu_thumb_from_frame(const uint32_t* pixels, int width, int height, int stride) {
    statemenu_state& s = state();
    thumbnail_downscale(s.pending_thumb, pixels, width, height, stride);
    s.pending_valid = 1;
}

void statemenu_store_thumb(int slot) {
    statemenu_state& s = state();
    int w = 0, h = 0;
    // The source fills the capture buffer as a packed frame. A refusal, an empty size or a frame
    // beyond capacity keeps the earlier pending thumbnail.
    if (s.source && s.source(s.capture, capture_capacity, &w, &h) && w > 0 && h > 0 &&
        (int64_t)w * h <= capture_capacity)
        statemenu_thumb_from_frame(s.capture, w, h);
    if (slot < 0 || slot > statemenu_quick_slot || !s.pending_valid) return;
    char thumb_file[256];
    thumb_path(slot, thumb_file, sizeof thumb_file);
    thumbnail_write(thumb_file, s.pending_thumb);
}

int statemenu_save_slot(int slot) {
    statemenu_state& s = state();
    saves_dir_ensure();
    char path[512];
    slot_path(slot, path, sizeof path);
    if (!state_write_file(path)) return 0;
    statemenu_store_thumb(slot);
    // Slots outside 0..12 have no cache entry, so they return success without refreshing.
    if (slot < 0 || slot > statemenu_quick_slot) return 1;
    statemenu_load_thumbs();
    s.dirty = 1;
    return 1;
}

void statemenu_load_thumbs() {
    statemenu_state& s = state();
    for (int slot = 0; slot < statemenu_slots; ++slot) {
        char path[256];
        thumb_path(slot, path, sizeof path);
        // The cache flag per slot is whatever thumbnail_read returns for that slot's file.
        s.slot_has_thumb[slot] = thumbnail_read(path, s.slot_thumbs[slot]);
    }
    s.thumbs_loaded = 1;
}

int statemenu_selected() { return state().selected; }
const char* statemenu_status() { return state().status; }
