// A SHA-256 as the 64 lower-case hex digits files and messages show.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/system/hash.h"

inline std::string sha256_hex(const void* data, size_t size) {
    uint8_t digest[32];
    sha256(data, size, digest);
    char hex[65];
    for (int i = 0; i < 32; i++) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}
