// Extraction writes to the folded name that the reader approved, never to the
// raw one, and creates no links: external attributes are not read, so a link
// entry becomes a plain file holding its target text.
#include "mods/archive/zip_extract.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "mods/archive/inflate.h"
#include "mods/archive/zip_path.h"
#include "platform/files/extract_files.h"
#include "runtime/system/hash.h"

namespace {

uint64_t folder_creations = 0;

// Folders below the destination that one extraction has made or found to be
// real folders, by folded path, each with every folder above it. Deep trees
// of many files would otherwise make every parent again for every file.
using made_folders = std::unordered_set<std::string>;

// Makes the folder `relative` (folded) with its missing parents, below the
// deepest of them made already.
bool make_folders(const std::string& destination, const std::string& relative, made_folders& made,
                  std::string* reason) {
    if (made.count(relative) != 0) return true;
    size_t known = 0;  // length of the deepest made parent's path; 0: none
    for (size_t slash = relative.rfind('/'); slash != std::string::npos && slash > 0;
         slash = relative.rfind('/', slash - 1)) {
        if (made.count(relative.substr(0, slash)) != 0) {
            known = slash;
            break;
        }
    }
    const std::string base = known == 0 ? destination : destination + "/" + relative.substr(0, known);
    const std::string rest = known == 0 ? relative : relative.substr(known + 1);
    folder_creations += uint64_t(std::count(rest.begin(), rest.end(), '/')) + 1;
    if (!platform_make_dirs_below(base, rest, reason)) return false;
    for (size_t slash = relative.find('/', known + 1); slash != std::string::npos; slash = relative.find('/', slash + 1))
        made.insert(relative.substr(0, slash));
    made.insert(relative);
    return true;
}

bool fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
}

// The folded name, joined below the destination, must stay below it.
bool lies_inside(const std::string& destination, const std::string& folded) {
    namespace fs = std::filesystem;
    const fs::path base = fs::path(destination).lexically_normal();
    const fs::path joined = (base / folded).lexically_normal();
    const fs::path relative = joined.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

bool uncompressed_bytes(const std::vector<uint8_t>& archive, const zip_entry& entry, std::vector<uint8_t>* out,
                        std::string* error) {
    uint64_t offset = 0, length = 0;
    if (!zip_locate_entry_data(archive, entry, &offset, &length, error)) return false;
    const uint8_t* data = archive.data() + offset;
    if (entry.method == 8) {
        if (!inflate_raw(data, size_t(length), entry.uncompressed_size, out))
            return fail(error, "cannot inflate ZIP entry: " + entry.name);
    } else {
        if (entry.compressed_size != entry.uncompressed_size)
            return fail(error, "stored ZIP entry has inconsistent size");
        out->assign(data, data + length);
    }
    if (crc32(out->data(), out->size()) != entry.crc32) return fail(error, "ZIP entry checksum failed: " + entry.name);
    return true;
}

bool extract_entry(const std::vector<uint8_t>& archive, const zip_entry& entry, const std::string& destination,
                   made_folders& made, std::vector<uint8_t>* buffer, std::string* error) {
    const std::string checked = entry.is_dir ? entry.name.substr(0, entry.name.size() - 1) : entry.name;
    if (!zip_path_is_safe(checked)) return fail(error, "unsafe ZIP path: " + zip_path_printable(entry.name));
    const std::string folded = zip_path_folded(checked);
    if (!lies_inside(destination, folded)) return fail(error, "unsafe ZIP path: " + zip_path_printable(entry.name));
    std::string reason;
    if (entry.is_dir) {
        if (!make_folders(destination, folded, made, &reason))
            return fail(error, "cannot create archive directory: " + reason);
        return true;
    }
    if (!uncompressed_bytes(archive, entry, buffer, error)) return false;
    const size_t slash = folded.rfind('/');
    if (slash != std::string::npos && !make_folders(destination, folded.substr(0, slash), made, &reason))
        return fail(error, "cannot create archive parent directory: " + reason);
    if (!platform_write_file_no_follow(destination + "/" + folded, buffer->data(), buffer->size(), &reason))
        return fail(error, "cannot extract archive entry: " + entry.name);
    return true;
}

}  // namespace

bool zip_extract_all(const std::vector<uint8_t>& archive, const std::vector<zip_entry>& entries,
                     const std::string& destination, std::string* error) {
    std::string reason;
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(destination).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    if (!platform_make_dir_exclusive(destination, &reason))
        return fail(error, "cannot create staging directory: " + reason);
    bool ok = true;
    try {
        std::vector<uint8_t> buffer;
        made_folders made;
        for (const zip_entry& entry : entries) {
            ok = extract_entry(archive, entry, destination, made, &buffer, error);
            if (!ok) break;
        }
    } catch (...) {
        remove_staging_dir(destination);
        throw;
    }
    if (!ok) remove_staging_dir(destination);
    return ok;
}

uint64_t zip_extract_folder_creations() { return folder_creations; }

void remove_staging_dir(const std::string& staging) {
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
}
