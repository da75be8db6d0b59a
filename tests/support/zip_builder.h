// Builds ZIP archives for tests, with every field open to override so a test
// can make exactly the damage it needs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct zip_build_entry {
    std::string name;
    std::vector<uint8_t> payload;  // the bytes as stored in the archive
    uint16_t method = 0;
    uint16_t flags = 0;            // bit 3 writes a data descriptor after the payload
    uint32_t crc32 = 0;
    uint32_t compressed_size = 0;
    uint32_t uncompressed_size = 0;
    uint32_t external_attributes = 0;
    uint16_t version_made_by = 20;
    std::vector<uint8_t> central_extra;
    std::string central_comment;
    std::vector<uint8_t> local_extra;
    std::optional<std::string> local_name;         // the central name when unset
    std::optional<uint32_t> local_header_offset;   // where the local header really is when unset
    std::optional<uint16_t> central_name_length;   // the name's length when unset
    std::optional<uint32_t> central_signature;
    std::optional<uint32_t> local_signature;
};

struct zip_build_archive {
    std::vector<zip_build_entry> entries;
    std::vector<uint8_t> comment;                  // written after the end record
    std::optional<uint16_t> total_entries;
    std::optional<uint32_t> directory_size;
    std::optional<uint32_t> directory_offset;
    std::vector<uint8_t> prefix;                   // bytes before the first local header
};

// A stored entry with the right CRC-32 and sizes.
zip_build_entry zip_stored(const std::string& name, const std::string& content);
// A deflated entry (zlib, raw) with the right CRC-32 and sizes.
zip_build_entry zip_deflated(const std::string& name, const std::string& content, int level = 6);
// A directory entry ("name/").
zip_build_entry zip_directory(const std::string& name);

std::vector<uint8_t> build_zip(const zip_build_archive& archive);
