// The host's save and load commands for a slot (keys, pad chords): the file
// through the slot functions, the thumbnail as the browser's save writes it,
// and a failure the player can see as a HUD toast in the browser's words.
#pragma once

// 1 when the slot's state (and, for slots 0..12, its thumbnail) was written.
int slot_hotkey_save(int slot);
// 1 when the slot's state was loaded.
int slot_hotkey_load(int slot);
