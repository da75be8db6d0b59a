// What the assist page needs from the launcher gamepads and the binding
// store until those land (they replace this file): no pad is connected, and
// a pad code reads as its code table says without SDL's button names.
#pragma once
#include <cstddef>
#include <cstdint>

struct assist_pad {
    uint32_t id;
    const char* guid;
};

// The pads of the last poll; the minimal one lists none.
int assist_connected_pads(const assist_pad** pads);
// The display text of a pad code.
void pad_binding_text(int32_t code, char* out, size_t size);
