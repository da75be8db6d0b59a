// A string's contents as the bytes the launcher's byte-buffer functions take.
#pragma once
#include <cstdint>
#include <string>

inline const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
