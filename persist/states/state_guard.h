// The guard wrapper a game may put around its save states: its own id, the
// payload length and a CRC-32, so only intact states of the same game load.
#pragma once
#include <cstdint>

constexpr uint64_t rsguard_header_size = 48;
constexpr uint64_t rsguard_overhead = rsguard_header_size + 4;  // header and trailing CRC-32
constexpr uint64_t rsguard_id_field_size = 32;

// 1 to 31 characters: at least one zero byte ends the id field.
bool rsguard_id_valid(const char* id);

// Builds the wrapper around a payload already standing at offset 48 of the
// buffer. A null buffer asks for the wrapped length. 0 on failure.
uint64_t rsguard_wrap(uint8_t* buffer, uint64_t capacity, uint64_t payload_length, const char* id);

// True with the payload when the buffer may be loaded under the expected id
// (null: the game wants unwrapped states).
bool rsguard_unwrap(const uint8_t* data, uint64_t length, const char* id, const uint8_t** payload,
                    uint64_t* payload_length);
