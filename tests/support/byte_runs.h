// Battery files in test messages: "<size> bytes of <value>" for a run of one
// byte value, so a mismatch between two large runs reads as one line.
#pragma once
#include <cstdint>
#include <string>

inline std::string byte_runs(const std::string& bytes) {
    const size_t size = bytes.size();
    if (size != 0 && bytes.find_first_not_of(bytes[0]) != std::string::npos)
        return std::to_string(size) + " mixed bytes";
    return std::to_string(size) + " bytes of " + std::to_string(size != 0 ? uint8_t(bytes[0]) : 0);
}
