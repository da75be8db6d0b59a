// The identity chunk of state files.
#include "persist/states/state_identity.h"

#include <cstring>

#include "runtime/system/hash.h"
#include "runtime/system/snes_init.h"

namespace {

uint32_t get_u32(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); }
void put_u32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) at[i] = uint8_t(value >> (8 * i));
}

}  // namespace

// The CRC is taken before the chunk is appended, over the same bytes state_identity_check
// recomputes it on.
void state_identity_append(std::vector<uint8_t>* state) {
    uint8_t chunk[state_identity_size];
    put_u32(chunk, state_identity_tag);
    put_u32(chunk + 4, state_identity_body);
    std::memcpy(chunk + 8, snes_rom_sha256, 32);
    put_u32(chunk + 40, crc32(state->data(), state->size()));
    state->insert(state->end(), chunk, chunk + sizeof chunk);
}

bool state_identity_check(const uint8_t* file, size_t length, size_t* state_length) {
    *state_length = length;
    // A file too short for the chunk, or one whose last bytes lack the tag and length, is read as
    // a file without it.
    if (length < state_identity_size) return true;
    const uint8_t* chunk = file + length - state_identity_size;
    if (get_u32(chunk) != state_identity_tag || get_u32(chunk + 4) != state_identity_body) return true;
    const size_t before = length - state_identity_size;
    // A matching tag with another ROM's digest or a wrong CRC refuses the file.
    if (std::memcmp(chunk + 8, snes_rom_sha256, 32) != 0 || get_u32(chunk + 40) != crc32(file, before))
        return false;
    *state_length = before;
    return true;
}
