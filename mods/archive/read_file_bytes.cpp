#include "mods/archive/read_file_bytes.h"

#include "platform/files/regular_file.h"

namespace {

bool fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
}

}  // namespace

bool read_file_bytes(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    // Only a regular file is read, opened without blocking: a FIFO named as
    // an archive or a ROM would otherwise wait for a writer forever.
    switch (platform_read_regular_file(path.c_str(), archive_size_limit, out)) {
        case platform_read_ok: return true;
        case platform_read_too_large: return fail(error, "archive is too large");
        case platform_read_cannot_read: return fail(error, "cannot read " + path);
        case platform_read_missing:
        case platform_read_cannot_open: break;
    }
    return fail(error, "cannot open " + path);
}
