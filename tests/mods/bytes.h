// The byte buffers the archive tests build and read.
#pragma once
#include <cstdint>
#include <vector>

using bytes = std::vector<uint8_t>;
