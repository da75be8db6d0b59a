#include "mods/archive/read_file_bytes.h"

#include <cstdio>

namespace {

bool fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
}

}  // namespace

bool read_file_bytes(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return fail(error, "cannot open " + path);
    off_t length = -1;
    if (fseeko(file, 0, SEEK_END) == 0) length = ftello(file);
    if (length < 0 || uint64_t(length) > archive_size_limit || fseeko(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return fail(error, "archive is too large");
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    // A file that grew since its length was taken is read as it was then;
    // one that shrank, or a read error, fails.
    const bool complete = read == bytes.size() && !std::ferror(file);
    std::fclose(file);
    if (!complete) return fail(error, "cannot read " + path);
    *out = std::move(bytes);
    return true;
}
