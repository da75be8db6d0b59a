// The save-state browser: a 512 x 448 menu of the twelve slots and the quick
// slot, with thumbnails and file dates, driven by the pad or the keyboard
// while the game is frozen. Main thread only.
#pragma once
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

void statemenu_set_thumb_source(thumbnail_source_fn source);
// stride: pixels between rows (0: packed).
void statemenu_capture_thumb(const uint32_t* pixels, int width, int height, int stride = 0);
void statemenu_thumb_from_frame(const uint32_t* pixels, int width, int height, int stride = 0);
// Saves the slot's state file and its thumbnail; 1 when the state was written.
int statemenu_save_slot(int slot);
void statemenu_load_thumbs();

// Read-only facts for the host and tests.
int statemenu_selected();
const char* statemenu_status();
// Back to the start state (tests).
void statemenu_reset();
