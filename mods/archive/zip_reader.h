// The ZIP reader of mod archives: the end record, the central directory with
// strict limits and name checks, and each entry's data through its local
// header. Stored (0) and deflate (8) only; no encryption, ZIP64 or spanning.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One central-directory entry.
struct zip_entry {
    std::string name;  // backslashes made slashes; a directory keeps its trailing slash
    uint16_t method;
    uint32_t crc32;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint32_t local_header_offset;
    bool is_dir;
};

// Most entries an archive may list.
constexpr uint32_t zip_entry_limit = 4096;
// Most folders an archive may make, counted from its central directory:
// folder entries and every folder above an entry, each once. No more folders
// than entries: a packer that lists folders could never list more, and real
// trees hold several files per folder. One 512-byte name can stand for 255
// folders, so the entry limit alone would let an archive make a million.
constexpr uint32_t zip_folder_limit = 4096;

// Lists the archive's entries in central-directory order, within the entry,
// folder and expanded-size limits. On failure *error (when given) holds the
// reason and *entries is of no use.
bool zip_read_central_directory(const std::vector<uint8_t>& archive, std::vector<zip_entry>* entries,
                                std::string* error);

// Where an entry's data lies in the archive, after checking its local header.
bool zip_locate_entry_data(const std::vector<uint8_t>& archive, const zip_entry& entry, uint64_t* offset,
                           uint64_t* length, std::string* error);
