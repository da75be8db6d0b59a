// The save-state browser's and the rewind filmstrip's modal loops: while one
// is open the game is frozen, events go to the overlay, and the last game
// frame is presented with the overlay and the HUD about every 8 ms.
#pragma once
#include <cstdint>

using overlay_key_callback = void (*)(int key, int repeat);

// Presents the last frame doubled, the open overlay and the HUD; writes the
// OVERLAY_DUMP / REWIND_DUMP picture once per run.
void overlay_dump();
// Drains pending events: quit clears *running, keys go to the callback.
void overlay_pump_events(int* running, overlay_key_callback callback);

// Runs the open browser until it closes; returns the pump count.
uint32_t statemenu_modal_run(int* running);
// Runs the filmstrip after rewind_begin until it closes; returns the pump count.
uint32_t rewind_filmstrip_run(int* running);

// The player-1 pad word as the overlays read it (keyboard, gamepad, commands).
uint32_t overlay_pad_word();
// Called each pump with its count; the main loop's pad self-test hooks here.
extern void (*overlay_pump_hook)(uint32_t pump);
