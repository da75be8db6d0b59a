// The save-state browser: a 512 x 448 menu of the twelve slots and the quick
// slot, with thumbnails and file dates, driven by the pad or the keyboard
// while the game is frozen. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int statemenu_slots = 13;
constexpr int statemenu_quick_slot = 12;
constexpr int statemenu_width = 512, statemenu_height = 448;
constexpr uint32_t statemenu_open_mask = 0x804;  // Select + R

// Renders the current game frame for a thumbnail; nonzero on success.
using thumbnail_source_fn = int (*)(uint32_t* pixels, uint64_t capacity, int* width, int* height);

// 1 when the browser opened on the rising edge of Select+R.
int statemenu_pad_open(uint32_t pad);
int statemenu_open();
void statemenu_pad(uint32_t pad, uint32_t now_ms);
void statemenu_key(int key, int repeat);
void statemenu_close();
// Hides buttons held when the browser closed until they are released.
uint32_t statemenu_filter_held_pad(uint32_t pad);
int statemenu_image(const uint32_t** pixels, int* width, int* height);

// The source renders the frame a save's thumbnail shows (the host's last
// presented frame), asked only when a slot is saved.
void statemenu_set_thumb_source(thumbnail_source_fn source);
// The pending thumbnail from a frame. stride: pixels between rows (0: packed).
void statemenu_thumb_from_frame(const uint32_t* pixels, int width, int height, int stride = 0);
// Saves the slot's state file and its thumbnail; 1 when the state was written.
int statemenu_save_slot(int slot);
// The thumbnail of a slot just saved: taken from the source when it gives a
// picture (else the pending one stays) and written beside the slot's state
// file. Slots outside 0..12 get none; so does a save before any picture.
void statemenu_store_thumb(int slot);
void statemenu_load_thumbs();
// Slot n has a state file of more than 0 bytes.
bool statemenu_slot_exists(int slot);

// What the browser says about a slot (index 0..12), numbered slots by their
// row number ("SAVE FAILED: SLOT 03" for index 2), the quick slot in words.
enum statemenu_outcome { statemenu_saved, statemenu_save_failed, statemenu_load_failed, statemenu_slot_empty };
void statemenu_outcome_text(statemenu_outcome outcome, int slot, char* out, size_t size);

// Read-only facts for the host and tests.
int statemenu_selected();
const char* statemenu_status();
// Back to the start state (tests).
void statemenu_reset();
