// pad_code: one gamepad binding as an integer (0 or negative unbound,
// 1..99 button + 1, 100..999 axis direction 100 + 2 x axis (+1 positive),
// 1000 and up a chord of button bits), and the texts shown for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// SDL's gamepad name of a button with the launcher's few renames ("back" is
// "select", "leftshoulder" "l1", ...); "button" when SDL has no name.
std::string pad_button_name(int button);
// SDL's gamepad name of an axis, or "" when it has none.
std::string pad_axis_name(int axis);
// The display text of a pad_code.
std::string pad_binding_text(int32_t code);
// A captured source as text: kind 1 button, kind 2 axis with '+' for sign
// >= 0 else '-'; "(unbound)" otherwise or when SDL has no button name.
void pad_source_text(int kind, int index, int sign, char* out, size_t size);
