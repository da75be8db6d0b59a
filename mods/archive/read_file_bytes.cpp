#include "mods/archive/read_file_bytes.h"

#include <cerrno>
#include <cstdio>

#include "platform/files/regular_file.h"

namespace {

bool fail(std::string* error, const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
}

}  // namespace

bool read_file_bytes(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    // Only a regular file is opened, and without blocking: a FIFO named as an
    // archive or a ROM would otherwise wait for a writer forever.
    std::FILE* file = platform_open_regular_file(path.c_str(), archive_size_limit);
    if (file == nullptr) return fail(error, errno == EFBIG ? "archive is too large" : "cannot open " + path);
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
