// The display text of a pad code until the gamepad binding store lands (it
// replaces this file): the code table's forms without SDL's button names.
#pragma once
#include <cstddef>
#include <cstdint>

void pad_binding_text(int32_t code, char* out, size_t size);
