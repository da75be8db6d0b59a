// BPS decoder. Every count and offset in the patch is checked against the
// buffers before use, and the target size against the size limit before the
// output is allocated, so a hostile patch fails instead of reading stray
// memory or asking for gigabytes.
#include "launcher/core/patch/patch_formats.h"

#include <cstring>

#include "runtime/system/hash.h"

namespace {

constexpr size_t bps_footer_size = 12;

uint32_t load_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct bps_reader {
    const uint8_t* patch;
    size_t pos;
    size_t end;  // start of the footer
};

// BPS variable-length number: seven bits per byte, the last byte has bit 7
// set, and each continuation adds the next power of 128.
bool bps_read_number(bps_reader* r, uint64_t* value) {
    uint64_t result = 0, shift = 1;
    for (;;) {
        if (r->pos >= r->end) return false;
        uint8_t byte = r->patch[r->pos++];
        uint64_t part = uint64_t(byte & 0x7F);
        if (part != 0 && shift > UINT64_MAX / part) return false;
        if (result > UINT64_MAX - part * shift) return false;
        result += part * shift;
        if (byte & 0x80) break;
        if (shift > (UINT64_MAX >> 7)) return false;
        shift <<= 7;
        if (result > UINT64_MAX - shift) return false;
        result += shift;
    }
    *value = result;
    return true;
}

// Moves a cursor in [0, limit] by a signed offset (sign in bit 0).
bool bps_move_cursor(uint64_t* cursor, uint64_t encoded, uint64_t limit) {
    uint64_t magnitude = encoded >> 1;
    if (encoded & 1) {
        if (magnitude > *cursor) return false;
        *cursor -= magnitude;
    } else {
        if (magnitude > limit - *cursor) return false;
        *cursor += magnitude;
    }
    return true;
}

bool bps_decode(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
                std::vector<uint8_t>* out) {
    if (patch_size <= 18 || std::memcmp(patch, "BPS1", 4) != 0) return false;
    if (source_size > patch_size_limit || patch_size > patch_size_limit) return false;
    const uint8_t* footer = patch + patch_size - bps_footer_size;
    if (load_le32(footer + 8) != crc32_buf(patch, patch_size - 4)) return false;
    if (load_le32(footer) != crc32_buf(source, source_size)) return false;

    bps_reader r{patch, 4, patch_size - bps_footer_size};
    uint64_t declared_source = 0, target_size = 0, metadata_size = 0;
    if (!bps_read_number(&r, &declared_source) || !bps_read_number(&r, &target_size) ||
        !bps_read_number(&r, &metadata_size))
        return false;
    if (declared_source != source_size) return false;
    if (metadata_size > r.end - r.pos) return false;
    r.pos += size_t(metadata_size);
    if (target_size > patch_size_limit) return false;

    out->assign(size_t(target_size), 0);
    uint8_t* target = out->data();
    uint64_t written = 0, source_cursor = 0, target_cursor = 0;
    while (r.pos < r.end) {
        uint64_t number = 0;
        if (!bps_read_number(&r, &number)) return false;
        uint64_t length = (number >> 2) + 1;
        if (length > target_size - written) return false;
        switch (number & 3) {
            case 0:  // SourceRead: the source bytes at the output position
                if (written > source_size || length > source_size - written) return false;
                std::memcpy(target + written, source + written, size_t(length));
                break;
            case 1:  // TargetRead: literal bytes from the patch
                if (length > r.end - r.pos) return false;
                std::memcpy(target + written, patch + r.pos, size_t(length));
                r.pos += size_t(length);
                break;
            case 2: {  // SourceCopy
                uint64_t offset = 0;
                if (!bps_read_number(&r, &offset) || !bps_move_cursor(&source_cursor, offset, source_size))
                    return false;
                if (length > source_size - source_cursor) return false;
                std::memcpy(target + written, source + source_cursor, size_t(length));
                source_cursor += length;
                break;
            }
            default: {  // TargetCopy: byte by byte, so overlaps repeat a pattern
                uint64_t offset = 0;
                if (!bps_read_number(&r, &offset) || !bps_move_cursor(&target_cursor, offset, written))
                    return false;
                for (uint64_t i = 0; i < length; i++) {
                    if (target_cursor >= written + i) return false;
                    target[written + i] = target[target_cursor++];
                }
                break;
            }
        }
        written += length;
    }
    return crc32_buf(target, target_size) == load_le32(footer + 4);
}

}  // namespace

bool bps_apply(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
               std::vector<uint8_t>* out) {
    bool ok = bps_decode(source, source_size, patch, patch_size, out);
    if (!ok) std::vector<uint8_t>().swap(*out);
    return ok;
}
