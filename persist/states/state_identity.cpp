// The identity chunk of state files.
#include "persist/states/state_identity.h"

#include <cstring>

#include "runtime/cart/cart.h"
#include "runtime/system/hash.h"
#include "runtime/system/snes_system.h"

namespace {

uint32_t get_u32(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); }
void put_u32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) at[i] = uint8_t(value >> (8 * i));
}

// The image as loaded (copier header removed, before mirroring): the same
// digest the compiled bodies are bound to.
void rom_digest(uint8_t out[32]) {
    const snes_cart* cart = snes_sys != nullptr ? snes_sys->cart : nullptr;
    const bool image = cart != nullptr && cart->rom != nullptr && cart->image_length > 0;
    sha256(image ? cart->rom : nullptr, image ? uint64_t(cart->image_length) : 0, out);
}

}  // namespace

void state_identity_append(std::vector<uint8_t>* state) {
    uint8_t chunk[state_identity_size];
    put_u32(chunk, state_identity_tag);
    put_u32(chunk + 4, state_identity_body);
    rom_digest(chunk + 8);
    put_u32(chunk + 40, crc32(state->data(), state->size()));
    state->insert(state->end(), chunk, chunk + sizeof chunk);
}

bool state_identity_check(const uint8_t* file, size_t length, size_t* state_length) {
    *state_length = length;
    if (length < state_identity_size) return true;
    const uint8_t* chunk = file + length - state_identity_size;
    if (get_u32(chunk) != state_identity_tag || get_u32(chunk + 4) != state_identity_body) return true;
    uint8_t digest[32];
    rom_digest(digest);
    const size_t before = length - state_identity_size;
    if (std::memcmp(chunk + 8, digest, sizeof digest) != 0 || get_u32(chunk + 40) != crc32(file, before))
        return false;
    *state_length = before;
    return true;
}
