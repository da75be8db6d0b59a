// The guard wrapper: "RSGUARD\x01", u64 payload length, 32-byte id field,
// payload, u32 CRC-32 of everything in front of it.
#include "persist/states/state_guard.h"

#include <cstring>

#include "runtime/system/hash.h"

namespace {

constexpr uint8_t guard_magic[8] = {'R', 'S', 'G', 'U', 'A', 'R', 'D', 0x01};

void put_u64(uint8_t* at, uint64_t value) {
    for (int i = 0; i < 8; i++) at[i] = uint8_t(value >> (8 * i));
}
void put_u32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; i++) at[i] = uint8_t(value >> (8 * i));
}
// Bytes are taken from the most significant down, which makes the value little-endian.
uint64_t get_u64(const uint8_t* at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; i--) value = value << 8 | at[i];
    return value;
}
uint32_t get_u32(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); }

}  // namespace

// Fewer than 32 characters leaves at least one zero byte in the 32-byte field.
bool rsguard_id_valid(const char* id) {
    return id != nullptr && id[0] != '\0' && std::strlen(id) < rsguard_id_field_size;
}

uint64_t rsguard_wrap(uint8_t* buffer, uint64_t capacity, uint64_t payload_length, const char* id) {
    if (!rsguard_id_valid(id)) return 0;
    // Keeps total from wrapping around.
    if (payload_length > UINT64_MAX - rsguard_overhead) return 0;
    const uint64_t total = payload_length + rsguard_overhead;
    if (buffer == nullptr) return total;
    if (capacity < total) return 0;
    std::memcpy(buffer, guard_magic, sizeof guard_magic);
    put_u64(buffer + 8, payload_length);
    // The field is zeroed first, so the bytes after the id are zero, the form rsguard_unwrap
    // compares.
    std::memset(buffer + 16, 0, rsguard_id_field_size);
    std::memcpy(buffer + 16, id, std::strlen(id));
    // The CRC stands right after the payload: with a payload of 1000, covered is 1048, and the CRC
    // fills bytes 1048 to 1051.
    const uint64_t covered = rsguard_header_size + payload_length;
    put_u32(buffer + covered, crc32(buffer, covered));
    return total;
}

bool rsguard_unwrap(const uint8_t* data, uint64_t length, const char* id, const uint8_t** payload,
                    uint64_t* payload_length) {
    if (data == nullptr || payload == nullptr || payload_length == nullptr) return false;
    // Bytes starting with the magic are always treated as wrapped, so a game without an id refuses
    // them.
    if (length >= 8 && std::memcmp(data, guard_magic, sizeof guard_magic) == 0) {
        if (!rsguard_id_valid(id) || length < rsguard_overhead) return false;
        // The stored length must match exactly: a 1052-byte buffer has to declare 1000.
        if (get_u64(data + 8) != length - rsguard_overhead) return false;
        uint8_t expected[rsguard_id_field_size] = {};
        std::memcpy(expected, id, std::strlen(id));
        if (std::memcmp(data + 16, expected, sizeof expected) != 0) return false;
        if (get_u32(data + length - 4) != crc32(data, length - 4)) return false;
        *payload = data + rsguard_header_size;
        *payload_length = length - rsguard_overhead;
        return true;
    }
    // Unwrapped bytes load only for a game that names no id.
    if (id != nullptr) return false;
    *payload = data;
    *payload_length = length;
    return true;
}
