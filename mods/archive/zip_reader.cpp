// All offsets and sums are 64-bit, so no field value can wrap a bounds test.
#include "mods/archive/zip_reader.h"

#include <unordered_set>

#include "mods/archive/read_file_bytes.h"
#include "mods/archive/zip_path.h"

namespace {

// Signatures and fixed record sizes of the ZIP format, all little-endian.
constexpr uint32_t end_signature = 0x06054b50;
constexpr uint32_t central_signature = 0x02014b50;
constexpr uint32_t local_signature = 0x04034b50;
constexpr uint64_t end_record_size = 22;
constexpr uint64_t central_record_size = 46;
constexpr uint64_t local_header_size = 30;
// The end record's comment length is a 16-bit field, so the record lies within the last 22 + 65535
// bytes.
constexpr uint64_t max_comment_size = 65535;
// A ZIP64 archive marks its real sizes and offsets as kept elsewhere.
constexpr uint32_t zip64_marker = 0xFFFFFFFF;

// No bounds test: each caller first checks that the bytes read lie inside the archive.
uint16_t u16_at(const std::vector<uint8_t>& b, uint64_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

uint32_t u32_at(const std::vector<uint8_t>& b, uint64_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

bool fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
}

// The end record's position, highest first; false when there is none.
bool find_end_record(const std::vector<uint8_t>& archive, uint64_t* position) {
    const uint64_t size = archive.size();
    // Example: a 100-byte archive gives lowest 0; a 100000-byte one gives 100000 - 65557 = 34443.
    const uint64_t lowest = size > end_record_size + max_comment_size ? size - end_record_size - max_comment_size : 0;
    // Starts at size - 22, the last place a whole record fits; this needs size >= 22, which the
    // caller checks first. Searching downward picks the highest signature, so signature bytes
    // inside an earlier comment are not taken.
    for (uint64_t at = size - end_record_size + 1; at-- > lowest;) {
        if (u32_at(archive, at) == end_signature) {
            *position = at;
            return true;
        }
    }
    return false;
}

// Adds the folder (a folded path; empty: the archive's root) and every
// folder above it, deepest first. A folder already known ends the walk: its
// parents were added with it, so each folder costs one step however many
// entries lie below it.
void add_folders(std::unordered_set<std::string>& folders, std::string folder) {
    // insert reports false for a folder already present, which stops the walk. Adding "a/b/c" to
    // an empty set inserts a/b/c, a/b and a; adding "a/b/d" next inserts only a/b/d.
    while (!folder.empty() && folders.insert(folder).second) {
        const size_t slash = folder.rfind('/');
        folder.resize(slash == std::string::npos ? 0 : slash);
    }
}

// The folder an entry makes: itself for a folder entry, else its parent.
std::string entry_folder(const zip_entry& entry, const std::string& checked) {
    // Called only after the name passed zip_path_is_safe, so the folded form matches what
    // extraction writes.
    const std::string folded = zip_path_folded(checked);
    if (entry.is_dir) return folded;
    const size_t slash = folded.rfind('/');
    return slash == std::string::npos ? std::string() : folded.substr(0, slash);
}

}  // namespace

bool zip_read_central_directory(const std::vector<uint8_t>& archive, std::vector<zip_entry>* entries,
                                std::string* error) {
    entries->clear();
    const uint64_t size = archive.size();
    // Guards find_end_record, whose start position would wrap below 22 bytes.
    if (size < end_record_size) return fail(error, "not a ZIP archive");
    uint64_t end = 0;
    if (!find_end_record(archive, &end)) return fail(error, "ZIP end record is missing");
    // The end record holds the total entry count at +10, the directory size at +12 and its offset
    // at +16.
    const uint32_t entry_count = u16_at(archive, end + 10);
    const uint32_t directory_size = u32_at(archive, end + 12);
    const uint32_t directory_offset = u32_at(archive, end + 16);
    if (directory_size == zip64_marker || directory_offset == zip64_marker)
        return fail(error, "ZIP64 archives are not supported");
    if (entry_count > zip_entry_limit)
        return fail(error, "ZIP archive has more entries than the limit of " + std::to_string(zip_entry_limit));
    // Both fields are widened to 64 bits before adding, so the sum cannot wrap.
    if (size < uint64_t(directory_offset) + directory_size) return fail(error, "ZIP central directory is invalid");

    uint64_t at = directory_offset;
    uint64_t expanded = 0;
    std::unordered_set<std::string> folders;
    for (uint32_t i = 0; i < entry_count; ++i) {
        // size < at is tested before size - at, so the subtraction never wraps when a record runs
        // past the end.
        if (size < at || size - at < central_record_size || u32_at(archive, at) != central_signature)
            return fail(error, "ZIP entry record is invalid");
        const uint16_t flags = u16_at(archive, at + 8);
        const uint16_t method = u16_at(archive, at + 10);
        if ((flags & 1) != 0) return fail(error, "encrypted ZIP entries are not supported");
        if (method != 0 && method != 8) return fail(error, "ZIP compression method is not supported");
        zip_entry entry;
        entry.method = method;
        entry.crc32 = u32_at(archive, at + 16);
        entry.compressed_size = u32_at(archive, at + 20);
        entry.uncompressed_size = u32_at(archive, at + 24);
        entry.local_header_offset = u32_at(archive, at + 42);
        if (entry.compressed_size == zip64_marker || entry.uncompressed_size == zip64_marker ||
            entry.local_header_offset == zip64_marker)
            return fail(error, "ZIP64 archives are not supported");
        const uint64_t name_length = u16_at(archive, at + 28);
        const uint64_t record_size =
            central_record_size + name_length + u16_at(archive, at + 30) + u16_at(archive, at + 32);
        // at <= size holds here from the test above, so size - at cannot wrap.
        if (size - at < record_size) return fail(error, "ZIP entry name is truncated");
        entry.name.assign(reinterpret_cast<const char*>(archive.data() + at + central_record_size), name_length);
        // Backslashes are made slashes before the directory test, so "dir\" also counts as a
        // folder entry.
        for (char& c : entry.name)
            if (c == '\\') c = '/';
        entry.is_dir = !entry.name.empty() && entry.name.back() == '/';
        // A folder's trailing slash would fold into a trailing separator and fail the check, so it
        // is removed first.
        const std::string checked = entry.is_dir ? entry.name.substr(0, entry.name.size() - 1) : entry.name;
        if (!zip_path_is_safe(checked)) return fail(error, "unsafe ZIP path: " + zip_path_printable(entry.name));
        // The sum uses the declared uncompressed sizes; inflate_raw later accepts only output of
        // exactly that size, so the limit binds the real output.
        expanded += entry.uncompressed_size;
        if (expanded > archive_size_limit) return fail(error, "expanded archive exceeds the size limit");
        add_folders(folders, entry_folder(entry, checked));
        // Counted as the walk goes, so an archive fails as soon as its folders pass the limit.
        if (folders.size() > zip_folder_limit) return fail(error, "expanded archive exceeds the folder limit");
        entries->push_back(std::move(entry));
        at += record_size;
    }
    return true;
}

bool zip_locate_entry_data(const std::vector<uint8_t>& archive, const zip_entry& entry, uint64_t* offset,
                           uint64_t* length, std::string* error) {
    const uint64_t size = archive.size();
    const uint64_t header = entry.local_header_offset;
    if (size < header || size - header < local_header_size || u32_at(archive, header) != local_signature)
        return fail(error, "ZIP local entry is invalid");
    // The local header's own name (+26) and extra (+28) lengths decide where the data starts; they
    // may differ from the central record's.
    const uint64_t start = header + local_header_size + u16_at(archive, header + 26) + u16_at(archive, header + 28);
    // start > size is tested first so that size - start cannot wrap.
    if (start > size || size - start < entry.compressed_size) return fail(error, "ZIP entry payload is invalid");
    *offset = start;
    *length = entry.compressed_size;
    return true;
}
