// The host hotkey labels, kept in config.ini [KeyMap].
#pragma once
#include <cstdint>

struct launcher_model;

// The [KeyMap] name of hotkey 0..17, or null.
const char* hotkey_name(int hotkey);
// Default texts, then the [KeyMap] values of the remembered config.ini.
void hotkey_labels_load(launcher_model* model);
// Binds hotkey 0..17 to an SDL keycode with its modifiers ("Ctrl+", "Alt+",
// "Shift+" in that order); keycode 0 or one SDL cannot name unbinds
// ("None" in the file, "(unbound)" on the label).
void hotkey_set(launcher_model* model, int hotkey, int32_t keycode, uint16_t modifiers);
