// The chunk a state file (a slot or the resume file) carries after the
// state: the SHA-256 of the ROM it was saved with and a CRC-32 of every
// byte before the chunk, so a state of another ROM or a damaged one is
// refused before it reaches the machine. Laid out like the chunks after the
// body (tag, u32 length, then the bytes); files written before it existed
// simply end without it. In-memory states (rewind, run-ahead) carry none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t state_identity_tag = 0x4E444953;  // "SIDN"
constexpr uint32_t state_identity_body = 32 + 4;     // ROM digest, CRC-32
constexpr size_t state_identity_size = 8 + state_identity_body;

// Appends the chunk for the ROM in use to a state.
void state_identity_append(std::vector<uint8_t>* state);

// The length of the state inside a state file's bytes, the chunk left out:
// the whole length for a file without the chunk. False when the chunk names
// another ROM or the bytes before it were changed.
bool state_identity_check(const uint8_t* file, size_t length, size_t* state_length);
