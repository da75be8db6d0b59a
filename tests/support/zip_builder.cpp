/*
 * Assembles ZIP archives byte by byte from entry descriptions. Helpers make stored, deflated and
 * directory entries with CRC-32 and sizes filled in. build_zip lays out the local headers with
 * their data, then the central directory, then the end record, all little-endian. An entry's or
 * archive's optional fields, when set, replace the value build_zip would compute, so malformed
 * archives can be built too.
 */
#include "tests/support/zip_builder.h"

#include <zlib.h>

#include "tests/support/zlib_raw.h"

namespace {

// Writes the low 16 bits of v, low byte first: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put_bytes(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// zlib's crc32 started from 0 gives the CRC-32 stored in ZIP headers, taken over the uncompressed
// content.
uint32_t crc_of(const std::string& content) {
    return uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size())));
}

}  // namespace

zip_build_entry zip_stored(const std::string& name, const std::string& content) {
    zip_build_entry e;
    e.name = name;
    e.payload.assign(content.begin(), content.end());
    e.crc32 = crc_of(content);
    e.compressed_size = e.uncompressed_size = uint32_t(content.size());
    return e;
}

zip_build_entry zip_deflated(const std::string& name, const std::string& content, int level) {
    zip_build_entry e;
    e.name = name;
    // Method 8 is deflate. The compressed size is the payload's length, and the uncompressed size
    // is the content's length.
    e.method = 8;
    e.payload = zlib_deflate_raw(reinterpret_cast<const uint8_t*>(content.data()), content.size(), level,
                                 Z_DEFAULT_STRATEGY);
    e.crc32 = crc_of(content);
    e.compressed_size = uint32_t(e.payload.size());
    e.uncompressed_size = uint32_t(content.size());
    return e;
}

zip_build_entry zip_directory(const std::string& name) {
    zip_build_entry e;
    // The trailing slash marks a directory; no payload is set.
    e.name = name + "/";
    e.crc32 = 0;
    return e;
}

std::vector<uint8_t> build_zip(const zip_build_archive& archive) {
    std::vector<uint8_t> out = archive.prefix;
    std::vector<uint32_t> offsets;
    for (const zip_build_entry& e : archive.entries) {
        // Offsets count from the start of the output, prefix included, so prepended bytes shift
        // every local header offset.
        offsets.push_back(uint32_t(out.size()));
        // With flag bit 3 set, the local header carries zeros for CRC and sizes, and the real
        // values follow the data in a descriptor.
        const bool descriptor = (e.flags & 8) != 0;
        const std::string& local_name = e.local_name ? *e.local_name : e.name;
        put32(out, e.local_signature.value_or(0x04034b50));
        put16(out, 20);
        put16(out, e.flags);
        put16(out, e.method);
        // Modification time 0 and date word 0x21 are fixed in both headers, so equal inputs give
        // equal bytes.
        put16(out, 0);
        put16(out, 0x21);
        put32(out, descriptor ? 0 : e.crc32);
        put32(out, descriptor ? 0 : e.compressed_size);
        put32(out, descriptor ? 0 : e.uncompressed_size);
        put16(out, uint32_t(local_name.size()));
        put16(out, uint32_t(e.local_extra.size()));
        put_bytes(out, local_name.data(), local_name.size());
        put_bytes(out, e.local_extra.data(), e.local_extra.size());
        put_bytes(out, e.payload.data(), e.payload.size());
        if (descriptor) {
            put32(out, 0x08074b50);
            put32(out, e.crc32);
            put32(out, e.compressed_size);
            put32(out, e.uncompressed_size);
        }
    }
    const uint32_t directory_offset = uint32_t(out.size());
    for (size_t i = 0; i < archive.entries.size(); ++i) {
        const zip_build_entry& e = archive.entries[i];
        put32(out, e.central_signature.value_or(0x02014b50));
        put16(out, e.version_made_by);
        put16(out, 20);
        put16(out, e.flags);
        put16(out, e.method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, e.crc32);
        put32(out, e.compressed_size);
        put32(out, e.uncompressed_size);
        // An overridden name length need not match the name bytes written after it.
        put16(out, e.central_name_length.value_or(uint16_t(e.name.size())));
        put16(out, uint32_t(e.central_extra.size()));
        put16(out, uint32_t(e.central_comment.size()));
        put16(out, 0);
        put16(out, 0);
        put32(out, e.external_attributes);
        put32(out, e.local_header_offset.value_or(offsets[i]));
        put_bytes(out, e.name.data(), e.name.size());
        put_bytes(out, e.central_extra.data(), e.central_extra.size());
        put_bytes(out, e.central_comment.data(), e.central_comment.size());
    }
    const uint32_t directory_size = uint32_t(out.size()) - directory_offset;
    // The count is written twice, for this disk and in total; both disk numbers are 0.
    const uint16_t count = archive.total_entries.value_or(uint16_t(archive.entries.size()));
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, archive.directory_size.value_or(directory_size));
    put32(out, archive.directory_offset.value_or(directory_offset));
    // Only the low 16 bits of the comment length are stored, while every comment byte is written.
    put16(out, uint32_t(archive.comment.size() & 0xFFFF));
    put_bytes(out, archive.comment.data(), archive.comment.size());
    return out;
}
