// IPS ("PATCH", three-byte offsets, "EOF") and IPS32 ("IPS32", four-byte
// offsets, "EEOF"). Growth past the source is zero-filled and checked
// against the size limit before the output grows.
#include "launcher/core/patch/patch_formats.h"

#include <cstring>

namespace {

// Reads width bytes as a big-endian number, so 01 02 03 with width 3 gives 0x010203.
uint64_t load_be(const uint8_t* p, int width) {
    uint64_t value = 0;
    for (int i = 0; i < width; i++) value = value << 8 | p[i];
    return value;
}

bool ips_decode(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
                std::vector<uint8_t>* out) {
    if (source_size > patch_size_limit || patch_size > patch_size_limit) return false;
    bool ips32 = patch_size >= 5 && std::memcmp(patch, "IPS32", 5) == 0;
    bool ips = patch_size >= 5 && std::memcmp(patch, "PATCH", 5) == 0;
    if (!ips && !ips32) return false;
    // Five header bytes plus room for the end marker give a minimum of 8 bytes for IPS and 9 for
    // IPS32.
    if (patch_size < (ips32 ? 9u : 8u)) return false;
    const int width = ips32 ? 4 : 3;
    const char* marker = ips32 ? "EEOF" : "EOF";

    // The output starts as a full copy of the source, so records only overwrite or extend it.
    out->assign(source, source + source_size);
    size_t pos = 5;
    for (;;) {
        // Fewer than width bytes left also counts as success, so trailing bytes shorter than a
        // record are ignored.
        if (patch_size - pos < size_t(width)) return true;  // ends without a marker
        if (std::memcmp(patch + pos, marker, size_t(width)) == 0) return true;
        uint64_t offset = load_be(patch + pos, width);
        pos += size_t(width);
        if (patch_size - pos < 2) return false;
        uint64_t size = load_be(patch + pos, 2);
        pos += 2;
        uint64_t length = size;
        uint8_t fill = 0;
        // A size of zero marks a run record: a two-byte count followed by one fill byte.
        bool run = size == 0;
        if (run) {
            if (patch_size - pos < 3) return false;
            length = load_be(patch + pos, 2);
            fill = patch[pos + 2];
            pos += 3;
        } else if (patch_size - pos < size) {
            return false;
        }
        if (length == 0) continue;
        uint64_t end = offset + length;  // at most 2^32 + 2^16: no 64-bit overflow
        if (end > patch_size_limit) return false;
        // Growth is zero-filled before writing, so offset 0x100 with length 16 on a 0x80-byte
        // output resizes it to 0x110.
        if (end > out->size()) out->resize(size_t(end), 0);
        if (run) {
            std::memset(out->data() + offset, fill, size_t(length));
        } else {
            std::memcpy(out->data() + offset, patch + pos, size_t(length));
            pos += size_t(length);
        }
    }
}

}  // namespace

bool ips_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
               std::vector<uint8_t>* out) {
    bool ok = ips_decode(source, source_size, patch, patch_size, out);
    // Swapping with an empty vector releases the buffer, so a failed patch leaves no partial
    // output.
    if (!ok) std::vector<uint8_t>().swap(*out);
    return ok;
}
