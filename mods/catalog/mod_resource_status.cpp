/*
 * Judges a chosen resource path and computes the header-skipping ROM digest. A ROM resource is
 * hashed once per path and hashed again only when the file's size or last write time changes. The
 * wrong-ROM text is cached in the same entry until the expected digest or the ROM catalog
 * generation changes. Two counters record the hashing and classifier work.
 */
#include "mods/catalog/mod_resource_status.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "host/rom/rom_identity.h"
#include "mods/archive/read_file_bytes.h"
#include "mods/catalog/mod_rom_catalog.h"
#include "runtime/system/hash.h"

namespace fs = std::filesystem;

namespace {

struct digest_cache_entry {
    // The size and write time seen when digest was computed; a change in either forces a rehash.
    uint64_t size = 0;
    fs::file_time_type written;
    std::string digest;
    std::string expected;  // the digest the message was made for
    std::string wrong_rom_message;
    // The mod_rom_catalog.generation the message was made under.
    uint32_t generation = 0;
};

std::map<std::string, digest_cache_entry>& digest_cache() {
    static std::map<std::string, digest_cache_entry> cache;
    return cache;
}

uint64_t hashed_files = 0;
uint64_t classifier_calls = 0;

bool answer(std::string* status, const char* text, bool ok) {
    if (status != nullptr) *status = text;
    return ok;
}

const std::string& wrong_rom_message(digest_cache_entry& entry, const std::string& path, const std::string& expected) {
    // The cached text is reused only for the same expected digest and catalog generation.
    if (!entry.wrong_rom_message.empty() && entry.expected == expected &&
        entry.generation == mod_rom_catalog.generation)
        return entry.wrong_rom_message;
    ++classifier_calls;
    char message[256] = {};
    rom_check_result result{};
    const int verdict = rom_verify_file(path.c_str(), mod_rom_catalog.rows, mod_rom_catalog.count, expected.c_str(),
                                        nullptr, nullptr, &result, message, sizeof message);
    // The classifier's own text is used when it gives a non-zero verdict and a non-empty message;
    // otherwise a fixed fallback is used.
    entry.wrong_rom_message =
        verdict != 0 && message[0] != '\0' ? std::string(message) : "Wrong ROM: select the original supported version";
    entry.expected = expected;
    entry.generation = mod_rom_catalog.generation;
    return entry.wrong_rom_message;
}

}  // namespace

uint64_t mod_resource_status_hash_count() { return hashed_files; }

uint64_t mod_resource_status_classifier_count() { return classifier_calls; }

bool rom_normalized_sha256_hex(const std::string& path, std::string* hex, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!read_file_bytes(path, &bytes, error)) return false;
    // A 1,049,088-byte file (32 × 32,768 + 512) skips 512 bytes, while a 1,048,576-byte file is
    // hashed whole.
    const size_t skip = bytes.size() >= 512 && bytes.size() % 32768 == 512 ? 512 : 0;
    uint8_t digest[32];
    sha256(bytes.data() + skip, bytes.size() - skip, digest);
    static const char* const digits = "0123456789abcdef";
    hex->clear();
    // Writes the high nibble first, in lower-case digits.
    for (uint8_t byte : digest) {
        hex->push_back(digits[byte >> 4]);
        hex->push_back(digits[byte & 15]);
    }
    return true;
}

bool mod_resource_status(const mod_resource& resource, const std::string& path, std::string* status) {
    const bool folder = mod_resource_is_folder(resource);
    if (path.empty()) {
        // An empty path passes only for an optional resource.
        if (!resource.required) return answer(status, "Not selected", true);
        return answer(status, folder ? "Required: select a folder" : "Required: select a file", false);
    }
    std::error_code ec;
    // Because ec is passed, a missing or unreadable path makes these tests false instead of
    // throwing.
    if (folder && !fs::is_directory(path, ec)) return answer(status, "Folder not found", false);
    if (!folder && !fs::is_regular_file(path, ec)) return answer(status, "File not found", false);
    // The size is checked only for files, and only when the resource gives one.
    if (!folder && resource.size > 0) {
        const uintmax_t size = fs::file_size(path, ec);
        if (ec || size != uintmax_t(resource.size)) return answer(status, "File size does not match", false);
    }
    if (!resource.normalized_sha256.empty()) {
        const uintmax_t size = fs::file_size(path, ec);
        // Files over mod_rom_size_limit are refused before they are read.
        if (ec || size > mod_rom_size_limit) return answer(status, "ROM size is invalid", false);
        const fs::file_time_type written = fs::last_write_time(path, ec);
        if (ec) return answer(status, "Cannot read ROM", false);
        digest_cache_entry& entry = digest_cache()[path];
        if (entry.digest.empty() || entry.size != size || entry.written != written) {
            std::string digest;
            std::string ignored;
            ++hashed_files;
            if (!rom_normalized_sha256_hex(path, &digest, &ignored)) {
                // A failed read drops the entry so the next call tries again.
                digest_cache().erase(path);
                return answer(status, "Cannot read ROM", false);
            }
            // A fresh digest clears the cached wrong-ROM text, which was made for the old
            // contents.
            entry = digest_cache_entry{size, written, digest, {}, {}, 0};
        }
        if (entry.digest == resource.normalized_sha256) return answer(status, "ROM verified", true);
        const std::string& message = wrong_rom_message(entry, path, resource.normalized_sha256);
        if (status != nullptr) *status = message;
        return false;
    }
    // A resource with neither digest passes once it exists.
    return answer(status, resource.normalized_sha1.empty() ? "Selected" : "Selected; identity verified at launch",
                  true);
}
