// Format choice by magic; an unknown magic goes to the IPS decoder, which refuses it.
#include "launcher/core/patch/patch_formats.h"

#include <cstring>

bool patch_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
                 std::vector<uint8_t>* out) {
    if (patch_size > 3 && std::memcmp(patch, "BPS1", 4) == 0)
        return bps_apply(source, source_size, patch, patch_size, out);
    return ips_apply(source, source_size, patch, patch_size, out);
}
